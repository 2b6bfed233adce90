// The SMTP dialogue against a scripted peer: the cases a real server will not produce.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Base64.h"
#include "FixedClock.h"
#include "Mail.h"
#include "ScriptedSmtpPeer.h"
#include "SmtpSession.h"
#include "TempFolder.h"

namespace ketmail {
namespace {

using namespace std::chrono_literals;
using test::PeerLink;
using test::ScriptedSmtpPeer;

// True when any line starts with the prefix; "MAIL FROM" matches "MAIL FROM: <…>".
bool contains(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::ranges::any_of(lines, [&](const std::string& l) { return l.starts_with(prefix); });
}

// Counts lines that start with the prefix, for commands a test expects to repeat, such as two AUTH
// LOGIN lines.
std::size_t count(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::ranges::count_if(lines, [&](const std::string& l) { return l.starts_with(prefix); }));
}

// Greeting and EHLO with the given capability lines after the first.
void greet(PeerLink& link, std::string_view capabilities = "250 ok\r\n") {
    link.send("220 scripted ESMTP\r\n");
    // Reads and discards the client's EHLO; with the default capabilities the reply is two lines,
    // "250-scripted" then "250 ok".
    link.line();
    link.send("250-scripted\r\n" + std::string(capabilities));
}

// Answers AUTH LOGIN with the two challenges, then with the given final reply.
void authenticate(PeerLink& link, const char* finalReply) {
    link.line();  // AUTH LOGIN
    link.send("334 " + Base64::encode("Username:") + "\r\n");
    // Reads the client's base64 user name; the next read takes the password.
    link.line();
    link.send("334 " + Base64::encode("Password:") + "\r\n");
    link.line();
    link.send(finalReply);
}

class SmtpDialogueTest : public ::testing::Test {
  protected:
    // Each Mail gets a fixed clock, so its Date header is predictable, and the scripted peer's
    // port; only the silent-peer test shortens the reply timeout.
    std::unique_ptr<Mail> makeMail(std::chrono::milliseconds timeout = 10s) {
        MailOptions options;
        options.clock = std::make_unique<test::FixedClock>();
        options.replyTimeout = timeout;
        options.port = peer_.port();
        auto mail = std::make_unique<Mail>(std::move(options));
        mail->Subject("Hi");
        mail->From("Kim", "kim@example.com");
        mail->To("Lee", "lee@example.com");
        mail->Body("hello");
        return mail;
    }

    orvane::test::TempFolder config_;
    // Points the configuration home at an empty temporary folder for the length of each test.
    orvane::test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().string()};
    ScriptedSmtpPeer peer_;
};

// The peer answers EHLO with 502; the client must retry with HELO and, having no capability list,
// send no AUTH even though credentials are given.
TEST_F(SmtpDialogueTest, RefusedEhloFallsBackToHeloWithoutAuth) {
    peer_.serve([](PeerLink& link) {
        link.send("220 old server\r\n");
        link.line();
        link.send("502 command not implemented\r\n");
        link.line();
        link.send("250 hello\r\n");
        ScriptedSmtpPeer::acceptMessage(link);
    });
    EXPECT_EQ(makeMail()->Send("127.0.0.1", "user", "secret"), S_OK);
    auto lines = peer_.finish();
    // Expected order: 0 EHLO, 1 HELO, 2 MAIL FROM.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("EHLO "));
    EXPECT_TRUE(lines[1].starts_with("HELO "));
    EXPECT_EQ(lines[2], "MAIL FROM: <kim@example.com>");
    EXPECT_FALSE(contains(lines, "AUTH"));
}

// Relays word their challenges in many ways; the answers go by position whatever the words.
TEST_F(SmtpDialogueTest, ChallengesAreAnsweredByPosition) {
    // The fourth pair uses explicit lengths, 10 and 9, so each string keeps a trailing NUL byte
    // that the challenge then carries.
    const std::vector<std::pair<std::string, std::string>> wordings = {
        {"Username:", "Password:"},
        {"username:", "PASSWORD:"},
        {"Username", "Password"},
        {std::string("User Name\0", 10), std::string("Password\0", 9)},
        {"Who are you?", "And the secret?"},
    };
    for (const auto& [first, second] : wordings) {
        // The lambda refers to the loop's pair by reference; finish joins the thread before the
        // next iteration moves on.
        peer_.serve([&first, &second](PeerLink& link) {
            greet(link, "250 AUTH LOGIN\r\n");
            link.line();
            link.send("334 " + Base64::encode(first) + "\r\n");
            link.line();
            link.send("334 " + Base64::encode(second) + "\r\n");
            link.line();
            link.send("235 welcome\r\n");
            ScriptedSmtpPeer::acceptMessage(link);
        });
        EXPECT_EQ(makeMail()->Send("127.0.0.1", "kim", "s3cret"), S_OK) << first;
        auto lines = peer_.finish();
        // Expected order: 0 EHLO, 1 AUTH LOGIN, 2 user name, 3 password, 4 MAIL FROM.
        ASSERT_GE(lines.size(), 5u) << first;
        EXPECT_EQ(lines[1], "AUTH LOGIN");
        EXPECT_EQ(lines[2], Base64::encode("kim")) << first;
        EXPECT_EQ(lines[3], Base64::encode("s3cret")) << first;
        EXPECT_EQ(lines[4], "MAIL FROM: <kim@example.com>") << first;
    }
}

