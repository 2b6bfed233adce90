#pragma once
// Walks a text line by line the way the message encoders see it: a CR LF pair or a lone CR
// ends a line. Each line says whether a line end followed it, so that an encoder can keep a
// last line that had none. Borrows the text; use on one thread.

#include <optional>
#include <string_view>

namespace ketmail {

struct Line {
    std::string_view text;
    bool terminated = false;
};

class LineSplitter {
  public:
    explicit LineSplitter(std::string_view text) : rest_(text) {}

    std::optional<Line> next() {
        if (rest_.empty()) {
            return std::nullopt;
        }
        std::size_t cr = rest_.find('\r');
        if (cr == std::string_view::npos) {
            Line line{rest_, false};
            rest_ = {};
            return line;
        }
        Line line{rest_.substr(0, cr), true};
        std::size_t skip = cr + 1;
        if (skip < rest_.size() && rest_[skip] == '\n') {
            ++skip;
        }
        rest_.remove_prefix(skip);
        return line;
    }

  private:
    std::string_view rest_;
};

}  // namespace ketmail
