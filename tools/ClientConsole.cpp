/*
 * Runs a scripted or interactive client session. Lines from stdin are split into words and queued,
 * and run() executes them one at a time while it prints everything the server sends and passes it
 * on to the session. Commands go either to session_, which handles the login sequence, memos,
 * state changes and notices, or straight to client_ as raw text, just-command or record messages.
 * A pending login or a wait command blocks the queue: no command runs and stdin is not read until
 * the login ends or pauseUntil_ has passed. The run ends on stop, on a closed connection, on a
 * login still unfinished after 30 s, or once the queue is empty and input has closed, after linger
 * unless stay is set.
 */
#include "ClientConsole.h"

#include <poll.h>
#include <unistd.h>

#include <optional>
#include <sstream>

#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"
#include "common/NumberText.h"

namespace orvane::tools {
namespace {

// Bound on a whole login sequence, measured from the login command; run() gives up with its
// "within 30 s" message once it passes.
constexpr auto kLoginBound = std::chrono::seconds(30);

// The words from index `from` joined with blanks.
std::string joined(const ClientConsole::Words& w, std::size_t from) {
    // For example, w = {"memo", "kim", "hello", "there"} with from = 2 gives "hello there".
    std::string text;
    for (std::size_t i = from; i < w.size(); ++i) {
        text += (i > from ? " " : "") + w[i];
    }
    return text;
}

std::vector<std::string> split(const std::string& list, char sep) {
    std::vector<std::string> out;
    FieldReader items(list, sep, FieldLayout::Split);
    while (std::optional<std::string_view> item = items.next()) {
        // Empty items are dropped, so "a;;b;" gives {"a", "b"}.
        if (!item->empty()) {
            out.emplace_back(*item);
        }
    }
    return out;
}

ClientConsole::Words words(const std::string& line) {
    std::istringstream in(line);
    ClientConsole::Words w;
    // operator>> splits on any whitespace, so runs of blanks or tabs collapse; joined() puts
    // single blanks back.
    for (std::string s; in >> s;) {
        w.push_back(s);
    }
    return w;
}

}  // namespace

bool ClientConsole::isCommand(const std::string& word) {
    for (const char* c : {"text", "just", "record", "wait", "login", "memo", "multimemo", "state",
                          "group", "notice"}) {
        if (word == c) {
            return true;
        }
    }
    return false;
}

const char* ClientConsole::help() {
    return "Commands:\n"
           "  login USER PASSWORD [CHARTVERSION] [takeover]   log in (the whole sequence)\n"
           "  memo USER TEXT                    MEMO_COMMAND to one user\n"
           "  multimemo U1;U2 [S1;S2|-] TEXT    MEMO_MULTICOMMAND (second list: left memos only)\n"
           "  state away TEXT | state online    CHANGE_USERSTATE\n"
           "  group GROUPID                     the department for state changes, when the\n"
           "                                    login did not reveal it\n"
           "  notice get ID | notice write TITLE TEXT | notice change ID TITLE TEXT |\n"
           "  notice delete ID                  REQUEST_PUBLICMSG and PUBLIC_MESSAGE\n"
           "  text CODE TEXT                    any text message (TEXT in UTF-8)\n"
           "  just CODE                         a just-command message\n"
           "  record CODE KIND [TAIL ...]       a record with a zeroed fixed part and the tails\n"
           "  wait MS                           print what arrives for MS milliseconds\n";
}

bool ClientConsole::executeLogin(const Words& w) {
    if (w.size() < 3 || w.size() > 5) {
        print("? login USER PASSWORD [CHARTVERSION] [takeover]");
        return false;
    }
    LoginFields f;
    f.userID = w[1];
    f.password = w[2];
    // The fourth word is the chart version unless it is "takeover": "login u p takeover" has no
    // version and takes over, while "login u p 7 takeover" has version 7 and takes over.
    f.chartVersion = w.size() > 3 && w[3] != "takeover" ? w[3] : "";
    f.takeOver = w.back() == "takeover";
    // The deadline is set before the login begins; run() checks it on every pass while the login
    // is pending.
    loginDeadline_ = Clock::now() + kLoginBound;
    return session_.beginLogin(session_.withDefaults(f));
}

bool ClientConsole::executeMemo(const Words& w) {
    if (w[0] == "memo" && w.size() >= 3) {
        return session_.memo(w[1], joined(w, 2));
    }
    if (w[0] == "multimemo" && w.size() >= 3) {
        // The second word counts as the store list only when text follows it and it is "-" or
        // contains ';'. "multimemo a;b x;y hi" stores for x and y, while "multimemo a;b hi there"
        // has no store list and sends the text "hi there".
        bool hasStore = w.size() >= 4 && (w[2] == "-" || w[2].find(';') != std::string::npos);
        std::vector<std::string> store = hasStore ? split(w[2], ';') : std::vector<std::string>{};
        return session_.multiMemo(split(w[1], ';'), store, joined(w, hasStore ? 3 : 2));
    }
    print("? memo USER TEXT | multimemo U1;U2 [S1;S2|-] TEXT");
    return false;
}

bool ClientConsole::executeNotice(const Words& w) {
    std::string op = w.size() > 1 ? w[1] : "";
    if (op == "get" && w.size() == 3) {
        return session_.requestNotice(w[2]);
    }
    if (op == "write" && w.size() >= 4) {
        return session_.writeNotice(w[2], joined(w, 3));
    }
    if (op == "change" && w.size() >= 5) {
        return session_.changeNotice(w[2], w[3], joined(w, 4));
    }
    if (op == "delete" && w.size() == 3) {
        return session_.deleteNotice(w[2]);
    }
    print("? notice get ID | write TITLE TEXT | change ID TITLE TEXT | delete ID");
    return false;
}

bool ClientConsole::executeRaw(const Words& w) {
    int code = 0;
    // The code must parse within 0-255; anything else is refused before it reaches the client.
    if (w.size() < 2 || !parseNumber(w[1], 0, 255, code)) {
        print("? " + w[0] + ": needs a command code 0-255");
        return false;
    }
    auto command = static_cast<std::uint8_t>(code);
    if (w[0] == "just" && w.size() == 2) {
        return client_.sendJust(command);
    }
    if (w[0] == "text") {
        // With only two words, the text message goes out with empty text.
        return client_.sendText(command, joined(w, 2));
    }
    int kind = 0;
    // The kind must be 0-22. Each following word becomes tail number i - 3, converted to the wire
    // code page; setTail answers false when that kind has no such tail.
    if (w[0] == "record" && w.size() >= 3 && parseNumber(w[2], 0, 22, kind)) {
        auto record = protocol::Record::blank(static_cast<std::uint8_t>(kind));
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (!record.setTail(i - 3, CodePage::toWire(w[i]))) {
                print("? record: kind " + w[2] + " has no tail " + std::to_string(i - 3));
                return false;
            }
        }
        return client_.sendRecord(command, record);
    }
    // Reached by "just" with extra words and by "record" with a missing or out-of-range kind.
    print("? " + joined(w, 0));
    return false;
}

