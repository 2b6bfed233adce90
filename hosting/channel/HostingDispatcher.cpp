/*
 * Routes each parsed hosting packet to its handler on the work thread its connection is bound to,
 * and answers through a Reply made for that one packet. onPacket finds the thread's state by
 * thread index and the connection's state by connection pointer. dispatch then sends chart
 * commands (statements, LOAD_BEGIN, LOAD_END, REQUEST_GROUPMAP, SEARCH_MEMBER) to chartCommand and
 * everything else to serverCommand. The thread's database is opened by database() on first need
 * and kept for later packets, while each connection's ChartLoad and failureReported flag carry a
 * chart load across packets until LOAD_END or onClose. A handler that throws is caught in
 * dispatch, and failed turns that into the command's failure answer.
 */
#include "HostingDispatcher.h"

#include <chrono>

#include "common/net/CSThread.h"
#include "common/net/NetEngine.h"
#include "common/platform/BusMessages.h"
#include "hosting/channel/Reply.h"
#include "hosting/chart/ChartDownload.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/ServerRecord.h"
#include "hosting/protocol/SmallBodies.h"
#include "hosting/protocol/WireField.h"
#include "hosting/registry/Registry.h"
#include "hosting/registry/ServerRules.h"
#include "hosting/supervision/HostedServerControl.h"
#include "hosting/supervision/HostingTexts.h"
#include "hosting/supervision/HostingUi.h"
#include "hosting/supervision/NoticeBoard.h"

