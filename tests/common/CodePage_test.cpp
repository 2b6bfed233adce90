/*
 * Tests conversion between UTF-8 and the CP949 wire form: Korean text round-trips, ASCII passes
 * through unchanged, bad bytes become question marks, and cutWire trims to a byte limit without
 * splitting a two-byte character.
 */
#include "common/CodePage.h"

#include <gtest/gtest.h>

using orvane::CodePage;

TEST(CodePage, KoreanRoundTripsThroughCp949) {
    const std::string utf8 = "퀼메신저 오르반 서버";
    std::string wire = CodePage::toWire(utf8);
    EXPECT_EQ(wire.size(), 20u);  // 9 Hangul syllables of 2 bytes + 2 spaces
    EXPECT_EQ(CodePage::wireLength(utf8), 20u);
    EXPECT_EQ(CodePage::toUtf8(wire), utf8);
    EXPECT_EQ(static_cast<unsigned char>(wire[0]), 0xC4);  // 퀼 = C4 FE in CP949
    EXPECT_EQ(static_cast<unsigned char>(wire[1]), 0xFE);
}

TEST(CodePage, AsciiPassesUnchanged) {
    EXPECT_EQ(CodePage::toWire("|27|11|"), "|27|11|");
    EXPECT_EQ(CodePage::toUtf8("kim;lee;"), "kim;lee;");
}

TEST(CodePage, UnconvertibleBytesBecomeQuestionMarksAndTheRestSurvives) {
    std::string bad =
        "a\xff"
        "b";
    EXPECT_EQ(CodePage::toUtf8(bad), "a?b");
}

TEST(CodePage, CutNeverSplitsADoubleByteCharacter) {
    std::string wire = CodePage::toWire("a한글");  // 1 + 2 + 2 bytes
    EXPECT_EQ(CodePage::cutWire(wire, 5).size(), 5u);
    // A limit of 4 would end inside the second syllable, so the cut falls back to 3 bytes.
    EXPECT_EQ(CodePage::cutWire(wire, 4).size(), 3u);
    EXPECT_EQ(CodePage::cutWire(wire, 2).size(), 1u);
    EXPECT_EQ(CodePage::cutWire(wire, 0).size(), 0u);
}
