// The chart's rules without a window: how arriving records fill the tree, the codes and
// positions of new items, the input checks, add/modify/delete and every reordering, with the
// exact requests each one sends.
#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "manager/chart/ChartTree.h"
#include "manager/editor/ChartEditor.h"
#include "manager/editor/InputCheck.h"
#include "manager/editor/ManagerTexts.h"
#include "manager/reorder/ChartReorder.h"

namespace orvane::test {
namespace {

using namespace manager;
using hosting::GroupRecord;
using hosting::MemberRecord;
using Strings = std::vector<std::string>;

// Builds a department record in the brace order name, code, position. The fourth field is always
// 1.
GroupRecord group(const std::string& id, const std::string& name, int position) {
    return GroupRecord{name, id, position, 1};
}

// Every member made here has the password "pw". The sex value is narrowed to the record's 8-bit
// field. The expectations at 160 and 161 show that 1 draws IMAGE_FEMALE and the default 0 draws
// IMAGE_MALE.
MemberRecord member(const std::string& id, const std::string& name, const std::string& groupID,
                    int position, int sex = 0) {
    MemberRecord m;
    m.userID = id;
    m.userName = name;
    m.passwd = "pw";
    m.groupID = groupID;
    m.position = position;
    m.sex = static_cast<std::int8_t>(sex);
    return m;
}

// The children's texts of a node.
Strings texts(const ChartNode& node) {
    Strings out;
    for (const auto& c : node.children) {
        out.push_back(c->text());
    }
    return out;
}

// Each test starts from a tree reset to a root named "서버". The editor and the reorder are declared
// after the tree and the sink they take by reference, so they are initialised after them, because
// members initialise in declaration order.
class ChartRules : public ::testing::Test {
  protected:
    void SetUp() override { tree.reset("서버"); }
    // Looks a department up by its code. A miss is recorded as a failure with the code in its
    // message.
    ChartNode& dept(const std::string& id) {
        ChartNode* n = tree.findDepartment(id);
        EXPECT_NE(n, nullptr) << id;
        return *n;
    }
    ChartTree tree;
    RecordingSink sink;
    ChartEditor editor{tree, sink};
    ChartReorder reorder{tree, sink};
};

// Members of a department are expected before its sub-departments, each kind in position order. At
// the root the member 루트 (group "00") comes first, then 개발 at position 1, then 영업 at position 2. A
// member whose group "0009" is not in the tree is not added, and applyMember returns null for it.
TEST_F(ChartRules, ALoadPutsMembersBeforeDepartmentsEachInPositionOrder) {
    tree.applyGroup(group("0001", "영업", 2));
    tree.applyGroup(group("0002", "개발", 1));  // positions order the root's departments
    tree.applyGroup(group("000100", "국내", 0));
    EXPECT_EQ(tree.applyMember(member("x", "엑스", "0009", 0)), nullptr);  // dropped
    tree.applyMember(member("a", "가", "0001", 1));
    tree.applyMember(member("b", "나", "0001", 2, 1));
    tree.applyMember(member("r", "루트", "00", 0));
    EXPECT_EQ(texts(*tree.root()), (Strings{"루트(r)", "개발", "영업"}));
    EXPECT_EQ(texts(dept("0001")), (Strings{"가(a)", "나(b)", "국내"}));
    // The second member of 0001 was given sex 1, the first the default 0.
    EXPECT_EQ(dept("0001").child(1)->image(false), IMAGE_FEMALE);
    EXPECT_EQ(dept("0001").child(0)->image(false), IMAGE_MALE);
    EXPECT_EQ(tree.root()->image(true), IMAGE_ROOT_SELECTED);
    // A department arriving again updates in place.
    tree.applyGroup(group("0001", "해외영업", 2));
    EXPECT_EQ(dept("0001").text(), "해외영업");
    EXPECT_EQ(tree.findDepartment("00010000"), nullptr);
}

// A new code is the parent's code plus two digits. On an empty root that gives "0000".
TEST_F(ChartRules, NewDepartmentCodesCountFromTheHighestLastDigits) {
    EXPECT_EQ(ChartTree::nextGroupID(*tree.root()), "0000");
    ASSERT_TRUE(editor.addDepartment(tree.root(), "가").done());
    ASSERT_TRUE(editor.addDepartment(tree.root(), "나").done());
    EXPECT_EQ(dept("0001").group.groupName, "나");
    EXPECT_EQ(dept("0001").group.position, 1);

    // Under 0002 the last digits in use are 00, 01 and 05. The expected next code, 000206, is the
    // highest plus one, not the free 02.
    tree.applyGroup(group("0002", "다", 5));
    tree.applyGroup(group("000200", "a", 0));
    tree.applyGroup(group("000201", "b", 1));
    tree.applyGroup(group("000205", "c", 2));
    EXPECT_EQ(ChartTree::nextGroupID(dept("0002")), "000206");
    // Summaries read command, code, position, so the two adds took positions 0 and 1 in order.
    EXPECT_EQ(sink.summaries(), (Strings{"GROUP_ADD 0000 0", "GROUP_ADD 0001 1"}));
    EXPECT_EQ(sink.sent[0].group().kind, 1);
}

// Refusals: a member or null as the parent gives k152. A sibling department with the same name
// gives k116. A user ID already used anywhere gives k117, here kim of 0001 while adding at the
// root. None of them sends anything.
TEST_F(ChartRules, AddRefusalsNameTheirNotice) {
    tree.applyGroup(group("0001", "영업", 0));
    tree.applyMember(member("kim", "김", "0001", 0));
    ChartNode* kim = tree.findMember("kim");
    EXPECT_STREQ(editor.addDepartment(kim, "x").refusal, texts::k152SelectParent);
    EXPECT_STREQ(editor.addDepartment(nullptr, "x").refusal, texts::k152SelectParent);
    EXPECT_STREQ(editor.addDepartment(tree.root(), "영업").refusal, texts::k116SameDepartment);
    // MemberInput fields in order: name, user ID, password, password check, e-mail, mobile, then
    // the female flag and the flag read back at 215 as writePublicMsg.
    MemberInput again{"김둘", "kim", "pw", "pw", "k@x", "", false, false};
    EXPECT_STREQ(editor.addMember(tree.root(), again).refusal, texts::k117SameId);
    // The two-digit numbers run out at 99.
    tree.applyGroup(group("0099", "끝", 1));
    // With 0099 at the root the next number would need three digits, so the add is refused with
    // k144.
    EXPECT_STREQ(editor.addDepartment(tree.root(), "새").refusal, texts::k144TooMany);
    EXPECT_TRUE(sink.sent.empty());
}

// The new member is placed after the last member, before the sub-department 국내. Its position is
// the last member's position plus one, 7 + 1 = 8, not the member count.
TEST_F(ChartRules, AnAddedMemberGoesAfterTheLastMemberWithTheNextPosition) {
    tree.applyGroup(group("0001", "영업", 0));
    tree.applyGroup(group("000100", "국내", 0));
    tree.applyMember(member("a", "가", "0001", 4));
    tree.applyMember(member("b", "나", "0001", 7));
    MemberInput in{"정하늘", "jung", "pw12", "pw12", "j@x.kr", "010", true, true};
    EditResult r = editor.addMember(&dept("0001"), in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(texts(dept("0001")), (Strings{"가(a)", "나(b)", "정하늘(jung)", "국내"}));
    ASSERT_EQ(sink.sent.size(), 1u);
    MemberRecord sent = sink.sent[0].member();
    EXPECT_EQ(sink.sent[0].command, hosting::MEMBER_ADD);
    EXPECT_EQ(sent.position, 8);
    EXPECT_EQ(sent.groupID, "0001");
    EXPECT_EQ(sent.sex, 1);
    EXPECT_EQ(sent.writePublicMsg, 1);
    EXPECT_EQ(sent.passwd, "pw12");
    EXPECT_EQ(sent.hpBp, "010");
}

// The root cannot be removed, and nothing is sent for it. Removing 0001 sends a pre-order walk:
// the department, its members in order, then each sub-department followed by its own members. The
// root is left with no children.
TEST_F(ChartRules, DeletingADepartmentSendsItsSubtreeInPreOrder) {
    tree.applyGroup(group("0001", "영업", 0));
    tree.applyGroup(group("000100", "국내", 0));
    tree.applyMember(member("a", "가", "0001", 0));
    tree.applyMember(member("b", "나", "0001", 1));
    tree.applyMember(member("c", "다", "000100", 0));
    EXPECT_FALSE(editor.remove(*tree.root()));
    ASSERT_TRUE(editor.remove(dept("0001")));
    EXPECT_EQ(sink.summaries(),
              (Strings{"GROUP_DELETE 0001 0", "MEMBER_DELETE a@0001 0", "MEMBER_DELETE b@0001 1",
                       "GROUP_DELETE 000100 0", "MEMBER_DELETE c@000100 0"}));
    EXPECT_EQ(tree.root()->childCount(), 0);
}

// Modifying with the female flag off turns a female picture into a male one and rebuilds the text
// "name(id)". The summaries keep the stored positions, 2 and 3.
TEST_F(ChartRules, ModifyChangesRecordTextAndPicture) {
    tree.applyGroup(group("0001", "영업", 3));
    tree.applyMember(member("a", "가", "0001", 2, 1));
    ChartNode& a = *tree.findMember("a");
    EXPECT_EQ(a.image(false), IMAGE_FEMALE);
    editor.modifyMember(a, {"가나", "a", "new1", "new1", "", "011", false, true});
    EXPECT_EQ(a.text(), "가나(a)");
    EXPECT_EQ(a.image(false), IMAGE_MALE);
    editor.modifyDepartment(dept("0001"), "마케팅");
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE a@0001 2", "GROUP_UPDATE 0001 3"}));
    EXPECT_EQ(sink.sent[0].member().passwd, "new1");
    EXPECT_EQ(sink.sent[1].group().groupName, "마케팅");
}

// One row of the table: a null message means the input must pass, and cleared is the field that
// refusal empties.
struct CheckCase {
    const char* what;
    MemberInput input;
    bool department;
    const char* message;  // null: valid
    InputField cleared;
};

// Each case differs from the valid input in one field. The rows follow the order the checks run:
// name, ID, password match, password, e-mail. With the department flag set, only the name is
// checked, so an empty ID passes. A password mismatch empties no field.
TEST(InputCheck, AddChecksRunInOrderAndNameTheFieldTheyEmpty) {
    const MemberInput ok{"김", "kim1", "pw", "pw", "k@x", "", false, false};
    // Copies the valid input and applies one change to the copy.
    auto with = [&](auto change) {
        MemberInput in = ok;
        change(in);
        return in;
    };
    const CheckCase cases[] = {
        {"valid", ok, false, nullptr, InputField::None},
        {"empty name", with([](MemberInput& i) { i.name = ""; }), false, texts::k109Name,
         InputField::Name},
        {"name of 21 bytes", with([](MemberInput& i) { i.name = "가나다라마바사아자차x"; }), false,
         texts::k109Name, InputField::Name},
        {"department needs only a name", with([](MemberInput& i) { i.userID = ""; }), true, nullptr,
         InputField::None},
        {"digits-only ID", with([](MemberInput& i) { i.userID = "1234"; }), false, texts::k110Id,
         InputField::UserID},
        {"ID of 9", with([](MemberInput& i) { i.userID = "abcdefghi"; }), false, texts::k110Id,
         InputField::UserID},
        {"underscore", with([](MemberInput& i) { i.userID = "kim_1"; }), false,
         texts::k197IdLetters, InputField::UserID},
        {"mismatch", with([](MemberInput& i) { i.passwordCheck = "px"; }), false,
         texts::k111PasswordMismatch, InputField::None},
        {"empty password", with([](MemberInput& i) { i.password = i.passwordCheck = ""; }), false,
         texts::k112Password, InputField::Password},
        {"password of 9", with([](MemberInput& i) { i.password = i.passwordCheck = "123456789"; }),
         false, texts::k112Password, InputField::Password},
        {"empty e-mail", with([](MemberInput& i) { i.email = ""; }), false, texts::k113Email,
         InputField::Email},
        {"e-mail without @", with([](MemberInput& i) { i.email = "kim.example.com"; }), false,
         texts::k113Email, InputField::Email},
    };
    // ASSERT_TRUE stops the test at the first case that wrongly passes, before r is dereferenced.
    for (const CheckCase& c : cases) {
        std::optional<Refusal> r = checkAdd(c.input, c.department);
        if (c.message == nullptr) {
            EXPECT_FALSE(r) << c.what;
            continue;
        }
        ASSERT_TRUE(r) << c.what;
        EXPECT_STREQ(r->message, c.message) << c.what;
        EXPECT_EQ(r->clear, c.cleared) << c.what;
    }
}

// Modify accepts an empty e-mail. It refuses an empty password but empties no field. A department
// name of 100 bytes passes and one of 101 is refused.
TEST(InputCheck, ModifyAcceptsAnEmptyEmailAndEmptiesNothing) {
    MemberInput in{"김", "kim", "pw", "pw", "", "", false, false};
    EXPECT_FALSE(checkModifyMember(in));
    in.passwordCheck = "px";
    EXPECT_STREQ(checkModifyMember(in)->message, texts::k111PasswordMismatch);
    in.passwordCheck = in.password = "";
    EXPECT_EQ(checkModifyMember(in)->clear, InputField::None);
    EXPECT_STREQ(checkModifyDepartment("")->message, texts::k134DepartmentName);
    EXPECT_FALSE(checkModifyDepartment(std::string(100, 'a')));
    EXPECT_TRUE(checkModifyDepartment(std::string(101, 'a')));
}

// The 41-character e-mail is over kAddLimits' limit of 40 for that field. Department mode checks
// the name alone, so the same input passes.
TEST(InputCheck, TransferLimitsNameTheFirstFieldTooLong) {
    MemberInput in{"김", "kim", "pw", "pw", std::string(41, 'e'), "", false, false};
    std::optional<LimitExceeded> over = checkLimits(in, kAddLimits, false);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->field, InputField::Email);
    EXPECT_EQ(over->limit, 40);
    EXPECT_FALSE(checkLimits(in, kAddLimits, true));  // department mode: the name alone
}

// Members come first, then departments, each kind sorted by its stored bytes. Each kind is
// renumbered from 0, with one update per item in its new order. Descending reverses the order
// within each kind and still keeps the members first.
TEST_F(ChartRules, SortAscendingPutsMembersFirstInStoredByteOrderAndRenumbers) {
    tree.applyGroup(group("0001", "본부", 0));
    tree.applyGroup(group("000100", "영업", 0));
    tree.applyGroup(group("000101", "개발", 1));
    tree.applyMember(member("b2", "박", "0001", 0));
    tree.applyMember(member("k1", "김", "0001", 1));
    reorder.sortByName(dept("0001"), true);
    EXPECT_EQ(texts(dept("0001")), (Strings{"김(k1)", "박(b2)", "개발", "영업"}));
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE k1@0001 0", "MEMBER_UPDATE b2@0001 1",
                                         "GROUP_UPDATE 000101 0", "GROUP_UPDATE 000100 1"}));
    sink.sent.clear();
    reorder.sortByName(dept("0001"), false);
    EXPECT_EQ(texts(dept("0001")), (Strings{"박(b2)", "김(k1)", "영업", "개발"}));
}

