#include "CFieldTokenizer.h"

namespace orvane {
namespace {

// One step of the walk: the token after `pos`, and the position of the next step.
std::string_view step(std::string_view text, char separator, std::size_t& pos) {
    std::size_t found = text.find(separator, pos + 1);
    if (found == std::string_view::npos || pos + 1 > text.size()) {
        pos = 0;
        return {};
    }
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

}  // namespace orvane
