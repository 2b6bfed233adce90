#pragma once
// Turns the texts of a source file into the UTF-8 the new database keeps, counting the bytes
// that are not valid in the code page: such a byte is carried over as '?', never ending the
// run or losing the rest of its field. Single-threaded.

#include <cstddef>
#include <string>

#include "SourceDatabase.h"

namespace orvane::dbmend {

class SourceText {
  public:
    explicit SourceText(TextForm form) : form_(form) {}

    // UTF-8 text of a value; NULL is empty text.
    std::string text(const SourceValue& value);
    // Length of the value in code-page bytes, the measure the old programs used.
    std::size_t codePageLength(const SourceValue& value) const;
    // A number (long or yes/no); NULL and malformed texts are 0.
    static long number(const SourceValue& value);
    static bool flag(const SourceValue& value) { return number(value) != 0; }

    // Bytes replaced so far.
    std::size_t replaced() const { return replaced_; }

  private:
    TextForm form_;
    std::size_t replaced_ = 0;
};

}  // namespace orvane::dbmend