// A first member has nothing above it. A last member is followed by a department, which is of
// another kind. Both moves return null and send nothing. A successful step swaps the two stored
// positions, 4 and 5, and sends both members.
TEST_F(ChartRules, OneStepMovesSwapPositionsWithTheNeighbourOfTheSameKind) {
    tree.applyGroup(group("0001", "본부", 0));
    tree.applyGroup(group("000100", "영업", 0));
    tree.applyMember(member("a", "가", "0001", 4));
    tree.applyMember(member("b", "나", "0001", 5));
    EXPECT_EQ(reorder.stepUp(*tree.findMember("a")), nullptr);
    EXPECT_EQ(reorder.stepDown(*tree.findMember("b")), nullptr);  // a department follows
    EXPECT_TRUE(sink.sent.empty());

    ChartNode* selected = reorder.stepUp(*tree.findMember("b"));
    ASSERT_NE(selected, nullptr);
    // After the step up the returned node is a, and after the step down at 353 it is b.
    EXPECT_EQ(selected->member.userID, "a");
    EXPECT_EQ(texts(dept("0001")), (Strings{"나(b)", "가(a)", "영업"}));
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE b@0001 4", "MEMBER_UPDATE a@0001 5"}));

    sink.sent.clear();
    selected = reorder.stepDown(*tree.findMember("b"));
    EXPECT_EQ(selected->member.userID, "b");
    EXPECT_EQ(texts(dept("0001")), (Strings{"가(a)", "나(b)", "영업"}));
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE b@0001 5", "MEMBER_UPDATE a@0001 4"}));
}

