/*
 * Finds a user's department by walking the chart and presence texts as flat "|" fields. Both texts
 * nest groups: mark "1" opens a group, "2" gives a user in the innermost open group, and "3"
 * closes that group. find keeps the open group IDs as a stack and answers with the top of the
 * stack when the user matches. The full chart carries an empty lead field and a version before its
 * groups, a name after each group, and a name plus nine more fields for each user. The presence
 * text carries a number of fields after each user that depends on the online flag. An unknown
 * mark, a missing field or an unmatched "3" ends the walk with nothing.
 */
#include "ChartText.h"

#include <vector>

#include "common/CFieldTokenizer.h"

namespace orvane::tools {
namespace {

// The chart and presence texts read field by field: the chart starts with its own "|", so
// its first field is the empty one before it; the presence text starts at its first field.
FieldReader fieldsOf(std::string_view text) {
    return FieldReader(text, '|', FieldLayout::Split);
}

enum class Layout { Chart, Presence };

std::optional<ChartEntry> find(FieldReader& f, std::string_view user, Layout layout) {
    std::vector<std::string> groups;
    while (auto mark = f.next()) {
        if (*mark == "1") {
            auto group = f.next();
            // In the chart, a group ID is followed by the group's name, which is skipped; the
            // presence text has no name field there.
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
                // A chart user who is not the one sought is followed by nine more fields after the
                // name, and they are skipped together.
                if (!f.skip(9)) {
                    return std::nullopt;
                }
            } else {
                if (*id == user) {
                    return ChartEntry{groups.back(), {}};
                }
                auto online = f.next();
                // An online user ("1") has seven more fields (five, then e-mail and phone),
                // otherwise only two; for example "2|u|0|a|b|" skips a and b before the next mark.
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
    FieldReader f = fieldsOf(chart);
    // The chart must begin with "|", so its first field is empty: "|42|1|..." gives "42", and text
    // that does not start with "|" gives an empty version.
    if (auto lead = f.next(); !lead || !lead->empty()) {
        return {};
    }
    auto v = f.next();
    return v ? std::string(*v) : std::string();
}

std::optional<ChartEntry> ChartText::findInChart(std::string_view chart, std::string_view user) {
    FieldReader f = fieldsOf(chart);
    if (!f.skip(2)) {  // the empty field before the first "|" and the version
        return std::nullopt;
    }
    return find(f, user, Layout::Chart);
}

std::optional<ChartEntry> ChartText::findInPresence(std::string_view presence,
                                                    std::string_view user) {
    FieldReader f = fieldsOf(presence);
    return find(f, user, Layout::Presence);
}

}  // namespace orvane::tools