bool ClientConsole::execute(const Words& w) {
    int ms = 0;
    // A blank line is accepted and does nothing.
    if (w.empty()) {
        return true;
    }
    const std::string& c = w[0];
    // A wait of up to an hour; a wait with a bad or missing number falls through to the
    // unknown-command message.
    if (c == "wait" && w.size() == 2 && parseNumber(w[1], 0, 3600000, ms)) {
        pauseUntil_ = Clock::now() + Millis(ms);
        return true;
    }
    if (c == "login") {
        return executeLogin(w);
    }
    if (c == "memo" || c == "multimemo") {
        return executeMemo(w);
    }
    if (c == "state" && w.size() >= 2 && (w[1] == "away" || w[1] == "online")) {
        return session_.changeState(w[1] == "away", joined(w, 2));
    }
    if (c == "group" && w.size() == 2) {
        session_.setGroup(w[1]);
        return true;
    }
    if (c == "notice") {
        return executeNotice(w);
    }
    if (c == "text" || c == "just" || c == "record") {
        return executeRaw(w);
    }
    print("? unknown command: " + joined(w, 0));
    return false;
}

void ClientConsole::receiveAll() {
    // The pending flag is taken before draining, so the login outcome is printed once, on the call
    // during which the sequence ends.
    bool wasPending = session_.loginPending();
    // A 1 ms receive drains whatever has already arrived; each packet is printed before the
    // session sees it.
    while (auto p = client_.receive(Millis(1))) {
        print("<- " + p->describe());
        session_.onPacket(*p);
    }
    if (wasPending && !session_.loginPending()) {
        const LoginFlow* flow = session_.login();
        if (flow->loggedIn()) {
            print("logged in as " + session_.userID() + " (" + session_.displayName() +
                  ", department " + (session_.groupID().empty() ? "?" : session_.groupID()) + ")");
        } else {
            // loginRefused_ stays set, so run() reports failure even if later commands succeed.
            print("login refused: " + std::to_string(flow->refusal()));
            loginRefused_ = true;
        }
    }
}

