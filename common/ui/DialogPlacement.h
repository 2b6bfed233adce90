#pragma once
// Where a dialog or message box appears: in front of the window that opened it. Qt makes a
// dialog transient for its parent widget's window, and the programs' dialogs hang off
// long-lived windows that are often hidden (a status window behind a tray icon); a window
// manager then stacks the dialog behind whatever is in front, and a person sees a program that
// seems to hang. Every dialog and box is placed through here just before it is shown.
//
// GUI thread only.

class QWidget;

namespace orvane::ui {

// The window opening something now: the active modal dialog, else the active window, else
// `fallback` when it is visible; nullptr when there is none (the dialog then stands on its own,
// which puts it in front).
QWidget* openerWindow(QWidget* fallback = nullptr);

// Makes `dialog` (a window) transient for the window of `opener`, or for none. Its parent, and
// so its owner, stays what it was.
void placeInFrontOf(QWidget* dialog, QWidget* opener);

// Both: the dialog goes in front of openerWindow(fallback).
void placeInFront(QWidget* dialog, QWidget* fallback = nullptr);

}  // namespace orvane::ui
