/*
 * Serves the page's files and bridges its WebSocket connections to the messenger server. Each
 * connection has a Link, found by connection pointer and generation. It holds the frame reader and
 * rate bucket, plus, under its own mutex, the login phase, event numbers, download data and the
 * notes of memos not yet acknowledged. Page requests become messenger texts run through
 * server_.dispatchText on the calling thread; texts sent back arrive via deliver() and become JSON
 * events. Sessions keyed by a random token outlive a connection for kResumeBound so the page can
 * resume.
 */
#include "WebGateway.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <sodium.h>

#include "common/LocalTime.h"
#include "common/net/CSThread.h"
#include "server/handlers/WireFields.h"
#include "server/net/MessengerServer.h"
#include "server/protocol/CommandTable.h"
#include "server/web/HttpRequest.h"
#include "server/web/MessageReader.h"
#include "server/web/PageEvents.h"
#include "server/web/WebRequest.h"
#include "server/web/WebSocketFrame.h"

namespace orvane::web {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// These bound the page's request sizes. The two byte counts are measured on the UTF-8 text before
// conversion to wire form.
constexpr std::size_t kMaxRecipients = 100;
constexpr std::size_t kMaxMemoBytes = 4000 * 4;
constexpr std::size_t kMaxAwayBytes = 100 * 4;

// Runs several notes as one: the left memos of a login go out in one snapshot.
class Notes final : public net::Undelivered {
  public:
    explicit Notes(std::vector<net::UndeliveredPtr> notes) : notes_(std::move(notes)) {}
    // The notes run in order. Attached to the snapshot event, this combined note is removed by the
    // one acknowledgement that covers that event.
    void run() override {
        for (const net::UndeliveredPtr& n : notes_) {
            n->run();
        }
    }

  private:
    std::vector<net::UndeliveredPtr> notes_;
};

// "|a|b|...|": a text of the messenger protocol from its fields (already in wire form).
std::string fields(std::initializer_list<std::string_view> values) {
    // For example, fields({"a", "", "b"}) gives "|a||b|". Values are not escaped, so callers pass
    // ids checked by plainId, passwords without '|', and text through wireContent.
    std::string out = "|";
    for (std::string_view v : values) {
        out.append(v);
        out.push_back('|');
    }
    return out;
}

// A '|' would cut the messenger text's field; the page's text keeps a look-alike instead.
std::string wireContent(std::string_view utf8) {
    std::string out;
    for (char ch : utf8) {
        if (ch == '|') {
            out += "\xEF\xBD\x9C";  // U+FF5C FULLWIDTH VERTICAL LINE
        } else {
            out.push_back(ch);
        }
    }
    // The look-alike is put in the UTF-8 text first, so it is converted to wire form along with
    // the rest.
    return server::toWire(out);
}

// Ids go into '|' fields and ';'-joined recipient lists, so both separators and control bytes are
// refused. The length must be 1 to 64 bytes.
bool plainId(std::string_view s) {
    return !s.empty() && s.size() <= 64 && std::none_of(s.begin(), s.end(), [](char ch) {
        return ch == '|' || ch == ';' || static_cast<unsigned char>(ch) < 32;
    });
}

// The extension match is case-sensitive, so ".HTML" is served as application/octet-stream.
std::string contentTypeOf(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    if (ext == ".html")
        return "text/html; charset=utf-8";
    if (ext == ".js")
        return "text/javascript; charset=utf-8";
    if (ext == ".css")
        return "text/css; charset=utf-8";
    if (ext == ".svg")
        return "image/svg+xml";
    if (ext == ".png")
        return "image/png";
    if (ext == ".json" || ext == ".webmanifest")
        return "application/manifest+json";
    return "application/octet-stream";
}

// The codes come from RECEIVE_ERRORCODE during a login. logIn passes -1 when no code came, which,
// like any other unlisted code, gives "failed".
const char* loginError(int code) {
    switch (code) {
        case 0:
            return "no-chart";
        case 10:
            return "no-such-user";
        case 11:
            return "wrong-password";
        case 12:
            return "already-online";
        default:
            return "failed";
    }
}

const char* loginErrorText(int code) {
    switch (code) {
        case 0:
            return "서버에 조직도가 없습니다.";
        case 10:
            return "등록되지 않은 사용자입니다.";
        case 11:
            return "비밀번호가 일치하지 않습니다.";
        case 12:
            return "이미 다른 곳에서 접속 중입니다.";
        default:
            return "로그인하지 못했습니다.";
    }
}

// 32 random bytes from libsodium are encoded as URL-safe base64 without padding, which is 43
// characters. The encoded-length macro counts the terminating NUL, so text is a proper C string.
std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

}  // namespace

