/*
 * Tests for the organization chart. Each test seeds GroupTbl and Member rows through the fixture's
 * SQL helpers, loads them with LoadChart, and then inspects or changes the tree through the access
 * object that lock() returns. Each access object stays alive only until the next call on chart_.
 * The chart and presence texts are compared character by character. The wire caches are checked
 * against a fresh conversion of those texts after each kind of change. In the seeded data, group
 * ids nest in two-character steps under the root id 00, so 000101 sits under 0001, which sits
 * under 00.
 */
#include "server/data/OrgChart.h"

#include <gtest/gtest.h>

#include "DataFixture.h"
#include "common/CodePage.h"

namespace {

using orvane::data::CEmployee;
using orvane::data::CGroup;
using orvane::data::OrgChart;
using orvane::test::missingTableText;

// Adds row-writing helpers for site 'ambrel' on server 'veltrasoft' to the shared data fixture,
// and holds the chart under test.
class OrgChartTest : public orvane::test::DataFixture {
  protected:
    // Values are spliced into the SQL text without escaping, so ids and names passed here must not
    // contain a quote.
    void group(const std::string& id, const std::string& name, int position) {
        sql("INSERT INTO GroupTbl VALUES ('veltrasoft', 'ambrel', '" + id + "', '" + name + "', " +
            std::to_string(position) + ")");
    }
    // Columns beyond the identity come from `extra`: name, IP, online flag, e-mail, phone.
    void member(const std::string& id, const std::string& groupID, int position,
                const std::string& ip = "", int online = 0) {
        // Derives the remaining columns from the id: name N-id, e-mail id@x, phone 010-id, Sex 0.
        // For id "on" the presence text later expects on@x and 010-on.
        sql("INSERT INTO Member (ServerID, SiteID, UserID, UserName, GroupID, Position, IPAddr, "
            "bOnline, Sex, Email, Hp_Bp) VALUES ('veltrasoft', 'ambrel', '" +
            id + "', 'N-" + id + "', '" + groupID + "', " + std::to_string(position) + ", '" + ip +
            "', " + std::to_string(online) + ", 0, '" + id + "@x', '010-" + id + "')");
    }
    // Appends each direct subgroup id followed by a space, so three children give a string like
    // "0003 0001 0002 " with a trailing space.
    std::string subgroupOrder(const CGroup& g) {
        std::string order;
        for (const auto& child : g.subgroups()) {
            order += child->GroupID + " ";
        }
        return order;
    }
    OrgChart chart_;
};

// With GroupTbl empty, the load creates root 00 from the name passed in and position 0, and writes
// that row to the table. The text is version 5, then the root's 1|00|Sales, then 3, with no
// employees between.
TEST_F(OrgChartTest, EmptyGroupTableGetsItsRootRowNamedAfterTheServer) {
    chart_.SetVersion("5");
    ASSERT_TRUE(chart_.LoadChart(context(), "Sales"));
    EXPECT_EQ(chart_.lock().MakeChartText(), "|5|1|00|Sales|3|");
    EXPECT_EQ(chart_.lock().MakePresenceText(), "1|00|3|");
    EXPECT_EQ(scalar("SELECT GroupName || '/' || Position FROM GroupTbl WHERE SiteID = 'ambrel' "
                     "AND ServerID = 'veltrasoft' AND GroupID = '00'"),
              "Sales/0");
}

// The root is added even when other groups exist, and East is attached under it.
TEST_F(OrgChartTest, AChartWithGroupsButNoRootGetsItsRootRowToo) {
    // As a chart loaded into a server that was registered without its root.
    group("0001", "East", 1);
    ASSERT_TRUE(chart_.LoadChart(context(), "Sales"));
    {
        auto access = chart_.lock();
        ASSERT_NE(access.root(), nullptr);
        const CGroup* east = access.FindGroup("0001");
        ASSERT_NE(east, nullptr);
        EXPECT_EQ(east->parent, access.root());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM GroupTbl WHERE SiteID = 'ambrel' AND ServerID = "
                     "'veltrasoft' AND GroupID = '00'"),
              "1");
}

