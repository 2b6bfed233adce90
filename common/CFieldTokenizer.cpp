#include "CFieldTokenizer.h"

namespace orvane {

std::string CFieldTokenizer::next() {
    std::size_t found = text_.find(sep_, pos_ + 1);
    if (found == std::string::npos || pos_ + 1 > text_.size()) {
        pos_ = 0;
        return {};
    }
    std::string token = text_.substr(pos_ + 1, found - pos_ - 1);
    pos_ = found;
    return token;
}

}  // namespace orvane
