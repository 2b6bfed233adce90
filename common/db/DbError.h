#pragma once
// An error of the database engine: its number and its description. Thrown by the database
// layer; the data operations catch it and turn it into their integer results and log lines.

#include <stdexcept>
#include <string>

namespace orvane::db {

class DbError : public std::runtime_error {
  public:
    DbError(int code, const std::string& description)
        : std::runtime_error(description), code_(code) {}

    int code() const { return code_; }
    std::string description() const { return what(); }

    // The long form some operations log: "JET Database Engine Error:\n\n Error Code: <n>\n
    // Description: <text>" (the first line names the engine the stored logs always named).
    std::string composed() const {
        return "JET Database Engine Error:\n\n Error Code: " + std::to_string(code_) +
               "\nDescription: " + description();
    }

  private:
    int code_;
};

}  // namespace orvane::db
