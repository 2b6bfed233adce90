#pragma once
// Field tokenizer of the messenger protocol's text bodies.
//
// Holds a text, a separator and a position p (starting at 0). Each call to next() searches the
// separator from p + 1: when found at f the token is text[p+1 .. f-1] and p becomes f; when
// not found the token is empty and p goes back to 0, so the next call starts over. The
// character at index 0 is therefore always skipped, because texts begin with a separator:
// "|a|b|" yields "a", "b", "", "a", ...
//
// A value type; not shared between threads. The text is copied in. FieldViews walks a text the
// caller keeps alive the same way and hands out views into it, copying nothing.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

class FieldViews {
  public:
    FieldViews(std::string_view text, char separator) : text_(text), sep_(separator) {}

    std::string_view next();

  private:
    std::string_view text_;
    char sep_;
    std::size_t pos_ = 0;
};

class CFieldTokenizer {
  public:
    CFieldTokenizer(std::string text, char separator) : text_(std::move(text)), sep_(separator) {}

    std::string next();

    const std::string& text() const { return text_; }

  private:
    std::string text_;
    char sep_;
    std::size_t pos_ = 0;
};

}  // namespace orvane
