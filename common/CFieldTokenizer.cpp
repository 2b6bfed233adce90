/*
 * Implements both readers from the header. step is the one wrap-around step shared by FieldViews
 * and CFieldTokenizer, which differ only in returning a view or a copy. FieldReader moves start_
 * to size() + 1 once the text runs out, so every later call yields nothing.
 */
#include "CFieldTokenizer.h"

#include <algorithm>

#include "common/NumberText.h"

namespace orvane {
namespace {

// One step of the wrap-around walk: the token after `pos`, and the position of the next step.
std::string_view step(std::string_view text, char separator, std::size_t& pos) {
    std::size_t found = text.find(separator, pos + 1);
    // With no separator after pos the token is empty and pos returns to 0: for "|a|b|" at pos 4
    // the search from 5 fails.
    if (found == std::string_view::npos || pos + 1 > text.size()) {
        pos = 0;
        return {};
    }
    // For "|a|b|" at pos 0: found is 2, the token is "a", pos becomes 2.
    std::string_view token = text.substr(pos + 1, found - pos - 1);
    pos = found;
    return token;
}

}  // namespace

std::string_view FieldViews::next() {
    return step(text_, sep_, pos_);
}

std::string CFieldTokenizer::next() {
    return std::string(step(text_, sep_, pos_));
}

FieldReader::FieldReader(std::string_view text, char separator, FieldLayout layout)
    : text_(text),
      sep_(separator),
      lastNeedsSeparator_(layout != FieldLayout::Split),
      start_(layout == FieldLayout::Wire ? 1 : 0) {}

std::optional<std::string_view> FieldReader::next() {
    // For Split a trailing separator yields no empty field: after "a" in "a|", start_ is 2, which
    // equals the size.
    if (start_ > text_.size() || (!lastNeedsSeparator_ && start_ == text_.size())) {
        start_ = text_.size() + 1;
        return std::nullopt;
    }
    std::size_t end = text_.find(sep_, start_);
    if (end == std::string_view::npos) {
        std::string_view last = text_.substr(start_);
        start_ = text_.size() + 1;
        // Wire and Closed drop trailing text with no closing separator: Closed "a;b" yields "a",
        // then nothing.
        if (lastNeedsSeparator_) {
            return std::nullopt;
        }
        return last;
    }
    std::string_view field = text_.substr(start_, end - start_);
    start_ = end + 1;
    return field;
}

std::optional<long long> FieldReader::nextCount() {
    std::optional<std::string_view> field = next();
    if (!field) {
        return std::nullopt;
    }
    // Only leading digits count: "12x" gives 12, "x" gives 0.
    std::string_view digits = field->substr(0, field->find_first_not_of("0123456789"));
    if (digits.empty()) {
        return 0;
    }
    // Only an overflow leaves a run of digits without a value: far beyond the limit too.
    return std::min(leadingNumber(digits).value_or(kCountLimit), kCountLimit);
}

bool FieldReader::skip(long long n) {
    for (long long i = 0; i < n; ++i) {
        if (!next()) {
            return false;
        }
    }
    return true;
}

std::string_view FieldReader::rest() const {
    if (start_ == 0 || start_ > text_.size()) {
        return {};
    }
    // start_ - 1 is the separator before the next field; at 0 there is none, so the result is
    // empty.
    return text_.substr(start_ - 1);
}

}  // namespace orvane
