#pragma once
// Where ketmail-send gets the SMTP password: $KETMAIL_PASSWORD, else a prompt on the
// terminal with echo off, else nothing. Never the command line. Main thread only.

#include <string>

namespace ketmail {

class PasswordSource {
  public:
    static std::string read();
};

}  // namespace ketmail
