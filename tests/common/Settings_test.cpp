/*
 * Checks that settings are kept per application in an INI file under the folder XDG_CONFIG_HOME
 * names. Reads return the given default until a key is written, and values stay apart by section.
 * A second reader sees what the first wrote. Multi-line values round-trip exactly, and a
 * non-numeric integer falls back to the default.
 */
#include "common/Settings.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

TEST(Settings, ValuesPersistPerSectionInTheApplicationsIniFile) {
    orvane::test::TempFolder dir;
    // Pointing XDG_CONFIG_HOME at the temporary folder puts the INI file inside it, as the path
    // check below shows.
    orvane::test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    orvane::Settings a("OrvaneServer");
    EXPECT_EQ(a.path(), dir.path() / "VeltraSoft" / "OrvaneServer.ini");
    EXPECT_EQ(a.getString("DeskTop", "Version", "none"), "none");
    EXPECT_EQ(a.getInt("DeskTop", "bFirst", 7), 7);

    ASSERT_TRUE(a.setString("DeskTop", "Version", "B601"));
    ASSERT_TRUE(a.setInt("DeskTop", "bFirst", 1));
    ASSERT_TRUE(a.setString("OPTION", "Version", "other"));

    orvane::Settings b("OrvaneServer");  // a second reader sees the file as written
    EXPECT_EQ(b.getString("DeskTop", "Version"), "B601");
    EXPECT_EQ(b.getInt("DeskTop", "bFirst"), 1);
    EXPECT_EQ(b.getString("OPTION", "Version"), "other");
    // A different application name reads another file, so the key written above is absent there.
    EXPECT_FALSE(orvane::Settings("Other").find("DeskTop", "Version").has_value());
}

TEST(Settings, KeepsMultiLineAndKoreanValuesExactly) {
    orvane::test::TempFolder dir;
    orvane::test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    orvane::Settings s("OrvaneServer");
    // The value carries a CRLF line break, a backslash, '=' and brackets, all of which mean
    // something in INI text; the round trip must return them byte for byte.
    const std::string value = "첫 줄\r\n둘째 줄 \\ = [x]";
    ASSERT_TRUE(s.setString("DeskTop", "Text", value));
    EXPECT_EQ(s.getString("DeskTop", "Text"), value);
    ASSERT_TRUE(s.remove("DeskTop", "Text"));
    EXPECT_FALSE(s.find("DeskTop", "Text"));
}

TEST(Settings, NonNumericIntegerFallsBack) {
    orvane::test::TempFolder dir;
    orvane::test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    orvane::Settings s("OrvaneServer");
    s.setString("DeskTop", "bFirst", "yes");
    // 'yes' is not a number, so getInt returns the given default 3 rather than a parsed value.
    EXPECT_EQ(s.getInt("DeskTop", "bFirst", 3), 3);
}
