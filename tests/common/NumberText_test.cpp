/*
 * Checks the two number readers. parseNumber accepts a text only if the whole of it is a number
 * within inclusive bounds, either returning an optional or writing an out parameter. leadingNumber
 * reads the number at the start of a field, allowing leading blanks and a sign, within the range
 * of long long.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberText, WholeTextMustBeANumberInRange) {
    struct Case {
        const char* text;
        std::optional<long> expected;
    };
    const Case cases[] = {
        {"9201", 9201},          {"1", 1},
        {"65535", 65535},        {"0", std::nullopt},
        {"65536", std::nullopt}, {"", std::nullopt},
        {"92a", std::nullopt},   {" 92", std::nullopt},
        {"-5", std::nullopt},    {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        // Both bounds, 1 and 65535, are accepted; a leading space, a sign outside the range,
        // trailing letters and an overflowing text are rejected rather than trimmed or clamped.
        EXPECT_EQ(orvane::parseNumber(c.text, 1, 65535), c.expected) << c.text;
    }
    int out = 7;
    // On failure the out parameter keeps its old value, 7.
    EXPECT_FALSE(orvane::parseNumber("x", 0, 10, out));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(orvane::parseNumber("-3", -10, 10, out));
    EXPECT_EQ(out, -3);
}

// What a peer's field starts with: the wire's lengths and list entries depend on exactly this.
TEST(NumberText, LeadingNumberReadsTheStartOfAField) {
    struct Case {
        const char* text;
        std::optional<long long> expected;
    };
    // Leading zeros and trailing text are accepted, and so are blanks before the sign, but not
    // between the sign and the digits; one past the long long maximum fails instead of wrapping.
    const Case cases[] = {
        {"0001234", 1234},
        {"  42|rest", 42},
        {"\t+7", 7},
        {"-15x", -15},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+ 5", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvane::leadingNumber(c.text), c.expected) << c.text;
    }
}