// A third 334 after user name and password gets "*" from the client; the peer's 501 ends AUTH and
// the send goes on without it, so the transcript is EHLO, AUTH LOGIN, user, password, "*", MAIL
// FROM.
TEST_F(SmtpDialogueTest, ThirdChallengeCancelsAuthAndGoesOn) {
    peer_.serve([](PeerLink& link) {
        greet(link, "250 AUTH LOGIN\r\n");
        link.line();
        // The first two reads take the user name and password, the third takes the client's cancel
        // line.
        for (int i = 0; i < 3; ++i) {
            link.send("334 " + Base64::encode("Again?") + "\r\n");
            link.line();
        }
        link.send("501 cancelled\r\n");
        ScriptedSmtpPeer::acceptMessage(link);
    });
    EXPECT_EQ(makeMail()->Send("127.0.0.1", "kim", "pw"), S_OK);
    auto lines = peer_.finish();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[2], Base64::encode("kim"));
    EXPECT_EQ(lines[3], Base64::encode("pw"));
    EXPECT_EQ(lines[4], "*");
    EXPECT_EQ(lines[5], "MAIL FROM: <kim@example.com>");
}

// AUTH LOGIN is advertised, but an empty user name means the client never tries it.
TEST_F(SmtpDialogueTest, EmptyUserNameSkipsAuth) {
    peer_.serve([](PeerLink& link) {
        greet(link, "250 AUTH LOGIN\r\n");
        ScriptedSmtpPeer::acceptMessage(link);
    });
    EXPECT_EQ(makeMail()->Send("127.0.0.1", "", ""), S_OK);
    auto lines = peer_.finish();
    EXPECT_FALSE(contains(lines, "AUTH"));
    EXPECT_TRUE(contains(lines, "QUIT"));
}

TEST_F(SmtpDialogueTest, RecipientReplies) {
    // A 550 to RCPT fails the send with no DATA but still a QUIT; a 251 counts as accepted.
    const std::pair<const char*, HRESULT> cases[] = {
        {"550 no such user\r\n", S_FALSE},
        {"251 user not local; will forward\r\n", S_OK},
    };
    for (const auto& [reply, expected] : cases) {
        // The reply is copied into a std::string owned by the lambda, which runs on the peer's
        // thread.
        peer_.serve([reply = std::string(reply)](PeerLink& link) {
            greet(link);
            // Reads MAIL FROM; the next read takes RCPT TO.
            link.line();
            link.send("250 sender ok\r\n");
            link.line();
            link.send(reply);
            ScriptedSmtpPeer::acceptMessage(link);
        });
        auto mail = makeMail();
        EXPECT_EQ(mail->Send("127.0.0.1", "", ""), expected) << reply;
        auto lines = peer_.finish();
        EXPECT_TRUE(contains(lines, "QUIT")) << reply;
        EXPECT_EQ(contains(lines, "DATA"), expected == S_OK) << reply;
        if (expected == S_FALSE) {
            // LastFailure holds the refusing reply without its CR LF.
            EXPECT_EQ(mail->LastFailure(), "550 no such user");
        }
    }
}

// The first AUTH fails with 535, yet the client still sends MAIL FROM; the 530 that follows sets
// off one more AUTH, after which MAIL FROM succeeds, giving two of each.
TEST_F(SmtpDialogueTest, MailFrom530RenewsAuthOnce) {
    peer_.serve([](PeerLink& link) {
        greet(link);
        authenticate(link, "535 bad credentials\r\n");
        // Reads the first MAIL FROM, sent after the failed login.
        link.line();
        link.send("530 authentication required\r\n");
        authenticate(link, "235 ok now\r\n");
        ScriptedSmtpPeer::acceptMessage(link);
    });
    EXPECT_EQ(makeMail()->Send("127.0.0.1", "kim", "pw"), S_OK);
    auto lines = peer_.finish();
    EXPECT_EQ(count(lines, "AUTH LOGIN"), 2u);
    EXPECT_EQ(count(lines, "MAIL FROM"), 2u);
}