// A move to the top sends position -1 for the moved item alone. A move back to the bottom sends
// the last member's position plus one, 0 + 1 = 1. The department 000101 moves only among
// departments, so the members stay ahead of it.
TEST_F(ChartRules, MovesToTopAndBottomStayWithinTheirKind) {
    tree.applyGroup(group("0001", "본부", 0));
    tree.applyGroup(group("000100", "영업", 0));
    tree.applyGroup(group("000101", "개발", 1));
    tree.applyMember(member("a", "가", "0001", 0));
    tree.applyMember(member("b", "나", "0001", 1));
    reorder.moveToTop(*tree.findMember("b"));
    EXPECT_EQ(texts(dept("0001")), (Strings{"나(b)", "가(a)", "영업", "개발"}));
    reorder.moveToBottom(*tree.findMember("b"));
    EXPECT_EQ(texts(dept("0001")), (Strings{"가(a)", "나(b)", "영업", "개발"}));
    reorder.moveToTop(dept("000101"));
    EXPECT_EQ(texts(dept("0001")), (Strings{"가(a)", "나(b)", "개발", "영업"}));
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE b@0001 -1", "MEMBER_UPDATE b@0001 1",
                                         "GROUP_UPDATE 000101 -1"}));
}

// Each position is the root's child count at that moment. So 000100 and both departments below it
// get 3, and that 3 appears in the first CHANGEID.
TEST_F(ChartRules, ADroppedDepartmentIsRecodedWithItsSubtreeDepthFirst) {
    for (const auto& [id, name] :
         std::vector<std::pair<std::string, std::string>>{{"0000", "가"},
                                                          {"0001", "나"},
                                                          {"0003", "다"},
                                                          {"000100", "이동"},
                                                          {"00010000", "하나"},
                                                          {"00010001", "둘"}}) {
        tree.applyGroup(group(id, name, static_cast<int>(tree.root()->childCount())));
    }
    tree.applyMember(member("m", "엠", "000100", 3));
    tree.applyMember(member("n", "엔", "00010001", 0));
    // The summaries show the new codes, the subtree walked depth first, and each member re-sent
    // with its department's new code. The positions are renumbered: m goes from 3 to 0, and the
    // sub-departments get 0 and 1.
    DropOutcome out = reorder.drop(dept("000100"), tree.root());
    ASSERT_EQ(out.kind, DropOutcome::Kind::Moved);
    EXPECT_EQ(out.node->group.groupID, "0005");
    EXPECT_EQ(out.node->group.groupName, "이동");  // the name comes back after the request
    EXPECT_EQ(sink.summaries(),
              (Strings{"GROUP_CHANGEID 000100>0005 3", "MEMBER_UPDATE m@0005 0",
                       "GROUP_CHANGEID 00010000>000502 0", "GROUP_CHANGEID 00010001>000504 1",
                       "MEMBER_UPDATE n@000504 0"}));
    EXPECT_EQ(tree.findDepartment("000504")->text(), "둘");
}

