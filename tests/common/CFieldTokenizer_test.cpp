/*
 * Tests two tokenizers. CFieldTokenizer skips index zero, yields each field closed by a separator,
 * then one empty token, and then starts over. FieldReader reports its end instead, reads fields in
 * three layouts and capped counts, and tracks its position through skip() and rest().
 */
#include "common/CFieldTokenizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using orvane::CFieldTokenizer;

TEST(CFieldTokenizer, YieldsFieldsThenOneEmptyTokenThenStartsAgain) {
    CFieldTokenizer t("|27|11|", '|');
    EXPECT_EQ(t.next(), "27");
    EXPECT_EQ(t.next(), "11");
    // After the last closed field comes one empty token, and then reading wraps back to the first
    // field.
    EXPECT_EQ(t.next(), "");
    EXPECT_EQ(t.next(), "27");
}

TEST(CFieldTokenizer, SkipsIndexZeroWhateverItIs) {
    // The first character is dropped even though it is no separator, so 'x' never appears.
    CFieldTokenizer t("xa|b|", '|');
    EXPECT_EQ(t.next(), "a");
    EXPECT_EQ(t.next(), "b");
}

TEST(CFieldTokenizer, EmptyFieldsAndListsWithAppendedSeparator) {
    CFieldTokenizer fields("|a||c|", '|');
    EXPECT_EQ(fields.next(), "a");
    // Two adjacent separators close an empty field.
    EXPECT_EQ(fields.next(), "");
    EXPECT_EQ(fields.next(), "c");

    CFieldTokenizer list(";kim;lee;", ';');
    EXPECT_EQ(list.next(), "kim");
    EXPECT_EQ(list.next(), "lee");
    EXPECT_EQ(list.next(), "");
}

TEST(CFieldTokenizer, EmptyAndSeparatorlessTexts) {
    CFieldTokenizer empty("", '|');
    EXPECT_EQ(empty.next(), "");
    EXPECT_EQ(empty.next(), "");
    CFieldTokenizer none("|abc", '|');
    // Nothing closes abc, so the only token is the empty one.
    EXPECT_EQ(none.next(), "");
}

namespace {

using orvane::FieldLayout;
using orvane::FieldReader;

// Every field a reader yields before it reports the end.
std::vector<std::string> allFields(std::string_view text, char sep, FieldLayout layout) {
    FieldReader reader(text, sep, layout);
    std::vector<std::string> out;
    while (std::optional<std::string_view> f = reader.next()) {
        out.emplace_back(*f);
    }
    // A further next() after the end must still report nothing.
    EXPECT_FALSE(reader.next()) << "a reader at its end stays there: " << text;
    return out;
}

}  // namespace

TEST(FieldReader, StopsAtTheEndInEachLayout) {
    using V = std::vector<std::string>;
    struct Case {
        std::string_view text;
        char sep;
        FieldLayout layout;
        V fields;
    };
    // Wire skips the first character as CFieldTokenizer does but adds no empty token. Closed
    // starts at index zero and needs a closing separator, so 'kim;;lee' loses lee. Split also
    // keeps an unclosed last field, and a trailing separator adds nothing.
    const Case cases[] = {
        {"|27|11|", '|', FieldLayout::Wire, V{"27", "11"}},
        {"|a||c|", '|', FieldLayout::Wire, V{"a", "", "c"}},
        {"xa|b|", '|', FieldLayout::Wire, V{"a", "b"}},
        {"|a|b", '|', FieldLayout::Wire, V{"a"}},  // an unclosed last field is not a field
        {"|", '|', FieldLayout::Wire, V{}},
        {"", '|', FieldLayout::Wire, V{}},
        {";kim;lee;", ';', FieldLayout::Wire, V{"kim", "lee"}},
        {"kim;lee;", ';', FieldLayout::Closed, V{"kim", "lee"}},
        {"kim;;lee", ';', FieldLayout::Closed, V{"kim", ""}},
        {";", ';', FieldLayout::Closed, V{""}},
        {"", ';', FieldLayout::Closed, V{}},
        {"a|b", '|', FieldLayout::Split, V{"a", "b"}},
        {"a|b|", '|', FieldLayout::Split, V{"a", "b"}},
        {"|7|", '|', FieldLayout::Split, V{"", "7"}},
        {"a||", '|', FieldLayout::Split, V{"a", ""}},
        {"", '|', FieldLayout::Split, V{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allFields(c.text, c.sep, c.layout), c.fields) << c.text;
    }
}

TEST(FieldReader, CountsAreLeadingDigitsCappedAndEndAtTheText) {
    // A count is the field's leading digits: 3x gives 3; an empty field, a sign or a space gives
    // 0; and values past the cap read as kCountLimit.
    const std::pair<std::string_view, long long> cases[] = {
        {"|12|", 12},
        {"|3x|", 3},
        {"||", 0},
        {"|-5|", 0},  // a count has no sign
        {"| 7|", 0},
        {"|999999999|", 999'999'999},
        {"|1000000001|", FieldReader::kCountLimit},
        {"|99999999999999999999999|", FieldReader::kCountLimit},
    };
    for (auto [text, count] : cases) {
        FieldReader reader(text);
        EXPECT_EQ(reader.nextCount(), count) << text;
        // Each text holds a single field, so a second nextCount() reports the end.
        EXPECT_FALSE(reader.nextCount()) << text;
    }
}

TEST(FieldReader, SkipAndRestFollowThePosition) {
    FieldReader reader("|owner|2|;a;b|1|");
    EXPECT_EQ(reader.rest(), "|owner|2|;a;b|1|");
    // skip(1) passes the first field together with its closing separator, so rest() starts at the
    // separator that opens the next field.
    EXPECT_TRUE(reader.skip(1));
    EXPECT_EQ(reader.rest(), "|2|;a;b|1|");
    // Only three fields remain, so skipping five fails and leaves the reader at the end.
    EXPECT_FALSE(reader.skip(5));
    EXPECT_EQ(reader.rest(), "");

    FieldReader unclosed("|owner");
    // An unclosed field is not returned, yet the reader still moves past it.
    EXPECT_FALSE(unclosed.next());
    EXPECT_EQ(unclosed.rest(), "");
}