// In these texts a 1 comes before each group, a 2 before each employee, and a 3 ends a group's
// contents. UserID KIM appears as kim while the name Kim is kept. Root 00 already has a row here,
// so the name passed to LoadChart is not used.
TEST_F(OrgChartTest, ChartTextOfTheDocumentedExample) {
    group("00", "Sales", 0);
    group("0001", "East", 1);
    sql("INSERT INTO Member (ServerID, SiteID, UserID, UserName, GroupID, Position, IPAddr, "
        "bOnline, Sex) VALUES ('veltrasoft', 'ambrel', 'KIM', 'Kim', '00', 1, '10.0.0.5', 1, 1)");
    chart_.SetVersion("12");
    ASSERT_TRUE(chart_.LoadChart(context(), "ignored"));
    EXPECT_EQ(chart_.lock().MakeChartText(),
              "|12|1|00|Sales|2|kim|Kim|10.0.0.5|1|1|0||0||||1|0001|East|3|3|");
    // After ReleaseChart both texts are empty and no group can be found.
    chart_.ReleaseChart();
    EXPECT_EQ(chart_.lock().MakeChartText(), "");
    EXPECT_EQ(chart_.lock().MakePresenceText(), "");
    EXPECT_EQ(chart_.lock().FindGroup("00"), nullptr);
}

// B and A share position 5, yet 0001 comes before 0002 even though 0002 was inserted first. The
// order among equal positions therefore follows the load, not the insert. C, at position 1, comes
// first.
TEST_F(OrgChartTest, SiblingsOrderedByPositionEqualPositionsKeepLoadOrder) {
    group("00", "Root", 0);
    group("0002", "B", 5);
    group("0001", "A", 5);
    group("0003", "C", 1);
    member("m2", "0001", 2);
    member("m1", "0001", 1);
    ASSERT_TRUE(chart_.LoadChart(context(), "Root"));
    auto access = chart_.lock();
    EXPECT_EQ(subgroupOrder(*access.root()), "0003 0001 0002 ");
    CGroup* a = access.FindGroup("0001");
    ASSERT_NE(a, nullptr);
    // m2 was inserted first but has position 2, so m1 leads.
    ASSERT_EQ(a->employees().size(), 2u);
    EXPECT_EQ(a->employees()[0]->UserID, "m1");
    EXPECT_EQ(a->employees()[1]->group, a);
    EXPECT_EQ(a->parent, access.root());

    // AddSubGroup itself: a newcomer with an equal position goes after the existing ones.
    access.root()->AddSubGroup(std::make_unique<CGroup>("D", "0004", 5));
    access.root()->AddSubGroup(std::make_unique<CGroup>("E", "0005", 0));
    // E at position 0 goes to the front, and D at 5 goes behind the existing 0001 and 0002.
    EXPECT_EQ(subgroupOrder(*access.root()), "0005 0003 0001 0002 0004 ");
}

// 000105 needs parent 0001, which has no row, so the load reports false.
TEST_F(OrgChartTest, GroupWhoseParentIsMissingFailsTheLoad) {
    group("00", "Root", 0);
    group("0002", "Kept", 1);
    group("000105", "Orphan", 1);
    EXPECT_FALSE(chart_.LoadChart(context(), "Root"));
    auto access = chart_.lock();
    ASSERT_NE(access.root(), nullptr);  // what was attached before the failure stays
    EXPECT_EQ(access.FindGroup("000105"), nullptr);
}

// 01 and 0009 have no row. 000102 is missing even though 000101 and its child 00010102 exist. The
// empty id finds nothing.
TEST_F(OrgChartTest, FindGroupDescendsOneLevelPerStep) {
    group("00", "Root", 0);
    group("0001", "A", 1);
    group("000101", "A1", 1);
    group("00010102", "A1b", 2);
    group("0002", "B", 2);
    ASSERT_TRUE(chart_.LoadChart(context(), "Root"));
    auto access = chart_.lock();
    const std::pair<const char*, const char*> cases[] = {
        {"00", "Root"},  {"0001", "A"},     {"000101", "A1"},    {"00010102", "A1b"}, {"0002", "B"},
        {"01", nullptr}, {"0009", nullptr}, {"000102", nullptr}, {"", nullptr},
    };
    for (const auto& [id, name] : cases) {
        CGroup* g = access.FindGroup(id);
        if (name == nullptr) {
            EXPECT_EQ(g, nullptr) << id;
        } else {
            ASSERT_NE(g, nullptr) << id;
            EXPECT_EQ(g->GroupName, name);
        }
    }
}