// After the renewed login also fails, a second 530 ends the send: no RCPT is sent, but the session
// still closes with QUIT.
TEST_F(SmtpDialogueTest, SecondRefusalOfMailFromIsTheFailure) {
    peer_.serve([](PeerLink& link) {
        greet(link);
        authenticate(link, "535 bad credentials\r\n");
        link.line();
        link.send("530 authentication required\r\n");
        authenticate(link, "535 bad credentials\r\n");
        link.line();
        link.send("530 authentication required\r\n");
        ScriptedSmtpPeer::acceptMessage(link);
    });
    auto mail = makeMail();
    EXPECT_EQ(mail->Send("127.0.0.1", "kim", "wrong"), S_FALSE);
    EXPECT_EQ(mail->LastFailure(), "530 authentication required");
    auto lines = peer_.finish();
    EXPECT_EQ(count(lines, "AUTH LOGIN"), 2u);
    EXPECT_EQ(count(lines, "MAIL FROM"), 2u);
    EXPECT_FALSE(contains(lines, "RCPT"));
    EXPECT_TRUE(contains(lines, "QUIT"));
}

// The greeting arrives in two sends, and the client must wait for its CR LF before sending EHLO.
TEST_F(SmtpDialogueTest, GreetingInTwoPacketsIsReadWhole) {
    peer_.serve([](PeerLink& link) {
        link.send("220 split gre");
        // Only to make a second packet likely; the test holds either way.
        std::this_thread::sleep_for(50ms);
        link.send("eting\r\n");
        link.line();
        link.send("250 ok\r\n");
        ScriptedSmtpPeer::acceptMessage(link);
    });
    EXPECT_EQ(makeMail()->Send("127.0.0.1", "", ""), S_OK);
    EXPECT_TRUE(contains(peer_.finish(), "QUIT"));
}

TEST_F(SmtpDialogueTest, RefusedGreetingEndsBeforeEhlo) {
    // A 554 greeting ends the dialogue before any command, so the client sends nothing, not even
    // QUIT.
    peer_.serve([](PeerLink& link) { link.send("554 not accepting mail\r\n"); });
    auto mail = makeMail();
    EXPECT_EQ(mail->Send("127.0.0.1", "", ""), S_FALSE);
    EXPECT_EQ(mail->LastFailure(), "554 not accepting mail");
    EXPECT_TRUE(peer_.finish().empty());
}

// MAIL FROM is read but never answered; after 500 ms the client gives up with a reason and closes
// without QUIT, which drain would have recorded.
TEST_F(SmtpDialogueTest, SilentPeerTimesOutWithoutQuit) {
    peer_.serve([](PeerLink& link) {
        greet(link);
        link.line();  // MAIL FROM, never answered
    });
    auto mail = makeMail(500ms);
    EXPECT_EQ(mail->Send("127.0.0.1", "", ""), S_FALSE);
    EXPECT_FALSE(mail->LastFailure().empty());
    auto lines = peer_.finish();
    EXPECT_TRUE(contains(lines, "MAIL FROM"));
    EXPECT_FALSE(contains(lines, "QUIT"));
}

TEST_F(SmtpDialogueTest, SendTwiceKeepsHeadersButNotParts) {
    auto mail = makeMail();
    // The file does not exist, yet the first message still comes out multipart/mixed.
    mail->Attach("/no/such/file.txt");
    std::string first;
    peer_.serve([&](PeerLink& link) {
        greet(link);
        ScriptedSmtpPeer::acceptMessage(link, &first);
    });
    EXPECT_EQ(mail->Send("127.0.0.1", "", ""), S_OK);
    peer_.finish();

    // Nothing added again: refused before MAIL FROM, but still a polite QUIT.
    peer_.serve([](PeerLink& link) {
        greet(link);
        ScriptedSmtpPeer::acceptMessage(link);
    });
    // Nothing new since the last Send, so it is refused before MAIL FROM.
    EXPECT_EQ(mail->Send("127.0.0.1", "", ""), S_FALSE);
    auto lines = peer_.finish();
    EXPECT_FALSE(contains(lines, "MAIL FROM"));
    EXPECT_TRUE(contains(lines, "QUIT"));

    std::string third;
    mail->Body("again");
    peer_.serve([&](PeerLink& link) {
        greet(link);
        ScriptedSmtpPeer::acceptMessage(link, &third);
    });
    EXPECT_EQ(mail->Send("127.0.0.1", "", ""), S_OK);
    peer_.finish();
    // The same four header lines, the Date from the fixed clock among them, appear in both
    // delivered messages.
    for (const char* header :
         {"Subject: Hi\r\n", "From: \"Kim\" <kim@example.com>\r\n",
          "To: \"Lee\" <lee@example.com>\r\n", "Date: Mon, 5 Mar 2001 09:03:22 +0900\r\n"}) {
        EXPECT_NE(first.find(header), std::string::npos) << header;
        EXPECT_NE(third.find(header), std::string::npos) << header;
    }
    EXPECT_NE(first.find("multipart/mixed"), std::string::npos);  // the missing file counted
    EXPECT_EQ(third.find("multipart"), std::string::npos);
    // The new body follows straight after the blank line that ends the headers, as a single-part
    // message.
    EXPECT_NE(third.find("\r\n\r\nagain"), std::string::npos);
}

