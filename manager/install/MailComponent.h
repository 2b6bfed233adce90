#pragma once
// Creating the mail component once at start-up, as the editor does before its window opens.
// When it cannot be created the administrator is told in a message box (OK) and start-up goes
// on without it: every install mail then fails with its notice.

#include <QString>

#include "common/ComponentFactory.h"

namespace orvane::ui {
class MessageBoxes;
}

namespace orvane::manager {

class MailComponent {
  public:
    // The code the box reports: the component system's "class not registered", which is what
    // a missing or unloadable component amounts to.
    static constexpr unsigned kClassNotRegistered = 0x80040154U;

    // Creates "Ketmail.Mail"; on failure shows the box on `boxes` (GUI thread) and returns the
    // empty component.
    static Component create(ui::MessageBoxes& boxes);

    // The box's text for a failure described by `description`.
    static QString failureText(const QString& description);
};

}  // namespace orvane::manager