namespace orvane::hosting {

// The header is a fresh RESULT_ERROR one, not the request's, so the failing command travels in the
// result body next to the result code.
void Reply::error(std::uint8_t command, std::uint8_t result) {
    send(HostingHeader(RESULT_ERROR), BODY_RESULT, encodeResult(command, result));
}

// threads_ is sized once here to the work-thread count; onPacket and onClose index it with at(),
// so a thread index at or beyond workThreads throws std::out_of_range.
HostingDispatcher::HostingDispatcher(HostingServices services, int workThreads)
    : services_(std::move(services)), threads_(static_cast<std::size_t>(workThreads)) {}

// When the constructor throws (DbError), ts.db stays empty and the next packet on this thread
// tries to open it again.
db::Database& HostingDispatcher::database(ThreadState& ts) {
    if (!ts.db) {
        ts.db = std::make_unique<db::Database>(services_.database);
    }
    return *ts.db;
}

void HostingDispatcher::onPacket(net::CSThread& thread,
                                 const std::shared_ptr<net::Connection>& connection,
                                 std::string_view bytes) {
    std::optional<Packet> packet = parse(bytes);
    // A packet that fails parse gets no answer at all and creates no connection state.
    if (!packet) {
        services_.log("A hosting packet whose body is not of its type and size was dropped");
        return;
    }
    ThreadState& ts = threads_.at(static_cast<std::size_t>(thread.index()));
    // operator[] makes a default ConnectionState (no load, failureReported false) on a
    // connection's first parsed packet; the entry lives until onClose erases it.
    ConnectionState& cs = ts.connections[connection.get()];
    Reply reply(connection);
    dispatch(ts, cs, *packet, reply);
}

void HostingDispatcher::onClose(net::CSThread& thread,
                                const std::shared_ptr<net::Connection>& connection) {
    ThreadState& ts = threads_.at(static_cast<std::size_t>(thread.index()));
    // find rather than operator[]: a connection that never sent a parsable packet has no entry,
    // and none is made here.
    auto it = ts.connections.find(connection.get());
    if (it != ts.connections.end()) {
        ChartLoad& load = it->second.load;
        // Only a load still Open is rolled back and reported here; one already marked failed had
        // its bus notice sent on the path that failed it.
        if (load.state() == ChartLoad::State::Open) {
            // The site is copied before abandon() so the notice can still name the load's server.
            db::SiteKey site = load.site();
            load.abandon();
            services_.log("The connection closed with a chart load open: rolled back");
            // A load begun with an empty site or server ID is rolled back without a bus notice.
            if (!site.siteID.empty() && !site.serverID.empty()) {
                services_.control.tell(site.siteID, site.serverID, bus::kAspServerDbWriteFail);
            }
        }
        ts.connections.erase(it);
    }
    // The engine release comes after the state is erased; if setEngine was never called, nothing
    // is released.
    if (engine_ != nullptr) {
        engine_->release(connection);
    }
}

void HostingDispatcher::dispatch(ThreadState& ts, ConnectionState& cs, const Packet& p,
                                 Reply& reply) {
    std::uint8_t code = p.command();
    try {
        // Chart commands need the connection's load state; any other code, unknown ones included,
        // goes to serverCommand, whose default case ignores it. The database is opened inside the
        // try, so a failure to open it lands in the DbError handler.
        if (ChartStatement::isStatement(code) || code == LOAD_BEGIN || code == LOAD_END ||
            code == REQUEST_GROUPMAP || code == SEARCH_MEMBER) {
            chartCommand(ts, cs, p, reply);
        } else {
            serverCommand(database(ts), p, reply);
        }
    } catch (const db::DbError& e) {
        // The database could not be opened at all; the commands report their own errors.
        services_.log(e.description());
        failed(cs, p, reply);
    } catch (const std::exception& e) {
        // Whatever a request makes go wrong ends that request, never the process: the other
        // connections' loads and links stay as they are.
        services_.log(std::string(hostingCommandName(code)) + " failed: " + e.what());
        failed(cs, p, reply);
    }
}

void HostingDispatcher::failed(ConnectionState& cs, const Packet& p, Reply& reply) {
    std::uint8_t code = p.command();
    // For a load's own commands, an Open load gets the bus notice and is marked failed first;
    // loadFailed then sends LOAD_FAILED unless this load already had one.
    if (ChartStatement::isStatement(code) || code == LOAD_BEGIN || code == LOAD_END) {
        if (cs.load.state() == ChartLoad::State::Open) {
            services_.control.tell(cs.load.site().siteID, cs.load.site().serverID,
                                   bus::kAspServerDbWriteFail);
            cs.load.markFailed();
        }
        loadFailed(cs, reply, "the request failed");
    } else if (code != SEND_ALLMSG && code != MANAGER_ALIVE) {
        reply.error(code, RESULT_DB_FAILURE);
    }
}

void HostingDispatcher::serverCommand(db::Database& db, const Packet& p, Reply& reply) {
    // The Registry is built for this one request over the thread's database and does not outlive
    // it.
    Registry registry(db, services_.hostAddress, services_.log);
    const std::string site = p.header.siteID();
    const std::string server = p.header.serverID();
    switch (p.command()) {
        case REQUEST_SERVERLIST:
        case REQUEST_SITESERVERLIST:
            listServers(registry, p, reply);
            break;
        case REQUEST_SERVERINFO:
            serverInfo(registry, p, reply);
            break;
        case ADD_SERVER:
            addServer(registry, p, reply);
            break;
        case MODIFY_SERVER:
            modifyServer(registry, p, reply);
            break;
        case DELETE_SERVER:
            // Success echoes the request header; a false from deleteServer is RESULT_DB_FAILURE.
            if (services_.control.deleteServer(registry, site, server)) {
                reply.send(p.header);
            } else {
                reply.error(DELETE_SERVER, RESULT_DB_FAILURE);
            }
            break;
        case START_SERVER:
            startServer(p, reply);
            break;
        case STOP_SERVER:
            stopServer(registry, p, reply);
            break;
        case CHECK_SERVERRUN: {
            // CHECK_SERVERRUN never fails: it echoes the header with the command set to
            // START_SERVER when the server runs, STOP_SERVER when it does not.
            HostingHeader answer = p.header;
            answer.setCommand(services_.control.isServerRunning(site, server) ? START_SERVER
                                                                              : STOP_SERVER);
            reply.send(answer);
            break;
        }
        case START_ALLSERVERS:
        case START_SITESERVERS:
            // The flag asks for every site under START_ALLSERVERS and only the header's site under
            // START_SITESERVERS.
            if (services_.control.startServers(registry, site, p.command() == START_ALLSERVERS)) {
                reply.send(p.header);
            } else {
                // Both commands answer with the code of the first, as the clients expect.
                reply.error(START_ALLSERVERS, RESULT_NONE);
            }
            break;
        case STOP_ALLSERVERS_LATER:
        case STOP_SITESERVERS_LATER:
            delayedStop(registry, p, reply);
            break;
        case SEND_ALLMSG:
            sendAllMsg(registry, p);
            break;
        default:
            break;  // answer-only, unused codes and MANAGER_ALIVE
    }
}

void HostingDispatcher::listServers(Registry& r, const Packet& p, Reply& reply) {
    const std::string site = p.header.siteID();
    // Only REQUEST_SERVERLIST for the default site lists every site. Example:
    // REQUEST_SITESERVERLIST for kDefaultSite gives everySite false and lists that one site.
    bool everySite = p.command() == REQUEST_SERVERLIST && site == texts::kDefaultSite;
    auto rows = r.openServers(site, everySite);
    if (!rows) {
        reply.error(p.command(), RESULT_DB_FAILURE);
        return;
    }
    // The rows are framed by LIST_BEGIN and LIST_END, which an empty result still sends; a
    // database failure sends RESULT_ERROR and no frame.
    reply.send(HostingHeader(LIST_BEGIN));
    for (ServerRecord& row : *rows) {
        // The stored pid is not sent, and running comes from the live process control rather than
        // from the row.
        row.pid = 0;
        row.running = services_.control.isServerRunning(row.siteID, row.serverID);
        reply.send(HostingHeader(SERVER_RECORD), BODY_SERVER, row.encode());
    }
    reply.send(HostingHeader(LIST_END));
}

void HostingDispatcher::serverInfo(Registry& r, const Packet& p, Reply& reply) {
    std::optional<ServerRecord> row = r.readServer(p.header.siteID(), p.header.serverID());
    if (!row) {
        reply.error(REQUEST_SERVERINFO, RESULT_DB_FAILURE);
        return;
    }
    row->pid = 0;
    row->running = services_.control.isServerRunning(row->siteID, row->serverID);
    // The answer's site and server come from the stored row, not from the request.
    reply.send(HostingHeader::forTarget(REQUEST_SERVERINFO, row->siteID, row->serverID),
               BODY_SERVER, row->encode());
}

void HostingDispatcher::addServer(Registry& r, const Packet& p, Reply& reply) {
    if (!p.holds(BODY_SERVER)) {
        refuse(reply, ADD_SERVER, "ADD_SERVER without its server record");
        return;
    }
    ServerRecord record = ServerRecord::decode(p.body);
    // The checks run in order: form rules, then registerServer, which may refuse as well; each
    // refusal is logged and answered through refuse.
    if (std::optional<FormProblem> problem = rules::checkServerRecord(record)) {
        refuse(reply, ADD_SERVER, "ADD_SERVER: " + problem->message);
        return;
    }
    if (std::optional<std::string> refusal = r.registerServer(record)) {
        refuse(reply, ADD_SERVER, "ADD_SERVER: " + *refusal);
        return;
    }
    // The answer echoes the client's body with only its 32-byte port field rewritten from
    // record.port as it stands after registerServer. The field is zeroed first so a shorter number
    // leaves none of the client's digits behind.
    std::string body = p.body;
    std::fill(body.begin() + kPortAt, body.begin() + kPortAt + 32, '\0');
    wire::putNumber(body, kPortAt, 32, record.port);
    reply.send(p.header, BODY_SERVER, body);
}

void HostingDispatcher::modifyServer(Registry& r, const Packet& p, Reply& reply) {
    if (!p.holds(BODY_SERVER)) {
        refuse(reply, MODIFY_SERVER, "MODIFY_SERVER without its server record");
        return;
    }
    const std::string site = p.header.siteID();
    const std::string server = p.header.serverID();
    // The header's site and server IDs override those the body names, so the record is always
    // written under the key the header names.
    ServerRecord record = ServerRecord::decode(p.body);
    record.siteID = site;
    record.serverID = server;
    std::optional<ServerRecord> stored = r.readServer(site, server);
    if (!stored) {
        reply.error(MODIFY_SERVER, RESULT_DB_FAILURE);
        return;
    }
    // A changed IP address takes a fresh port from nextPort; an unchanged one keeps the port the
    // body carries.
    if (record.ipAddr != stored->ipAddr) {
        std::optional<int> port = r.nextPort();
        if (!port) {
            reply.error(MODIFY_SERVER, RESULT_DB_FAILURE);
            return;
        }
        record.port = *port;
    }
    // The form rules come first; registrationProblem runs only when they pass.
    std::optional<FormProblem> problem = rules::checkServerRecord(record);
    if (!problem) {
        problem = r.registrationProblem(record, false);
    }
    if (problem) {
        refuse(reply, MODIFY_SERVER, "MODIFY_SERVER: " + problem->message);
        return;
    }
    if (!r.modifyServer(record)) {
        reply.error(MODIFY_SERVER, RESULT_DB_FAILURE);
        return;
    }
    // The answer echoes the request header and body as sent. The group version rises and the
    // server is told its info changed only after the write succeeded, in that order.
    reply.send(p.header, BODY_SERVER, p.body);
    r.bumpGroupVersion(site, server);
    services_.control.tell(site, server, bus::kUmServerInfoChanged);
}

void HostingDispatcher::refuse(Reply& reply, std::uint8_t command, const std::string& reason) {
    services_.log(reason);
    reply.error(command, RESULT_DB_FAILURE);
}

void HostingDispatcher::startServer(const Packet& p, Reply& reply) {
    const std::string site = p.header.siteID();
    const std::string server = p.header.serverID();
    HostedServerControl::Started started = services_.control.startServer(site, server);
    // A status below zero means the start failed, zero means already running, and above zero means
    // started.
    if (started.status < 0) {
        reply.error(START_SERVER, RESULT_START_FAILED);
        return;
    }
    if (started.status == 0) {
        reply.error(START_SERVER, RESULT_ALREADY_RUNNING);
        return;
    }
    ServerRecord answer;
    // The PID field holds five digits; a larger process id is left out rather than cut.
    if (wire::numberFits(started.pid, kPidWidth)) {
        answer.pid = started.pid;
    } else {
        services_.log("OrvaneServer(" + site + "|" + server + ") started as process " +
                      std::to_string(started.pid) + ", too long for the PID field");
    }
    // The body is kServerRecordSize zero bytes; the pid is written only when positive, so an unfit
    // or zero pid leaves its field zero.
    std::string body(kServerRecordSize, '\0');
    if (answer.pid > 0) {
        wire::putNumber(body, kPidAt, kPidWidth, answer.pid);
    }
    reply.send(HostingHeader::forTarget(START_SERVER, site, server), BODY_SERVER, body);
}

void HostingDispatcher::stopServer(Registry& r, const Packet& p, Reply& reply) {
    int result = services_.control.stopServer(r, p.header.siteID(), p.header.serverID());
    // Above zero echoes the header; zero is RESULT_ALREADY_STOPPED and below zero
    // RESULT_STOP_FAILED.
    if (result > 0) {
        reply.send(p.header);
    } else {
        reply.error(STOP_SERVER, result < 0 ? RESULT_STOP_FAILED : RESULT_ALREADY_STOPPED);
    }
}

void HostingDispatcher::delayedStop(Registry& r, const Packet& p, Reply& reply) {
    const std::string site = p.header.siteID();
    // The delay comes from the header's argument field; scheduleDelayedStop turns a negative count
    // into 0.
    int minutes = p.header.argumentNumber();
    // An all-sites stop calls postNotice; a site stop walks the notice over the header's site and
    // server through noticeWalk.
    if (p.command() == STOP_ALLSERVERS_LATER) {
        scheduleDelayedStop(services_, site, minutes, true);
        services_.notices.postNotice();
    } else {
        scheduleDelayedStop(services_, site, minutes, false);
        services_.notices.noticeWalk(r, site, p.header.serverID());
    }
    // The header is echoed once the stop is scheduled, even if the notice file could not be
    // written.
    reply.send(p.header);
}

void HostingDispatcher::sendAllMsg(Registry& r, const Packet& p) {
    // SEND_ALLMSG without a notice body is ignored, and no path sends it an answer.
    if (p.bodyType() != BODY_NOTICE) {
        return;
    }
    // When the notice file cannot be written, the operator is told and no server is notified.
    if (!services_.notices.writeNoticeFileWire(noticeWireText(p.body))) {
        services_.ui.message(texts::kNoticeFileFailed);
        return;
    }
    services_.notices.noticeWalk(r, p.header.siteID(), p.header.serverID());
}

// Example: a statement fails in an Open load, so LOAD_FAILED goes out and the flag becomes true
// because the load is still open; if that load's LOAD_END then fails, no second LOAD_FAILED is
// sent. A statement run alone leaves the flag false, so its next failure answers again.
void HostingDispatcher::loadFailed(ConnectionState& cs, Reply& reply, const std::string& reason) {
    services_.log("Chart load failed: " + reason);
    if (!cs.failureReported) {
        reply.send(HostingHeader(LOAD_FAILED));
    }
    // One answer per load: the rest of a failed load (its statements, its LOAD_END) stays
    // quiet; the next load, or a statement outside a load, gets its own.
    cs.failureReported = cs.load.open();
}

void HostingDispatcher::chartCommand(ThreadState& ts, ConnectionState& cs, const Packet& p,
                                     Reply& reply) {
    db::Database& db = database(ts);
    const db::SiteKey target{p.header.siteID(), p.header.serverID()};
    // The chart functions hand over whole packets, which sendPacked queues as they are.
    auto send = [&reply](std::string packet) { reply.sendPacked(packet); };
    const std::uint8_t code = p.command();
    auto tellLoadFailed = [&](const db::SiteKey& site) {
        services_.control.tell(site.siteID, site.serverID, bus::kAspServerDbWriteFail);
    };

    // REQUEST_GROUPMAP and SEARCH_MEMBER only read, and touch no load state.
    if (code == REQUEST_GROUPMAP) {
        sendChart(db, target, send, services_.log);
    } else if (code == SEARCH_MEMBER) {
        if (!p.holds(BODY_CONDITION)) {
            refuse(reply, SEARCH_MEMBER, "SEARCH_MEMBER without its condition");
            return;
        }
        searchMember(db, target, conditionText(p.body), send, services_.log);
    } else if (code == LOAD_BEGIN) {
        // A second LOAD_BEGIN over an Open load reports the old load's server as failed before
        // begin() starts the new load.
        if (cs.load.state() == ChartLoad::State::Open) {
            services_.log("LOAD_BEGIN with a load open: the open load is dropped");
            tellLoadFailed(cs.load.site());
        }
        services_.control.tell(target.siteID, target.serverID, bus::kAspServerStartLoading);
        cs.load.begin(target);
        // A new load starts with its own LOAD_FAILED still unsent.
        cs.failureReported = false;
    } else if (code == LOAD_END) {
        endLoad(cs, db, reply);
    } else {
        std::string error;
        // A statement packet that cannot become a ChartStatement fails an Open load (notice,
        // markFailed), then answers through loadFailed.
        std::optional<ChartStatement> statement = ChartStatement::fromPacket(p, &error);
        if (!statement) {
            if (cs.load.state() == ChartLoad::State::Open) {
                tellLoadFailed(cs.load.site());
                cs.load.markFailed();
            }
            loadFailed(cs, reply, error);
            return;
        }
        // open() is true for an Open load and for one already failed; wasOpen tells them apart, so
        // the bus notice goes out only on a load's first failure.
        if (cs.load.open()) {
            bool wasOpen = cs.load.state() == ChartLoad::State::Open;
            if (std::optional<std::string> reason = cs.load.stage(std::move(*statement), db)) {
                if (wasOpen) {
                    tellLoadFailed(cs.load.site());
                }
                loadFailed(cs, reply, *reason);
            }
        } else if (std::optional<std::string> reason = ChartLoad::runAlone(*statement, db)) {
            loadFailed(cs, reply, *reason);
        }
    }
}

void HostingDispatcher::endLoad(ConnectionState& cs, db::Database& db, Reply& reply) {
    // The load is the one LOAD_BEGIN named: its server's version rises in the load's own
    // transaction and its server is told, whatever LOAD_END's header says.
    bool wasOpen = cs.load.state() == ChartLoad::State::Open;
    db::SiteKey loadSite = cs.load.site();
    std::size_t staged = cs.load.staged();
    // The timing covers only the commit.
    auto started = std::chrono::steady_clock::now();
    if (std::optional<std::string> reason = cs.load.commit(db)) {
        // A commit failure notifies the server only if the load was still Open; LOAD_FAILED is
        // subject to failureReported.
        if (wasOpen) {
            services_.control.tell(loadSite.siteID, loadSite.serverID, bus::kAspServerDbWriteFail);
        }
        loadFailed(cs, reply, *reason);
        return;
    }
    // Success clears the flag, answers LOAD_OK, logs the count and time, and tells the server to
    // update its group map last.
    cs.failureReported = false;
    reply.send(HostingHeader(LOAD_OK));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - started)
                  .count();
    services_.log("Chart load of " + loadSite.siteID + "|" + loadSite.serverID + ": " +
                  std::to_string(staged) + " statements committed in " + std::to_string(ms) +
                  " ms");
    services_.control.tell(loadSite.siteID, loadSite.serverID, bus::kAspServerUpdateGroupMap);
}

}  // namespace orvane::hosting