struct WebGateway::Link {
    Link(std::uint64_t gen, std::size_t maxMessage, double burst)
        : generation(gen), reader(maxMessage), tokens(burst), refilled(Clock::now()) {}

    // This is the connection's generation when the Link was made. linkOf() treats a Link of an
    // older generation on the same Connection object as gone.
    const std::uint64_t generation;
    // The connection's work thread only.
    MessageReader reader;
    bool upgraded = false;
    // The rate bucket, starting full at twice rateMessages. Only onFrame reads and refills it.
    double tokens;
    Clock::time_point refilled;

    // Anonymous lasts until login or resume, LoggingIn while GET_AUTHORIZATION runs, and Ready
    // after ENDSERVICE. Ended follows a logout, a takeover, a replacing resume or a close. No code
    // here moves a Link out of Ended.
    enum class Phase { Anonymous, LoggingIn, Ready, Ended };
    std::mutex mutex;
    // Guarded by mutex.
    Phase phase = Phase::Anonymous;
    // The number of the last event sent. Each event gets ++seq, while replies carry "re" and no
    // number.
    std::int64_t seq = 0;
    // The request id of the pending login, so that the ENDSERVICE or refusal reply can answer it.
    std::int64_t loginId = 0;
    std::string user;  // the key form
    std::string name;
    std::string groupId;
    bool canWriteNotice = false;
    json chart;
    json memos = json::array();
    json notices = json::array();
    std::vector<net::UndeliveredPtr> memoNotes;  // of the left memos not queued yet
    // The code RECEIVE_ERRORCODE gave during the login, if one came.
    std::optional<int> refusal;
    std::string token;  // of the session being logged in, or served
    // The notes of the memos sent in events the page has not acknowledged, by the event's
    // number: run (the memos kept as left memos) should the connection end before the page
    // acknowledges them.
    std::map<std::int64_t, net::UndeliveredPtr> unacked;
    // A request whose answer the handler it runs sends back (a notice read or written): the
    // answer's command, and what it came to.
    std::uint8_t waitingFor = 0;
    // Set by translateLocked only while waitingFor is non-zero. It holds noticeOf() for a notice
    // read, or an empty object for an error code.
    std::optional<json> answer;

    // Under mutex: the notes of every memo not acknowledged, taken out.
    std::vector<net::UndeliveredPtr> takeNotes() {
        // Both the download's left-memo notes and the unacknowledged ones are moved out and their
        // containers cleared. A note taken here is therefore not found again by a later call.
        std::vector<net::UndeliveredPtr> notes = std::move(memoNotes);
        memoNotes.clear();
        for (auto& entry : unacked) {
            notes.push_back(std::move(entry.second));
        }
        unacked.clear();
        return notes;
    }
};

WebGateway::WebGateway(server::MessengerServer& server, WebSettings settings,
                       const std::filesystem::path& defaultFolder)
    : server_(server), settings_(std::move(settings)), origins_{false, settings_.allowOrigins} {
    std::filesystem::path folder =
        settings_.pageFolder.empty() ? defaultFolder : settings_.pageFolder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        files_["/" + entry.path().filename().string()] =
            File{contentTypeOf(entry.path()), body.str()};
    }
    // "/" serves a copy of index.html.
    if (files_.count("/index.html") != 0) {
        files_["/"] = files_["/index.html"];
    }
}

std::shared_ptr<WebGateway::Link> WebGateway::linkOf(const std::shared_ptr<net::Connection>& c,
                                                     bool create) {
    std::lock_guard lock(linksMutex_);
    auto it = links_.find(c.get());
    // An entry from an earlier use of the same Connection object does not match. With create it is
    // replaced by a fresh Link; without create the result is nullptr.
    if (it != links_.end() && it->second->generation == c->generation()) {
        return it->second;
    }
    if (!create) {
        return nullptr;
    }
    auto link = std::make_shared<Link>(c->generation(), settings_.maxMessageBytes,
                                       2.0 * settings_.rateMessages);
    links_[c.get()] = link;
    return link;
}

void WebGateway::onPacket(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                          std::string_view packet) {
    std::shared_ptr<Link> link = linkOf(c, true);
    // Both branches share one Link, and link->upgraded decides between them. An HTTP head after
    // the upgrade is a protocol error, and a frame before it closes the connection.
    if (startsHttpRequest(packet)) {
        if (link->upgraded) {
            fail(c, *link, kCloseProtocolError);
        } else {
            onRequestHead(c, *link, packet);
        }
        return;
    }
    if (!link->upgraded) {
        server_.closeConnection(c);  // a frame before the upgrade: not a browser
        return;
    }
    onFrame(thread, c, *link, packet);
}