// Ignored drops: no target, onto itself, onto its own parent, a department onto one below it, onto
// a member. A target that already holds a department of the same name gives SameText with that
// name. None of these sends anything.
TEST_F(ChartRules, DropsThatMoveNothingAndTheTwoRefusals) {
    tree.applyGroup(group("0001", "본부", 0));
    tree.applyGroup(group("000100", "영업", 0));
    tree.applyGroup(group("0002", "지원", 1));
    tree.applyGroup(group("000200", "영업", 0));
    tree.applyMember(member("a", "가", "0002", 0));
    ChartNode& sales = dept("000100");
    EXPECT_EQ(reorder.drop(sales, nullptr).kind, DropOutcome::Kind::Ignored);
    EXPECT_EQ(reorder.drop(sales, &sales).kind, DropOutcome::Kind::Ignored);
    EXPECT_EQ(reorder.drop(sales, &dept("0001")).kind, DropOutcome::Kind::Ignored);
    EXPECT_EQ(reorder.drop(dept("0001"), &sales).kind, DropOutcome::Kind::Ignored);
    EXPECT_EQ(reorder.drop(sales, tree.findMember("a")).kind, DropOutcome::Kind::Ignored);
    DropOutcome same = reorder.drop(sales, &dept("0002"));
    EXPECT_EQ(same.kind, DropOutcome::Kind::SameText);
    EXPECT_EQ(same.text, "영업");
    EXPECT_TRUE(sink.sent.empty());

    // 99 children take one more; 100 take none.
    for (int i = 0; i < 98; ++i) {
        // Positions start at 1, after member a at 0.
        tree.applyMember(member("u" + std::to_string(i), "유", "0002", i + 1));
    }
    // 000200, member a and 98 more make 100 children.
    ASSERT_EQ(dept("0002").childCount(), 100);
    // Moving one member out leaves 99, and 99 can take one back.
    EXPECT_EQ(reorder.drop(*tree.findMember("u0"), &dept("0001")).kind, DropOutcome::Kind::Moved);
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE u0@0001 0"}));
    ASSERT_EQ(dept("0002").childCount(), 99);
    EXPECT_EQ(reorder.drop(*tree.findMember("u0"), &dept("0002")).kind, DropOutcome::Kind::Moved);
    EXPECT_EQ(reorder.drop(*tree.findMember("u1"), &dept("0001")).kind, DropOutcome::Kind::Moved);
    EXPECT_EQ(reorder.drop(*tree.findMember("u1"), &dept("0002")).kind, DropOutcome::Kind::Moved);
    ASSERT_EQ(dept("0002").childCount(), 100);
    // At 100 children the same-name outcome is still reported for sales.
    EXPECT_EQ(reorder.drop(sales, &dept("0002")).kind, DropOutcome::Kind::SameText);
    tree.applyGroup(group("0003", "기타", 2));
    // Only a drop whose name is free reaches the count and is refused with TooMany.
    EXPECT_EQ(reorder.drop(dept("0003"), &dept("0002")).kind, DropOutcome::Kind::TooMany);
}

