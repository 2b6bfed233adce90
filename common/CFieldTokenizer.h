#pragma once
// The one reader of '|' and ';' separated texts, in the two ways the system reads them.
//
// Wrap-around (CFieldTokenizer, FieldViews): the protocol's tokenizer. Holds a text, a separator
// and a position p (starting at 0). Each call to next() searches the separator from p + 1: when
// found at f the token is text[p+1 .. f-1] and p becomes f; when not found the token is empty and
// p goes back to 0, so the next call starts over. The character at index 0 is therefore always
// skipped, because texts begin with a separator: "|a|b|" yields "a", "b", "", "a", ... Lists and
// packets whose counts run past their entries rely on that start-over.
//
// Stop at the end (FieldReader): the same fields, but a reader past the last one yields nothing
// instead of starting again, for texts whose counts must not re-read the text from its start.
//
// Value types; not shared between threads. CFieldTokenizer copies the text in; FieldViews and
// FieldReader hand out views into a text the caller keeps alive, copying nothing.

#include <cstddef>
#include <optional>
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

// How the fields of a text are laid out for a FieldReader.
enum class FieldLayout {
    Wire,    // "|a|b|": the first character is skipped, each field is closed by a separator
    Closed,  // "a;b;": each field is closed by a separator, from the first character on
    Split,   // "a|b" or "a|b|": the pieces between separators; the last needs no closing one
};

class FieldReader {
  public:
    // text must outlive the reader.
    explicit FieldReader(std::string_view text, char separator = '|',
                         FieldLayout layout = FieldLayout::Wire);

    // The next field, or nothing once the text holds no further field.
    std::optional<std::string_view> next();
    // The next field as a count: its leading digits, 0 when none, capped at kCountLimit (no
    // request can honour more). Nothing at the end.
    std::optional<long long> nextCount();
    // Reads past n fields; false when the text ran out first.
    bool skip(long long n);
    // The text from the separator before the next field on; empty once the text has run out.
    std::string_view rest() const;

    static constexpr long long kCountLimit = 1'000'000'000;

  private:
    std::string_view text_;
    char sep_;
    bool lastNeedsSeparator_;
    std::size_t start_;  // where the next field begins; past the end once the text has run out
};

}  // namespace orvane