void WebGateway::onRequestHead(const std::shared_ptr<net::Connection>& c, Link& link,
                               std::string_view head) {
    std::optional<HttpRequest> request = HttpRequest::parse(head);
    if (!request) {
        // An unparsable head gets a 400 and a close. A 404 or 200 below queues its response
        // without closing the connection here.
        c->queue(httpResponse(400, "Bad Request", "text/plain; charset=utf-8", "bad request\n"));
        server_.closeConnection(c);
        return;
    }
    HandshakeResult upgrade = answerUpgrade(*request, origins_);
    if (upgrade.upgraded) {
        // From here on, onPacket treats every non-HTTP packet on this connection as a frame.
        link.upgraded = true;
        c->queue(upgrade.response);
        return;
    }
    if (!upgrade.response.empty()) {
        server_.log("Web: WebSocket upgrade refused from " + c->peerAddress());
        c->queue(upgrade.response);
        server_.closeConnection(c);
        return;
    }
    bool head_ = request->method == "HEAD";
    if (request->method != "GET" && !head_) {
        c->queue(httpResponse(405, "Method Not Allowed", "text/plain; charset=utf-8", ""));
        server_.closeConnection(c);
        return;
    }
    // The query is dropped and the path must match a key exactly, so only top-level file names and
    // "/" are found.
    std::string path = request->target.substr(0, request->target.find('?'));
    auto file = files_.find(path);
    if (file == files_.end()) {
        c->queue(httpResponse(404, "Not Found", "text/plain; charset=utf-8", "not found\n", head_));
        return;
    }
    c->queue(httpResponse(200, "OK", file->second.contentType, file->second.body, head_));
}

void WebGateway::onFrame(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                         Link& link, std::string_view frame) {
    ReadResult r = link.reader.take(frame);
    switch (r.kind) {
        case ReadResult::Kind::Nothing:
            return;
        case ReadResult::Kind::Ping:
            c->queue(encodeFrame(Opcode::Pong, r.payload), {}, link.generation);
            return;
        case ReadResult::Kind::Close:
            // The reply echoes the peer's close code, or 1000 when it sent none, before closing.
            c->queue(closeFrame(r.code), {}, link.generation);
            server_.closeConnection(c);
            return;
        case ReadResult::Kind::Fail:
            fail(c, link, r.code);
            return;
        case ReadResult::Kind::Message:
            break;
    }
    // The rate bound: a bucket of twice the rate, refilled as time passes.
    Clock::time_point now = Clock::now();
    double rate = settings_.rateMessages;
    // With rateMessages 5 the bucket holds at most 10. After 0.4 s idle from empty it holds 2, so
    // two messages pass and a third in the same instant closes the connection with kClosePolicy.
    // Only whole messages are counted, not pings or fragments.
    link.tokens =
        std::min(2.0 * rate,
                 link.tokens + rate * std::chrono::duration<double>(now - link.refilled).count());
    link.refilled = now;
    if (link.tokens < 1.0) {
        server_.log("Web: request rate above the bound from " + c->peerAddress());
        fail(c, link, kClosePolicy);
        return;
    }
    link.tokens -= 1.0;
    // A message that is not a valid request closes the connection with kCloseInvalidPayload rather
    // than being refused.
    std::optional<WebRequest> request = WebRequest::parse(r.payload);
    if (!request) {
        fail(c, link, kCloseInvalidPayload);
        return;
    }
    onRequest(thread, c, link, *request);
}

