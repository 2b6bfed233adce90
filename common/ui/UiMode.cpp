/*
 * Picks the UI mode from the arguments and the environment. The argc/argv form copies the
 * arguments after the program name and reads the process environment through std::getenv.
 */
#include "UiMode.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::ui {
namespace {

bool isSet(const EnvLookup& env, const char* name) {
    const char* value = env(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

UiMode chooseUiMode(const std::vector<std::string>& args, const EnvLookup& env) {
    // The flag wins over any display variables, and only an exact match counts.
    if (std::find(args.begin(), args.end(), "--headless") != args.end()) {
        return UiMode::Headless;
    }
    if (isSet(env, "QT_QPA_PLATFORM") || isSet(env, "DISPLAY") || isSet(env, "WAYLAND_DISPLAY")) {
        return UiMode::Desktop;
    }
    return UiMode::Headless;
}

UiMode chooseUiMode(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return chooseUiMode(args, [](const char* name) { return std::getenv(name); });
}

}  // namespace orvane::ui
