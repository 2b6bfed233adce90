#include "common/CFieldTokenizer.h"

#include <gtest/gtest.h>

using orvane::CFieldTokenizer;

TEST(CFieldTokenizer, YieldsFieldsThenOneEmptyTokenThenStartsAgain) {
    CFieldTokenizer t("|27|11|", '|');
    EXPECT_EQ(t.next(), "27");
    EXPECT_EQ(t.next(), "11");
    EXPECT_EQ(t.next(), "");
    EXPECT_EQ(t.next(), "27");
}

TEST(CFieldTokenizer, SkipsIndexZeroWhateverItIs) {
    CFieldTokenizer t("xa|b|", '|');
    EXPECT_EQ(t.next(), "a");
    EXPECT_EQ(t.next(), "b");
}

TEST(CFieldTokenizer, EmptyFieldsAndListsWithAppendedSeparator) {
    CFieldTokenizer fields("|a||c|", '|');
    EXPECT_EQ(fields.next(), "a");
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
    EXPECT_EQ(none.next(), "");
}