void WebGateway::onRequest(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                           Link& link, const WebRequest& request) {
    // The phase is copied under the lock, and the lock is released before anything is dispatched.
    // Texts that a handler sends back come through deliver(), which takes this same mutex.
    Link::Phase phase;
    {
        std::lock_guard lock(link.mutex);
        phase = link.phase;
    }
    if (phase == Link::Phase::Anonymous) {
        if (request.op == "login") {
            login(thread, c, link, request);
        } else if (request.op == "resume") {
            resume(thread, c, link, request);
        } else {
            fail(c, link, kClosePolicy);  // the first request must log in or resume
        }
        return;
    }
    // In LoggingIn or Ended, requests are refused with "busy" rather than closing the connection.
    if (phase != Link::Phase::Ready) {
        refuse(c, link, request.id, "busy", "잠시 후 다시 시도하십시오.");
        return;
    }
    if (request.op == "memo") {
        memo(thread, c, link, request);
    } else if (request.op == "away" || request.op == "back") {
        presence(thread, c, link, request, request.op == "away");
    } else if (request.op == "notice") {
        notice(thread, c, link, request);
    } else if (request.op == "notice.write") {
        noticeWrite(thread, c, link, request);
    } else if (request.op == "ack") {
        acknowledge(c, link, request);
    } else if (request.op == "ping") {
        reply(c, link, request.id, json::object());
    } else if (request.op == "notices") {
        // This list is the one kept from the login download; notice events after it do not change
        // link.notices.
        std::lock_guard lock(link.mutex);
        sendLocked(c, link, {{"re", request.id}, {"ok", true}, {"list", link.notices}},
                   link.generation);
    } else if (request.op == "logout") {
        // The phase becomes Ended before the bye event, so texts delivered afterwards are refused.
        // The session entry is erased, so the token can no longer resume.
        std::string token;
        {
            std::lock_guard lock(link.mutex);
            token = link.token;
            link.phase = Link::Phase::Ended;
            sendLocked(c, link, {{"re", request.id}, {"ok", true}}, link.generation);
            sendLocked(c, link, {{"ev", "bye"}, {"reason", "logout"}}, link.generation);
        }
        endSession(token);
        c->queue(closeFrame(kCloseNormal), {}, link.generation);
        server_.closeConnection(c);
    } else {
        refuse(c, link, request.id, "unknown-op", "알 수 없는 요청입니다.");
    }
}

void WebGateway::login(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                       const WebRequest& request) {
    std::optional<std::string> user = request.text("user");
    std::optional<std::string> password = request.text("password");
    if (!user || !password || !plainId(*user) || password->find('|') != std::string::npos ||
        password->size() > 256) {
        refuse(c, link, request.id, "no-such-user", loginErrorText(10));
        return;
    }
    // Every fresh login gets a new token. takeOver comes from the request's flag.
    logIn(thread, c, link, request.id, *user, *password, request.flag("takeOver"), newToken());
}

void WebGateway::resume(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                        Link& link, const WebRequest& request) {
    // A missing token becomes an empty string and looks up like any other token.
    std::string token = request.text("token").value_or("");
    std::string user, password;
    std::int64_t lastSeq = 0;
    std::shared_ptr<Link> old;
    std::shared_ptr<net::Connection> oldConnection;
    {
        std::lock_guard lock(sessionsMutex_);
        auto it = sessions_.find(token);
        // An expired entry is erased when it is found, and the resume is refused as "bad-token".
        if (it == sessions_.end() || it->second.expires < Clock::now()) {
            if (it != sessions_.end()) {
                sessions_.erase(it);
            }
            user.clear();
        } else {
            user = it->second.user;
            password = it->second.password;
            // link and connection are still set only if onClose has not yet run for the previous
            // connection, since onClose resets both.
            old = std::move(it->second.link);
            oldConnection = std::move(it->second.connection);
            // The session is claimed by moving its expiry to max, so the expiry sweep in logIn
            // leaves it alone while this login runs.
            it->second.expires = Clock::time_point::max();
            lastSeq = it->second.lastSeq;
        }
    }
    if (user.empty()) {
        refuse(c, link, request.id, "bad-token", "세션이 끝났습니다. 다시 로그인하십시오.");
        return;
    }
    if (old) {
        // The connection it replaces (not always found gone yet) serves the page no more; the
        // memos it sent that were never acknowledged are kept as left memos first, so that
        // this login's download brings them (the store thread keeps that order).
        std::vector<net::UndeliveredPtr> notes;
        {
            std::lock_guard lock(old->mutex);
            old->phase = Link::Phase::Ended;
            old->token.clear();
            notes = old->takeNotes();
            // The old Link's own count is used, since the stored lastSeq is written only by
            // onClose.
            lastSeq = old->seq;
        }
        for (const net::UndeliveredPtr& note : notes) {
            note->run();
        }
        // The old connection is closed only if it is still the same use that the old Link served.
        if (oldConnection && oldConnection->generation() == old->generation) {
            server_.closeConnection(oldConnection);
        }
    }
    // The session's events go on numbering where its last connection stopped.
    logIn(thread, c, link, request.id, user, password, true, token, lastSeq);
}