void ClientConsole::readInput(bool& open) {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    // On end of input or a read error, input is closed and a newline is added so that a last line
    // without one is still queued; n = 0 keeps the append below from copying anything.
    if (n <= 0) {
        open = false;
        n = 0;
        inputBuffer_ += '\n';
    }
    inputBuffer_.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl = inputBuffer_.find('\n'); nl != std::string::npos;
         nl = inputBuffer_.find('\n')) {
        // Only complete lines are queued; a partial line waits in inputBuffer_ for the rest.
        queue_.push_back(words(inputBuffer_.substr(0, nl)));
        inputBuffer_.erase(0, nl + 1);
    }
}

bool ClientConsole::run(bool readInput, Millis linger, bool stay, const std::atomic<bool>& stop) {
    bool ok = true;
    bool inputOpen = readInput;
    std::optional<Clock::time_point> lingerEnd;
    while (!stop && !client_.closed()) {
        auto now = Clock::now();
        if (session_.loginPending() && now > loginDeadline_) {
            print("login: no end of the login sequence within 30 s");
            ok = false;
            break;
        }
        // While blocked, no command runs and stdin is not polled, but server packets are still
        // received.
        bool blocked = session_.loginPending() || now < pauseUntil_;
        if (!blocked && !queue_.empty()) {
            // A failed command makes the run fail but does not stop it; the command is popped only
            // after it has run.
            ok = execute(queue_.front()) && ok;
            queue_.pop_front();
            continue;
        }
        if (!blocked && queue_.empty() && !inputOpen) {
            if (!lingerEnd) {
                // The linger starts at the first idle moment and is never reset, even if packets
                // arrive afterwards.
                lingerEnd = now + linger;
            }
            if (!stay && now >= *lingerEnd) {
                break;
            }
        }
        pollfd fds[2] = {{client_.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // stdin is polled only while it is open and not blocked; the 50 ms timeout lets the loop
        // recheck the login deadline, the pause and the linger.
        int r = ::poll(fds, inputOpen && !blocked ? 2 : 1, 50);
        if (r > 0 && fds[0].revents != 0) {
            receiveAll();
        }
        if (r > 0 && inputOpen && !blocked && fds[1].revents != 0) {
            this->readInput(inputOpen);
        }
    }
    if (client_.closed()) {
        print("server closed the connection");
    }
    // A refused login fails the run even when every command succeeded.
    return ok && !loginRefused_;
}

}  // namespace orvane::tools
