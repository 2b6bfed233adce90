#pragma once
// Quoted-printable encoding of a part's content. Pure function, safe from any thread.

#include <string>
#include <string_view>

namespace ketmail {

class QuotedPrintable {
  public:
    // Every byte but TAB, LF, CR and 0x20..0x7E, and "=" itself, becomes "=XX"; lines of 77
    // characters or more are cut with soft breaks so that no escape is split; a space or tab
    // at a line's end is escaped. Every line ends with CR LF. A last line that had no line
    // end in the content ends with a soft break, so decoding gives back the exact bytes.
    static std::string encode(std::string_view bytes);
};

}  // namespace ketmail