void WebGateway::logIn(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                       std::int64_t id, const std::string& user, const std::string& password,
                       bool takeOver, std::string token, std::int64_t firstSeq) {
    {
        std::lock_guard lock(link.mutex);
        // seq never goes back. A resume with lastSeq 42 numbers the snapshot 43, because the login
        // reply itself carries "re" and no number.
        link.seq = std::max(link.seq, firstSeq);
        link.phase = Link::Phase::LoggingIn;
        link.loginId = id;
        link.user = server::userKey(server::toWire(user));
        link.token = token;
    }
    // The chart version "-" matches no chart: the login sends the whole chart.
    std::string text = fields({server::toWire(user), server::toWire(password), "-", "web",
                               c->peerAddress(), "", "0", takeOver ? "1" : "0"});
    // The login runs through this call. The download comes back through deliver(), which fills the
    // Link and sets Ready on ENDSERVICE. The phase read afterwards decides the outcome.
    server_.dispatchText(thread, c, protocol::GET_AUTHORIZATION, std::move(text));
    bool refused = false;
    {
        std::lock_guard lock(link.mutex);
        if (link.phase == Link::Phase::LoggingIn) {
            // Refused, or the download ended without its last step.
            refused = true;
            // -1 means no error code came, which maps to "failed".
            int code = link.refusal.value_or(-1);
            link.phase = Link::Phase::Anonymous;
            link.token.clear();
            sendLocked(c, link,
                       {{"re", link.loginId},
                        {"ok", false},
                        {"error", loginError(code)},
                        {"text", loginErrorText(code)}},
                       link.generation);
            for (const net::UndeliveredPtr& note : link.takeNotes()) {
                note->run();  // the left memos stay stored
            }
            link.memos = json::array();
            link.refusal.reset();
        }
    }
    std::lock_guard lock(sessionsMutex_);
    if (refused) {
        // A refused resume also loses its session entry, so its token is dead from then on.
        sessions_.erase(token);
        return;
    }
    // Sessions whose page never came back end here (they hold nothing but their entry).
    Clock::time_point now = Clock::now();
    // The sweep skips claimed and live sessions, since both hold an expiry of max.
    std::erase_if(sessions_, [now](const auto& entry) { return entry.second.expires < now; });
    Session& session = sessions_[token];
    session.user = user;
    session.password = password;
    // This is the Link still registered for this connection and generation. It is null if the
    // connection has already been closed.
    session.link = linkOf(c, false);
    session.connection = c;
    session.expires = Clock::time_point::max();
}

void WebGateway::notice(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                        Link& link, const WebRequest& request) {
    std::optional<std::int64_t> id = request.integer("noticeId");
    if (!id || *id <= 0) {
        refuse(c, link, request.id, "bad-request", "잘못된 요청입니다.");
        return;
    }
    {
        std::lock_guard lock(link.mutex);
        // While waitingFor is set, translateLocked puts the REQUEST_PUBLICMSG answer, or any error
        // code, into link.answer instead of sending events. The lock is dropped across
        // dispatchText so deliver() can take it.
        link.waitingFor = protocol::REQUEST_PUBLICMSG;
        link.answer.reset();
    }
    server_.dispatchText(thread, c, protocol::REQUEST_PUBLICMSG, fields({std::to_string(*id), ""}));
    std::lock_guard lock(link.mutex);
    link.waitingFor = 0;
    // noticeOf always yields an "id" key, so any REQUEST_PUBLICMSG answer counts as found. The
    // empty object left by an error code gives "not-found".
    if (link.answer && link.answer->contains("id")) {
        sendLocked(c, link, {{"re", request.id}, {"ok", true}, {"notice", *link.answer}},
                   link.generation);
    } else {
        sendLocked(c, link,
                   {{"re", request.id},
                    {"ok", false},
                    {"error", "not-found"},
                    {"text", "공지사항을 찾을 수 없습니다."}},
                   link.generation);
    }
}

void WebGateway::noticeWrite(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                             Link& link, const WebRequest& request) {
    std::optional<std::string> title = request.text("title");
    std::optional<std::string> text = request.text("text");
    if (!title || title->empty() || title->size() > 400 || !text || text->empty() ||
        text->size() > kMaxMemoBytes) {
        refuse(c, link, request.id, "bad-request", "제목과 내용을 확인하십시오.");
        return;
    }
    std::string user, name;
    {
        std::lock_guard lock(link.mutex);
        user = server::toWire(link.user);
        name = server::toWire(link.name);
        // Only RECEIVE_ERRORCODE sets an answer while PUBLIC_MESSAGE is awaited, so any answer
        // means refused and none means written. The broadcast of the new notice still reaches the
        // page as a notice event.
        link.waitingFor = protocol::PUBLIC_MESSAGE;
        link.answer.reset();
    }
    server_.dispatchText(thread, c, protocol::PUBLIC_MESSAGE,
                         fields({"0", "0", wireContent(*title), user, name,
                                 server::toWire(minuteStamp(localNow())), wireContent(*text)}));
    std::lock_guard lock(link.mutex);
    link.waitingFor = 0;
    if (link.answer) {
        sendLocked(c, link,
                   {{"re", request.id},
                    {"ok", false},
                    {"error", "no-right"},
                    {"text", "공지사항을 쓸 권한이 없습니다."}},
                   link.generation);
    } else {
        sendLocked(c, link, {{"re", request.id}, {"ok", true}}, link.generation);
    }
}