// Bad recipients are refused before any connection; connectionPending confirms no client reached
// the listener.
TEST_F(SmtpDialogueTest, BadArgumentsAreRefusedBeforeConnecting) {
    const std::pair<std::string, std::string> recipients[] = {
        {std::string(240, 'a') + "@b.kr", "longer than 244"},
        {"lee@example.com>\r\nRCPT TO: <everyone@example.com", "line break"},
    };
    for (const auto& [address, reason] : recipients) {
        auto mail = makeMail();
        mail->To("Lee", address);
        EXPECT_EQ(mail->Send("127.0.0.1", "", ""), S_FALSE);
        EXPECT_NE(mail->LastFailure().find(reason), std::string::npos) << mail->LastFailure();
        EXPECT_FALSE(peer_.connectionPending());
    }
    auto mail = makeMail();
    // A 193-character user name and a 260-character host are refused the same way, without
    // connecting.
    EXPECT_EQ(mail->Send("127.0.0.1", std::string(193, 'u'), ""), S_FALSE);
    EXPECT_EQ(mail->Send(std::string(260, 'h'), "", ""), S_FALSE);
    EXPECT_FALSE(peer_.connectionPending());
}

// The message goes out in 1024-byte pieces, and each piece reports the running count against a
// fixed total.
TEST_F(SmtpDialogueTest, LongCommandsGoInPiecesWithProgress) {
    std::string received;
    peer_.serve([&](PeerLink& link) {
        greet(link);
        ScriptedSmtpPeer::acceptMessage(link, &received);
    });
    std::vector<std::size_t> progress;
    SmtpHooks hooks;
    hooks.progress = [&](std::string_view, std::size_t sent, std::size_t total) {
        progress.push_back(sent);
        EXPECT_EQ(total, 3005u);
        return 1;
    };
    SmtpSettings settings;
    settings.port = peer_.port();
    SmtpSession session(settings, hooks);
    ASSERT_TRUE(session.Connect("127.0.0.1"));
    // The message is produced by the lambda: 3000 'm' bytes with no line break.
    Envelope envelope{"a@b", "c@d", true, [] { return std::string(3000, 'm'); }};
    EXPECT_EQ(session.DeliverMessage(envelope), 0);
    session.Close();
    peer_.finish();
    // 3005 is the 3000 bytes plus the CR LF the client adds and the ".\r\n" that ends the data.
    EXPECT_EQ(progress, (std::vector<std::size_t>{1024, 2048, 3005}));
    // The peer's message() returns the one 3000-byte line plus the CR LF it appends.
    EXPECT_EQ(received.size(), 3000u + 2u);
}

TEST_F(SmtpDialogueTest, ProgressHookCanAbortTheMessage) {
    peer_.serve([](PeerLink& link) {
        greet(link);
        ScriptedSmtpPeer::acceptMessage(link);
    });
    SmtpHooks hooks;
    // Returning 0 from the hook stops the transfer mid-message.
    hooks.progress = [](std::string_view, std::size_t, std::size_t) { return 0; };
    SmtpSettings settings;
    settings.port = peer_.port();
    settings.replyTimeout = 2s;
    SmtpSession session(settings, hooks);
    ASSERT_TRUE(session.Connect("127.0.0.1"));
    Envelope envelope{"a@b", "c@d", true, [] { return std::string(5000, 'm'); }};
    // An aborted message gives -1 and leaves the session no longer greeted, so Close sends no
    // QUIT.
    EXPECT_EQ(session.DeliverMessage(envelope), -1);
    EXPECT_FALSE(session.greeted());
    session.Close();
    EXPECT_FALSE(contains(peer_.finish(), "QUIT"));
}

}  // namespace
}  // namespace ketmail