// B has position 1 and A position 2, so the walk visits B first. Within a group, its own employees
// come before its subgroups.
TEST_F(OrgChartTest, FindEmployeeReturnsTheFirstOfTheDepthFirstWalk) {
    group("00", "Root", 0);
    group("0001", "A", 2);
    group("000101", "A1", 1);
    group("0002", "B", 1);
    member("dup", "0001", 1);
    member("dup", "0002", 1);
    member("solo", "000101", 1);
    ASSERT_TRUE(chart_.LoadChart(context(), "Root"));
    auto access = chart_.lock();
    CEmployee* dup = access.FindEmployee("dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->GroupID, "0002");  // B (position 1) comes before A (position 2)
    CEmployee* inA = access.FindEmployeeInGroup("dup", "0001");
    ASSERT_NE(inA, nullptr);
    EXPECT_EQ(inA->GroupID, "0001");
    // FindEmployeeInGroup searches the named group and every group below it, so solo in 000101 is
    // found from 0001 but not from 0002.
    EXPECT_NE(access.FindEmployeeInGroup("solo", "0001"), nullptr);  // the whole subtree
    EXPECT_EQ(access.FindEmployeeInGroup("solo", "0002"), nullptr);
    EXPECT_EQ(access.FindEmployee("nobody"), nullptr);

    std::string walk;
    access.root()->ForEachEmployee(
        [&](const CEmployee& e) { walk += e.UserID + "@" + e.GroupID + " "; });
    EXPECT_EQ(walk, "dup@0002 dup@0001 solo@000101 ");
}

// The online line carries the address, the away flag with its message, and the firewall and proxy
// fields. The offline line goes straight from the 0 to e-mail and phone.
TEST_F(OrgChartTest, PresenceLinesOfOfflineAndOnlineEmployees) {
    group("00", "Root", 0);
    member("on", "00", 1, "10.1.1.1", 1);
    member("off", "00", 2, "10.9.9.9", 0);
    ASSERT_TRUE(chart_.LoadChart(context(), "Root"));
    {
        auto access = chart_.lock();
        // The access object ends with this block so that MakePresenceText below can take its own
        // lock.
        access.FindEmployee("on")->SetAwayState(true, "lunch");
    }
    EXPECT_EQ(chart_.lock().MakePresenceText(),
              "1|00|2|on|1|10.1.1.1|1|lunch|0||on@x|010-on|2|off|0|off@x|010-off|3|");
}

// The wire texts come from entries cached per employee: after every kind of change they must
// still be exactly the converted text of the chart as it is now.
TEST_F(OrgChartTest, WireTextsFollowEveryChangeOfTheChart) {
    group("00", "영업본부", 0);
    group("0001", "동부", 1);
    group("000101", "동부1팀", 1);
    group("0002", "서부", 2);
    member("on", "00", 1, "10.1.1.1", 1);
    member("off", "0001", 2, "", 0);
    member("west", "0002", 3, "", 0);
    ASSERT_TRUE(chart_.LoadChart(context(), "영업본부"));
    // Compares the cached wire pieces, joined, with a fresh conversion of the current texts.
    auto sameAsConverted = [&] {
        auto access = chart_.lock();
        EXPECT_EQ(access.ChartWire().joined(), orvane::CodePage::toWire(access.MakeChartText()));
        EXPECT_EQ(access.PresenceWire().joined(),
                  orvane::CodePage::toWire(access.MakePresenceText()));
    };
    sameAsConverted();
    // Each step below changes a different set of employee fields, and the version change at the
    // end touches the chart header.
    chart_.lock().FindEmployee("on")->SetAwayState(true, "점심 식사");
    sameAsConverted();
    chart_.lock().FindEmployee("off")->SetOnlineState(true, "10.2.2.2", true, "proxy:80");
    sameAsConverted();
    chart_.lock().FindEmployee("on")->SetUserInfo("김영희", true, "kim@x", "010");
    sameAsConverted();
    chart_.lock().FindEmployee("on")->SetOnlineState(false, {}, false, {});
    sameAsConverted();
    chart_.SetVersion("7");
    sameAsConverted();
    // The new version 7 must show up in the cached chart wire, not only in a freshly made text.
    EXPECT_NE(chart_.lock().ChartWire().joined().find("7|"), std::string::npos);
}

// A login shares the pieces of the groups that did not change since the last one; a change
// rebuilds the piece of its own group only.
TEST_F(OrgChartTest, WirePiecesOfUnchangedGroupsAreShared) {
    group("00", "본사", 0);
    group("0001", "동부", 1);
    group("0002", "서부", 2);
    member("east", "0001", 1, "", 0);
    member("west", "0002", 2, "", 0);
    ASSERT_TRUE(chart_.LoadChart(context(), "본사"));
    auto pieces = [&] { return chart_.lock().ChartWire().pieces; };
    std::vector<orvane::data::SharedWire> before = pieces();
    // The four pieces are root, east, west and the root's close. A second read without changes
    // yields equal pieces.
    ASSERT_EQ(before.size(), 4u);  // root, east, west, the root's close
    EXPECT_EQ(pieces(), before);
    // The change lands in west's group, piece 2, so only that piece is rebuilt, with the new
    // address inside. The root and east pieces stay equal.
    chart_.lock().FindEmployee("west")->SetOnlineState(true, "10.0.0.2", false, {});
    std::vector<orvane::data::SharedWire> after = pieces();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_NE(after[2], before[2]);
    EXPECT_NE(after[2]->find("10.0.0.2"), std::string::npos);
}

// Going offline clears the address, the firewall flag, the proxy and the away state, even though
// new values are passed in the same call.
TEST_F(OrgChartTest, EmployeeStateChanges) {
    CEmployee e;
    e.SetOnlineState(true, "10.0.0.7", true, "proxy:80");
    e.SetAwayState(true, "away");
    EXPECT_TRUE(e.bOnline);
    EXPECT_EQ(e.OffMsg, "away");
    // Turning away off drops the message whatever text is passed.
    e.SetAwayState(false, "ignored");
    EXPECT_FALSE(e.bSetOffMsg);
    EXPECT_EQ(e.OffMsg, "");
    e.SetAwayState(true, "away");
    e.SetOnlineState(false, "10.0.0.8", true, "p");
    EXPECT_FALSE(e.bOnline);
    EXPECT_EQ(e.IPAddr, "");
    EXPECT_FALSE(e.bUseFirewall);
    EXPECT_EQ(e.Proxy, "");
    EXPECT_FALSE(e.bSetOffMsg);
    EXPECT_EQ(e.OffMsg, "");
    e.SetUserInfo("Name", true, "a@b", "010");
    EXPECT_EQ(e.UserName + e.Email + e.Hp_Bp, "Namea@b010");
    EXPECT_TRUE(e.Sex);
}

// Without the Member table the load meets an engine error. LoadChart still returns true with the
// groups built, and the log records the error code and the description.
TEST_F(OrgChartTest, EngineErrorKeepsThePartBuiltAndCountsAsLoaded) {
    group("00", "Root", 0);
    group("0001", "A", 1);
    sql("DROP TABLE Member");
    EXPECT_TRUE(chart_.LoadChart(context(), "Root"));
    EXPECT_NE(chart_.lock().root(), nullptr);
    EXPECT_NE(logText().find("JET Database Engine Error:\n\n Error Code: 1\nDescription: " +
                             missingTableText("Member")),
              std::string::npos);
    // The fixture's foreign-row check needs the table back.
    db_.reset();
}

}  // namespace
