#pragma once
// Reads the fields of a "|"-separated text (|f1|f2|...|fn|) one after the other, the way the
// protocol tokenizer does, but knows when the text has run out: a reader past the last field
// yields nothing instead of starting again at the first one. Alarm requests carry counts that
// say how many fields follow; a count larger than what the text holds must end the reading,
// not re-read the request from its start.
//
// A value type over a borrowed text; one thread.

#include <optional>
#include <string_view>

namespace orvane::alarm {

class FieldReader {
  public:
    // text must outlive the reader.
    explicit FieldReader(std::string_view text) : text_(text) {}

    // The next field, or nothing once the text holds no further separator.
    std::optional<std::string_view> next();
    // The next field as a decimal count (leading digits; 0 when none), or nothing at the end.
    std::optional<long long> nextCount();
    // Reads past n fields; false when the text ran out first.
    bool skip(long long n);

  private:
    std::string_view text_;
    std::size_t pos_ = 0;  // the separator before the next field
};

}  // namespace orvane::alarm
