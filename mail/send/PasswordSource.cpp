/*
 * Gets the SMTP password from the KETMAIL_PASSWORD environment variable. Otherwise, when standard
 * input is a terminal, it prompts on the controlling terminal with echo switched off. In every
 * other case the password is an empty string. The prompt helper restores the saved terminal
 * settings before it closes the terminal.
 */
#include "PasswordSource.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace ketmail {
namespace {

std::string promptOnTerminal() {
    // Opening /dev/tty reaches the controlling terminal even when stdout or stderr are redirected.
    // When there is no controlling terminal, the password is empty.
    int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) {
        return {};
    }
    termios saved{};
    // Echo is switched off, and later restored, only when the current settings could be read.
    bool echoOff = ::tcgetattr(tty, &saved) == 0;
    if (echoOff) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    constexpr char kPrompt[] = "Password: ";
    [[maybe_unused]] auto shown = ::write(tty, kPrompt, sizeof kPrompt - 1);
    std::string password;
    char c = 0;
    // Reading stops at the first newline or carriage return, at end of input, or on a read error.
    // The line end is not kept in the password.
    while (::read(tty, &c, 1) == 1 && c != '\n' && c != '\r') {
        password += c;
    }
    if (echoOff) {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    }
    // With echo off the user's Enter is not shown, so a newline is written to move past the
    // prompt.
    shown = ::write(tty, "\n", 1);
    ::close(tty);
    return password;
}

}  // namespace

std::string PasswordSource::read() {
    if (const char* fromEnvironment = std::getenv("KETMAIL_PASSWORD")) {
        return fromEnvironment;
    }
    // A prompt is offered only when standard input is a terminal. Piped input gets an empty
    // password instead of waiting on /dev/tty.
    if (::isatty(STDIN_FILENO)) {
        return promptOnTerminal();
    }
    return {};
}

}  // namespace ketmail
