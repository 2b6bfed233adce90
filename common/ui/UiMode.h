#pragma once
// The headless/desktop choice every program with a window makes before it creates its
// application object: desktop programs build a QApplication and their windows, headless ones a
// QCoreApplication, log lines in place of notices and yes for every confirmation.

#include <functional>
#include <string>
#include <vector>

namespace orvane::ui {

enum class UiMode { Desktop, Headless };

// Looks up an environment variable; nullptr when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// Headless with "--headless" among the arguments, or when neither DISPLAY nor WAYLAND_DISPLAY is
// set. An explicit QT_QPA_PLATFORM (the tests' "offscreen") selects the desktop without a display.
// Empty variables count as unset.
UiMode chooseUiMode(const std::vector<std::string>& args, const EnvLookup& env);

// The same for main()'s arguments and the process environment.
UiMode chooseUiMode(int argc, char** argv);

}  // namespace orvane::ui
