#include "ChartText.h"

#include <vector>

namespace orvane::tools {
namespace {

// Fields of a text split at every "|", the empty one after the last "|" dropped.
class Fields {
  public:
    explicit Fields(std::string_view text) : text_(text) {}
    // The next field; nothing at the end.
    std::optional<std::string_view> next() {
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        std::size_t bar = text_.find('|', at_);
        if (bar == std::string_view::npos) {
            bar = text_.size();
        }
        std::string_view field = text_.substr(at_, bar - at_);
        at_ = bar + 1;
        return field;
    }
    bool skip(int n) {
        for (int i = 0; i < n; ++i) {
            if (!next()) {
                return false;
            }
        }
        return true;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

enum class Layout { Chart, Presence };

std::optional<ChartEntry> find(Fields& f, std::string_view user, Layout layout) {
    std::vector<std::string> groups;
    while (auto mark = f.next()) {
        if (*mark == "1") {
            auto group = f.next();
            if (!group || (layout == Layout::Chart && !f.skip(1))) {
                return std::nullopt;
            }
            groups.emplace_back(*group);
        } else if (*mark == "2") {
            auto id = f.next();
            if (!id || groups.empty()) {
                return std::nullopt;
            }
            if (layout == Layout::Chart) {
                auto name = f.next();
                if (*id == user && name) {
                    return ChartEntry{groups.back(), std::string(*name)};
                }
                if (!f.skip(9)) {
                    return std::nullopt;
                }
            } else {
                if (*id == user) {
                    return ChartEntry{groups.back(), {}};
                }
                auto online = f.next();
                if (!online || !f.skip(*online == "1" ? 7 : 2)) {
                    return std::nullopt;
                }
            }
        } else if (*mark == "3") {
            if (groups.empty()) {
                return std::nullopt;
            }
            groups.pop_back();
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ChartText::version(std::string_view chart) {
    Fields f(chart);
    if (auto lead = f.next(); !lead || !lead->empty()) {
        return {};
    }
    auto v = f.next();
    return v ? std::string(*v) : std::string();
}

std::optional<ChartEntry> ChartText::findInChart(std::string_view chart, std::string_view user) {
    Fields f(chart);
    if (!f.skip(2)) {  // the empty field before the first "|" and the version
        return std::nullopt;
    }
    return find(f, user, Layout::Chart);
}

std::optional<ChartEntry> ChartText::findInPresence(std::string_view presence,
                                                    std::string_view user) {
    Fields f(presence);
    return find(f, user, Layout::Presence);
}

}  // namespace orvane::tools
