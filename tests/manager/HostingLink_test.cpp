// The hosting link's framing against a byte-exact peer on 127.0.0.1: packets cut anywhere by
// the network, a body of the wrong size dropped without losing the packets after it, a length
// field of "0" with a body type, delivery in order while a handler runs a nested event loop
// (as a message box does), requests dropped while there is no connection, and a refused
// connect retried while the patience lasts.

#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "FreePort.h"
#include "hosting/protocol/ChartRecords.h"
#include "hosting/protocol/HostingCommand.h"
#include "hosting/protocol/Packet.h"
#include "manager/link/HostingLink.h"

using namespace orvane;
using namespace orvane::hosting;
using namespace orvane::manager;

namespace {

constexpr int kBoundMs = 10000;

std::string groupPacket(const std::string& id) {
    return pack(HostingHeader(GROUP_ADD), BODY_GROUP, GroupRecord{"부서", id, 0, 1}.encode());
}

}  // namespace

class HostingLinkTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void packetsCutAnywhereArriveWholeAndInOrder();
    void aWrongSizedBodyIsDroppedAndTheRestKept();
    void aNestedEventLoopInAHandlerKeepsTheOrder();
    void requestsWithoutAConnectionAreDropped();
    void aRefusedConnectIsTriedAgainWhileThePatienceLasts();

  private:
    // Connects a link to the peer; the peer's side of the connection.
    QTcpSocket* connectLink(HostingLink& link);
    QStringList received_;

    std::unique_ptr<QTcpServer> peer_;
};

void HostingLinkTest::init() {
    peer_ = std::make_unique<QTcpServer>();
    QVERIFY(peer_->listen(QHostAddress::LocalHost));
    received_.clear();
}

void HostingLinkTest::cleanup() {
    peer_.reset();
}

QTcpSocket* HostingLinkTest::connectLink(HostingLink& link) {
    connect(&link, &HostingLink::packetReceived, this, [this](const Packet& p) {
        std::string id = p.bodyType() == BODY_GROUP ? GroupRecord::decode(p.body).groupID : "";
        received_.append(QString::fromStdString(std::string(hostingCommandName(p.command())) +
                                                (id.empty() ? "" : " " + id)));
    });
    QSignalSpy connected(&link, &HostingLink::connected);
    link.open();
    if (!peer_->waitForNewConnection(kBoundMs)) {
        return nullptr;
    }
    QTcpSocket* side = peer_->nextPendingConnection();
    if (!QTest::qWaitFor([&] { return connected.count() == 1; }, kBoundMs)) {
        return nullptr;
    }
    return side;
}

void HostingLinkTest::packetsCutAnywhereArriveWholeAndInOrder() {
    HostingLink link(LinkTarget{"127.0.0.1", peer_->serverPort(), "s", "v"});
    QTcpSocket* side = connectLink(link);
    QVERIFY(side != nullptr);
    const std::string bytes = pack(HostingHeader(GROUPMAP_BEGIN)) + groupPacket("0001") +
                              groupPacket("0002") + pack(HostingHeader(GROUPMAP_END));
    // Pieces of 1, 69, 2, 100, ... bytes: every cut of a header and a body.
    const std::size_t cuts[] = {1, 69, 2, 100, 7};
    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        std::size_t n = std::min(cuts[i % std::size(cuts)], bytes.size() - at);
        side->write(bytes.data() + at, static_cast<qint64>(n));
        QVERIFY(side->waitForBytesWritten(kBoundMs));
        QCoreApplication::processEvents();
        at += n;
    }
    QTRY_COMPARE_WITH_TIMEOUT(received_.size(), 4, kBoundMs);
    QCOMPARE(received_,
             (QStringList{"GROUPMAP_BEGIN", "GROUP_ADD 0001", "GROUP_ADD 0002", "GROUPMAP_END"}));
}