void WebGateway::acknowledge(const std::shared_ptr<net::Connection>& c, Link& link,
                             const WebRequest& request) {
    std::optional<std::int64_t> seq = request.integer("seq");
    if (!seq) {
        refuse(c, link, request.id, "bad-request", "잘못된 요청입니다.");
        return;
    }
    std::lock_guard lock(link.mutex);
    // The page has the memos: their notes go, and with them the last copy of a left memo.
    link.unacked.erase(link.unacked.begin(), link.unacked.upper_bound(*seq));
    sendLocked(c, link, {{"re", request.id}, {"ok", true}}, link.generation);
}

void WebGateway::endSession(const std::string& token) {
    if (token.empty()) {
        return;
    }
    std::lock_guard lock(sessionsMutex_);
    sessions_.erase(token);
}

void WebGateway::memo(net::CSThread& thread, const std::shared_ptr<net::Connection>& c, Link& link,
                      const WebRequest& request) {
    std::optional<std::vector<std::string>> to = request.texts("to");
    std::optional<std::string> text = request.text("text");
    // The request is bounded before any text is built: 1 to 100 recipients, each a plain id, and
    // text of 1 to kMaxMemoBytes bytes.
    if (!to || to->empty() || to->size() > kMaxRecipients || !text || text->empty() ||
        text->size() > kMaxMemoBytes ||
        !std::all_of(to->begin(), to->end(), [](const std::string& r) { return plainId(r); })) {
        refuse(c, link, request.id, "bad-request", "받는 사람과 내용을 확인하십시오.");
        return;
    }
    std::string user, name;
    {
        std::lock_guard lock(link.mutex);
        user = server::toWire(link.user);
        name = server::toWire(link.name);
    }
    std::string date = server::toWire(minuteStamp(localNow()));
    std::string content = wireContent(*text);
    // One recipient uses MEMO_COMMAND. Several use MEMO_MULTICOMMAND with the count and a
    // ';'-prefixed list, so to ["a", "b"] gives "2" and ";a;b".
    if (to->size() == 1) {
        server_.dispatchText(thread, c, protocol::MEMO_COMMAND,
                             fields({"", user, name, server::toWire(to->front()), "", "", "", date,
                                     "", content, "", ""}));
    } else {
        std::string list;
        for (const std::string& r : *to) {
            list += ";" + server::toWire(r);
        }
        server_.dispatchText(thread, c, protocol::MEMO_MULTICOMMAND,
                             fields({"", user, name, std::to_string(to->size()), list, "0", "", "",
                                     "", "", date, "", content, ""}));
    }
    // The page gets ok once the text has been dispatched, whatever the handler did with it.
    reply(c, link, request.id, json::object());
}

void WebGateway::presence(net::CSThread& thread, const std::shared_ptr<net::Connection>& c,
                          Link& link, const WebRequest& request, bool away) {
    // "back" always sends an empty message. The length bound applies to the UTF-8 text before
    // wireContent.
    std::string message = away ? request.text("message").value_or("") : std::string();
    if (message.size() > kMaxAwayBytes) {
        refuse(c, link, request.id, "bad-request", "메시지가 너무 깁니다.");
        return;
    }
    std::string user, group;
    {
        std::lock_guard lock(link.mutex);
        user = server::toWire(link.user);
        group = server::toWire(link.groupId);
    }
    server_.dispatchText(thread, c, protocol::CHANGE_USERSTATE,
                         fields({user, group, wireContent(message), away ? "1" : "0"}));
    reply(c, link, request.id, json::object());
}

void WebGateway::fail(const std::shared_ptr<net::Connection>& c, Link& link, std::uint16_t code) {
    c->queue(closeFrame(code), {}, link.generation);
    server_.closeConnection(c);
}