// A drop whose re-coding would need a third digit anywhere (the moved department's own code or
// one below it) is refused as a full department is: such a code is not found on the next load.
struct RecodeCase {
    // Each case is built in a fresh tree, with positions given in display order.
    const char* what;
    std::vector<std::pair<std::string, std::string>> groups;  // code, name; in display order
    std::string dragged;
    std::string target;
    std::string newCode;  // empty: refused with 144, nothing sent
};

// A member m is placed in the dragged department, so that after a move its group ID shows the
// recode reached members. Every code must be accepted by applyGroup before the drop is tried.
TEST(ChartDrop, ARecodeNeedingAThirdDigitIsRefused) {
    const RecodeCase cases[] = {
        {"the target's next number would be 100",
         {{"0000", "가"}, {"000000", "이동"}, {"0099", "나"}},
         "000000",
         "00",
         ""},
        {"the target's next number is 99",
         {{"0000", "가"}, {"000000", "이동"}, {"0097", "나"}},
         "000000",
         "00",
         "0099"},
        {"a sub-department of the moved one would get 100",
         {{"0000", "가"},
          {"0001", "나"},
          {"000100", "이동"},
          {"00010098", "하나"},
          {"00010099", "둘"}},
         "000100",
         "0000",
         ""},
        {"a department deeper down would get 100",
         {{"0000", "가"},
          {"0001", "나"},
          {"000100", "이동"},
          {"00010000", "하나"},
          {"0001000099", "둘"},
          {"0001000098", "셋"}},
         "000100",
         "0000",
         ""},
    };
    for (const RecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChartTree tree;
        tree.reset("서버");
        RecordingSink sink;
        ChartReorder reorder(tree, sink);
        int position = 0;
        for (const auto& [id, name] : c.groups) {
            ASSERT_NE(tree.applyGroup(group(id, name, position++)), nullptr) << id;
        }
        tree.applyMember(member("m", "엠", c.dragged, 0));
        ChartNode* dragged = tree.findDepartment(c.dragged);
        DropOutcome out = reorder.drop(*dragged, tree.findDepartment(c.target));
        if (c.newCode.empty()) {
            EXPECT_EQ(out.kind, DropOutcome::Kind::TooMany);
            EXPECT_TRUE(sink.sent.empty());
            // The same node is still found under its old code, so a refused drop changed nothing
            // in the tree.
            EXPECT_EQ(tree.findDepartment(c.dragged), dragged);  // nothing moved
        } else {
            ASSERT_EQ(out.kind, DropOutcome::Kind::Moved);
            EXPECT_EQ(out.node->group.groupID, c.newCode);
            EXPECT_EQ(tree.findMember("m")->member.groupID, c.newCode);
        }
    }
}

// With drop-first set, the dropped member goes ahead of the existing members at position 0. Only
// the dropped member is sent; a keeps its stored position.
TEST_F(ChartRules, AMemberDroppedFirstWhenSortIsSet) {
    tree.applyGroup(group("0001", "본부", 0));
    tree.applyGroup(group("000100", "영업", 0));
    tree.applyMember(member("a", "가", "0001", 0));
    tree.applyMember(member("z", "하", "00", 0));
    reorder.setDropFirst(true);
    reorder.drop(*tree.findMember("z"), &dept("0001"));
    EXPECT_EQ(texts(dept("0001")), (Strings{"하(z)", "가(a)", "영업"}));
    EXPECT_EQ(sink.summaries(), (Strings{"MEMBER_UPDATE z@0001 0"}));
}

}  // namespace
}  // namespace orvane::test