void HostingLinkTest::aWrongSizedBodyIsDroppedAndTheRestKept() {
    HostingLink link(LinkTarget{"127.0.0.1", peer_->serverPort(), "s", "v"});
    QTcpSocket* side = connectLink(link);
    QVERIFY(side != nullptr);
    // A group body of 40 bytes announced as 40: not the type's 88, dropped whole.
    std::string shortBody = pack(HostingHeader(GROUP_ADD), BODY_GROUP, std::string(40, 'x'));
    // A length field of "0" carries no body, whatever its type byte says.
    HostingHeader zero(GROUPMAP_END);
    zero.setBody(BODY_SUMMARY, 0);
    std::string zeroLength(zero.bytes());
    const std::string bytes = shortBody + groupPacket("0003") + zeroLength;
    side->write(bytes.data(), static_cast<qint64>(bytes.size()));
    QTRY_COMPARE_WITH_TIMEOUT(received_.size(), 2, kBoundMs);
    QCOMPARE(received_, (QStringList{"GROUP_ADD 0003", "GROUPMAP_END"}));
}

void HostingLinkTest::aNestedEventLoopInAHandlerKeepsTheOrder() {
    HostingLink link(LinkTarget{"127.0.0.1", peer_->serverPort(), "s", "v"});
    QTcpSocket* side = connectLink(link);
    QVERIFY(side != nullptr);
    bool nested = false;
    connect(&link, &HostingLink::packetReceived, this, [&](const Packet& p) {
        if (p.command() != LOAD_FAILED || nested) {
            return;
        }
        // A message box's loop: more bytes arrive meanwhile.
        nested = true;
        std::string more = groupPacket("0009") + pack(HostingHeader(GROUPMAP_END));
        side->write(more.data(), static_cast<qint64>(more.size()));
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        received_.append("box closed");
    });
    const std::string bytes = pack(HostingHeader(LOAD_FAILED)) + groupPacket("0008");
    side->write(bytes.data(), static_cast<qint64>(bytes.size()));
    QTRY_COMPARE_WITH_TIMEOUT(received_.size(), 5, kBoundMs);
    QCOMPARE(received_, (QStringList{"LOAD_FAILED", "box closed", "GROUP_ADD 0008",
                                     "GROUP_ADD 0009", "GROUPMAP_END"}));
}

void HostingLinkTest::requestsWithoutAConnectionAreDropped() {
    HostingLink link(LinkTarget{"127.0.0.1", peer_->serverPort(), "site", "server"});
    QSignalSpy sent(&link, &HostingLink::packetSent);
    link.sendCommand(REQUEST_GROUPMAP);  // never opened
    QCOMPARE(sent.count(), 0);
    QTcpSocket* side = connectLink(link);
    QVERIFY(side != nullptr);
    link.sendCommand(REQUEST_GROUPMAP);
    link.sendCommand(MANAGER_ALIVE);
    QTRY_VERIFY_WITH_TIMEOUT(side->bytesAvailable() >= 140, kBoundMs);
    std::optional<Packet> request = parse(side->read(70).toStdString());
    std::optional<Packet> alive = parse(side->read(70).toStdString());
    QVERIFY(request && alive);
    QCOMPARE(request->header.siteID(), std::string("site"));
    QCOMPARE(request->header.serverID(), std::string("server"));
    QCOMPARE(alive->command(), static_cast<std::uint8_t>(MANAGER_ALIVE));
    QCOMPARE(alive->header.siteID(), std::string());
    // The peer goes: closed() once, and requests are dropped again.
    QSignalSpy closed(&link, &HostingLink::closed);
    side->close();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, kBoundMs);
    QVERIFY(!link.exists());
    link.sendCommand(REQUEST_GROUPMAP);
    QCOMPARE(sent.count(), 2);
}

void HostingLinkTest::aRefusedConnectIsTriedAgainWhileThePatienceLasts() {
    const std::uint16_t port = test::freeLoopbackPort();
    HostingLink refused(LinkTarget{"127.0.0.1", port, "s", "v"});
    QSignalSpy failed(&refused, &HostingLink::connectFailed);
    refused.open();  // no patience: the first refusal is final
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kBoundMs);

    HostingLink patient(LinkTarget{"127.0.0.1", port, "s", "v"});
    QSignalSpy connected(&patient, &HostingLink::connected);
    QSignalSpy patientFailed(&patient, &HostingLink::connectFailed);
    patient.open(std::chrono::seconds(10));
    // Refused once (it waits to try again), then the port listens.
    QTRY_VERIFY_WITH_TIMEOUT(!patient.exists(), kBoundMs);
    QTcpServer late;
    QVERIFY(late.listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kBoundMs);
    QCOMPARE(patientFailed.count(), 0);
}

QTEST_MAIN(HostingLinkTest)
#include "HostingLink_test.moc"