void WebGateway::reply(const std::shared_ptr<net::Connection>& c, Link& link, std::int64_t id,
                       json fields_) {
    // "re" and "ok" are written after the caller's fields, so they override any fields of the same
    // name.
    fields_["re"] = id;
    fields_["ok"] = true;
    std::lock_guard lock(link.mutex);
    sendLocked(c, link, fields_, link.generation);
}

void WebGateway::refuse(const std::shared_ptr<net::Connection>& c, Link& link, std::int64_t id,
                        std::string_view error, std::string_view text) {
    std::lock_guard lock(link.mutex);
    sendLocked(c, link, {{"re", id}, {"ok", false}, {"error", error}, {"text", text}},
               link.generation);
}

void WebGateway::sendLocked(const std::shared_ptr<net::Connection>& c, Link& link,
                            const json& message, std::uint64_t generation,
                            net::UndeliveredPtr ifUndelivered) {
    json numbered = message;
    // The caller holds link.mutex. Only events (messages without "re") are numbered, and only a
    // numbered event keeps its note. For a reply, ifUndelivered is dropped unused.
    if (!message.contains("re")) {
        numbered["seq"] = ++link.seq;
        if (ifUndelivered) {
            // Kept until the page acknowledges the event, not only until it reaches the
            // socket: a page that went away with it unread gets the memo at its next login.
            link.unacked.emplace(link.seq, std::move(ifUndelivered));
        }
    }
    // The replace handler substitutes invalid UTF-8 instead of throwing, so a badly converted text
    // still yields a frame.
    std::string text = numbered.dump(-1, ' ', false, json::error_handler_t::replace);
    c->queue(encodeFrame(Opcode::Text, text), {}, generation);
}

bool WebGateway::deliver(const std::shared_ptr<net::Connection>& c, std::uint64_t generation,
                         std::uint8_t command, std::string_view wireText,
                         net::UndeliveredPtr ifUndelivered) {
    std::shared_ptr<Link> link = linkOf(c, false);
    // A generation other than the Link's, unless kAnyGeneration, means the text was meant for an
    // earlier use of the connection. It is refused with false.
    if (!link || (generation != net::kAnyGeneration && generation != link->generation)) {
        return false;
    }
    std::string ended;
    bool delivered;
    {
        std::lock_guard lock(link->mutex);
        delivered =
            translateLocked(c, *link, link->generation, command, wireText, ifUndelivered, ended);
    }
    // The session is ended only after the Link's mutex is released, so sessionsMutex_ is not taken
    // while holding it.
    endSession(ended);
    return delivered;
}

bool WebGateway::translateLocked(const std::shared_ptr<net::Connection>& c, Link& link,
                                 std::uint64_t generation, std::uint8_t command,
                                 std::string_view wireText, net::UndeliveredPtr& ifUndelivered,
                                 std::string& endSessionLater) {
    // During the login the download is gathered into the Link rather than sent. Every command
    // returns true, including those the page does not use.
    if (link.phase == Link::Phase::LoggingIn) {
        switch (command) {
            case protocol::ADD_TEAM:
                link.chart = chartOf(wireText);
                // The name and group come from the chart member whose id is the user's key; if
                // several match, the last one wins. If none match, both stay as they were.
                for (const json& g : link.chart["groups"]) {
                    for (const json& m : g["members"]) {
                        if (m["id"] == link.user) {
                            link.name = m["name"];
                            link.groupId = g["id"];
                        }
                    }
                }
                return true;
            case protocol::SELF_INFO:
                // The first field of SELF_INFO equal to "1" allows the user to write notices.
                link.canWriteNotice = server::splitFieldViews(wireText, 1)[0] == "1";
                return true;
            case protocol::LEAVED_MEMO:
                for (json& m : leftMemosOf(wireText)) {
                    link.memos.push_back(std::move(m));
                }
                // The note goes with this login's memo list. It is run if the login fails, or if
                // the connection ends before the snapshot is acknowledged.
                if (ifUndelivered) {
                    link.memoNotes.push_back(std::move(ifUndelivered));
                }
                return true;
            case protocol::DOWN_PUBLICMSG:
                link.notices = noticesOf(wireText);
                return true;
            case protocol::RECEIVE_ERRORCODE: {
                std::vector<std::string_view> f = server::splitFieldViews(wireText, 2);
                // strtol reads field 1. Text that is not a number gives 0, which loginError maps
                // to "no-chart".
                link.refusal =
                    static_cast<int>(std::strtol(std::string(f[1]).c_str(), nullptr, 10));
                return true;
            }
            case protocol::ENDSERVICE: {
                // The reply, the snapshot and the notice list go out in that order under one lock.
                // Only the snapshot gets a number together with the combined note of the left
                // memos.
                link.phase = Link::Phase::Ready;
                sendLocked(c, link,
                           {{"re", link.loginId},
                            {"ok", true},
                            {"token", link.token},
                            {"user", link.user},
                            {"name", link.name},
                            {"canWriteNotice", link.canWriteNotice},
                            {"replayed", false}},
                           generation);
                net::UndeliveredPtr notes;
                if (!link.memoNotes.empty()) {
                    notes = std::make_shared<Notes>(std::move(link.memoNotes));
                    link.memoNotes.clear();
                }
                sendLocked(c, link,
                           {{"ev", "snapshot"}, {"chart", link.chart}, {"memos", link.memos}},
                           generation, std::move(notes));
                sendLocked(c, link, {{"ev", "notices"}, {"list", link.notices}}, generation);
                // An idle session keeps nothing of its download: the chart alone may be
                // hundreds of KiB.
                link.memos = json::array();
                link.chart = json();
                return true;
            }
            default:
                return true;  // the steps of the download a page has no use for
        }
    }
    // Anonymous and Ended Links take nothing, and false tells the caller the text was not
    // delivered.
    if (link.phase != Link::Phase::Ready) {
        return false;
    }
    // Presence changes are sent even while a request awaits its answer.
    if (std::optional<json> p = presenceOf(command, wireText)) {
        json event = std::move(*p);
        event["ev"] = "presence";
        sendLocked(c, link, event, generation);
        return true;
    }
    if (link.waitingFor != 0) {
        // The answer to the request being handled on this connection's thread.
        if (command == protocol::REQUEST_PUBLICMSG &&
            link.waitingFor == protocol::REQUEST_PUBLICMSG) {
            link.answer = noticeOf(wireText, 1);
            return true;
        }
        // Any error code that arrives while waiting is taken as the answer, whichever request it
        // belongs to.
        if (command == protocol::RECEIVE_ERRORCODE) {
            link.answer = json::object();  // refused
            return true;
        }
    }
    switch (command) {
        case protocol::PUBLIC_MESSAGE: {
            json event = noticeChangeOf(wireText);
            event["ev"] = "notice";
            sendLocked(c, link, event, generation);
            return true;
        }
        case protocol::MEMO_COMMAND: {
            json event = memoOf(wireText);
            event["ev"] = "memo";
            // The memo's note stays in unacked until the page acknowledges this event's number, or
            // until the connection ends.
            sendLocked(c, link, event, generation, std::move(ifUndelivered));
            return true;
        }
        case protocol::ADD_TEAM:
            // After login, a new chart text goes out whole as a chart event and is not kept in the
            // Link.
            sendLocked(c, link, {{"ev", "chart"}, {"chart", chartOf(wireText)}}, generation);
            return true;
        case protocol::COMPULSORY_DISCONNECT:
            // The phase becomes Ended first, so later texts are refused. The token is passed out
            // to be ended after the caller releases the Link's mutex.
            link.phase = Link::Phase::Ended;
            sendLocked(c, link, {{"ev", "bye"}, {"reason", "taken-over"}}, generation);
            endSessionLater = link.token;
            link.token.clear();
            c->queue(closeFrame(kCloseNormal), {}, generation);
            server_.closeConnection(c);
            return true;
        default:
            return true;  // nothing the page shows
    }
}

void WebGateway::onClose(const std::shared_ptr<net::Connection>& c) {
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(linksMutex_);
        auto it = links_.find(c.get());
        if (it == links_.end()) {
            return;
        }
        // The Link is removed first, so deliver() for this connection finds nothing from now on.
        link = std::move(it->second);
        links_.erase(it);
    }
    std::vector<net::UndeliveredPtr> notes;
    std::string token;
    std::int64_t lastSeq = 0;
    {
        std::lock_guard lock(link->mutex);
        notes = link->takeNotes();
        token = link->token;
        lastSeq = link->seq;
        link->phase = Link::Phase::Ended;
    }
    // Memos the page never acknowledged are kept for its next login.
    for (const net::UndeliveredPtr& note : notes) {
        note->run();
    }
    if (!token.empty()) {
        std::lock_guard lock(sessionsMutex_);
        auto it = sessions_.find(token);
        // The resume window starts only if the session still points at this Link. A session
        // already claimed by a resume holds another Link, or none, and is left alone.
        if (it != sessions_.end() && it->second.link == link) {
            it->second.expires = Clock::now() + kResumeBound;
            it->second.lastSeq = lastSeq;
            it->second.link.reset();
            it->second.connection.reset();
        }
    }
}

}  // namespace orvane::web
