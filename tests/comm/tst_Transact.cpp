// The transaction engine on a scripted port and the virtual clock: when a
// reply is in time, which replies fail, the MODBUS silent interval, the
// indicator, the communication check and the inverter type check.
#include "DataFixture.h"
#include "ScriptedPort.h"
#include "base/ProgramFlags.h"
#include "comm/CommLink.h"
#include "data/Catalogue.h"

#include <QTest>

using namespace vdk;

// Registers Protocol with Qt's meta-type system; replyMustAnswerTheRequest and panelRead need this
// to hold a Protocol in their data columns and read it back with QFETCH.
Q_DECLARE_METATYPE(vdk::Protocol)

namespace {

// Turns hex text into raw bytes, so the frames below can be written as readable hex, e.g.
// Hex("2F52") gives the two bytes 0x2F 0x52.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A link on the fixture's table (0000 is row 0, 0900 a signed 4-byte row).
struct Link {
    // Loads the fixture before handing its table to the link. The port is opened with default
    // settings so that each transaction finds an open port; failureReasons closes it again to
    // reach NoPort.
    Link() {
        f.Load();
        link.SetTable(&f.table);
        // Each change of the commands-enabled state is appended, in order, so communicationCheck
        // can compare the whole sequence, including the case where nothing changed.
        link.OnCommandsEnabled([this](bool on) { enabled.append(on); });
        port.OpenPort(PortSettings{});
    }
    // Members are built in this order. port takes clock, and link takes port, clock, f.messenger
    // and flags by argument, so these lines must not be reordered.
    DataFixture f;
    VirtualClock clock;
    // The port shares the link's virtual clock, so reply delays and time-outs show up as clock.now
    // without any real waiting.
    ScriptedPort port{clock};
    // MonitorBusy in these flags makes CommunicationCheck leave the port and the commands-enabled
    // state alone.
    ProgramFlags flags;
    CommLink link{port, clock, f.messenger, flags};
    // The commands-enabled states reported by the link, oldest first.
    QList<bool> enabled;
};

// Replies to a read of 0000 with value 600.
const QByteArray kInverterReply = Hex("2F5200000258DB");

// The inverter's reply to `command` for parameter `number` with `value`.
QByteArray InverterReply(char command, quint16 number, int value) {
    // The frame is 2F, the command letter, the number high byte then low byte, and the value high
    // byte then low byte, so only the value's low 16 bits are kept.
    QByteArray r = Hex("2F");
    r.append(command).append(char(number >> 8)).append(char(number & 0xFF));
    r.append(char(value >> 8)).append(char(value & 0xFF));
    // A one-byte ByteSum over every byte before it. For kInverterReply, 2F+52+00+00+02+58 gives
    // DB, which matches the constant.
    return r.append(char(ByteSum(r.constData(), r.size())));
}

// Appends the CRC low byte first and the high byte second, as the MODBUS RTU frames in this file
// expect.
QByteArray WithCrc(QByteArray frame) {
    const quint16 crc = Crc16(frame.constData(), frame.size());
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

} // namespace

// Each name_data/name pair is data-driven: QtTest runs the test slot once per row that its _data
// slot adds.
class TestTransact : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replyTiming_data();
    void replyTiming();
    void modbusFrameGap_data();
    void modbusFrameGap();
    void replyMustAnswerTheRequest_data();
    void replyMustAnswerTheRequest();
    void lateModbusReadReplyIsDrained();
    void failureReasons_data();
    void failureReasons();
    void maintenanceAccess_data();
    void maintenanceAccess();
    void indicator();
    void broadcastWritesAskOnce();
    void communicationCheck_data();
    void communicationCheck();
    void inverterTypeCheck_data();
    void inverterTypeCheck();
    void replyToRaw_data();
    void replyToRaw();
    void panelRead_data();
    void panelRead();
};

// The link's time-out here is 200 ms. A reply that arrives at 200 ms is in time and one at 201 ms
// is not. Failures that wait for more bytes, such as silence or a short frame, end at 201 ms.
void TestTransact::replyTiming_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<QString>("comNo");
    QTest::addColumn<bool>("error");
    QTest::addColumn<qint64>("elapsed");
    QTest::newRow("at once") << kInverterReply << qint64(5) << "0000" << false << qint64(5);
    QTest::newRow("exactly at the time-out")
        << kInverterReply << qint64(200) << "0000" << false << qint64(200);
    QTest::newRow("one ms late") << kInverterReply << qint64(201) << "0000" << true << qint64(201);
    QTest::newRow("silence") << QByteArray() << qint64(0) << "0000" << true << qint64(201);
    QTest::newRow("short") << kInverterReply.left(6) << qint64(5) << "0000" << true << qint64(201);
    // The frame is whole but its sum is one too high (DC instead of DB), so the failure comes at
    // once, at 5 ms, without waiting out the time-out.
    QTest::newRow("bad sum") << Hex("2F5200000258DC") << qint64(5) << "0000" << true << qint64(5);
    // Bytes trailing a complete and correct frame do not spoil it.
    QTest::newRow("extra bytes") << kInverterReply + "xyz" << qint64(5) << "0000" << false
                                 << qint64(5);
}

void TestTransact::replyTiming() {
    QFETCH(QByteArray, reply);
    QFETCH(qint64, delay);
    QFETCH(QString, comNo);
    QFETCH(bool, error);
    QFETCH(qint64, elapsed);
    Link l;
    l.port.replies.enqueue({reply, delay});
    const qint64 start = l.clock.now;
    // Reads row 0000 with no value; a read has nothing to write.
    const TransactResult r = l.link.Transact(l.f.table.FindRow(comNo), QString(), u"R");
    QCOMPARE(!r.ok(), error);
    QCOMPARE(l.link.LastFailed(), error);
    // A failed exchange leaves value at 0, never a partial result.
    QCOMPARE(r.value, error ? 0u : 600u);
    QCOMPARE(l.clock.now - start, elapsed);
    // The request is 2F 52 00 00 followed by the sum 2F+52 = 81; the literal is split in two only
    // for readability.
    QCOMPARE(l.port.sent, QList<QByteArray>{Hex("2F520000"
                                                "81")});
    // RTS is dropped exactly once per exchange, whatever the outcome.
    QCOMPARE(l.port.rtsDropped, 1);
}

void TestTransact::modbusFrameGap_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<qint64>("elapsed");
    // Slave FB, function 03, byte count 02, and data 0258 (600), then the CRC.
    const QByteArray good = WithCrc(Hex("FB03020258"));
    QByteArray bad = good;
    // Byte 6 is the CRC high byte (bytes 0–4 are the frame, 5 is the CRC low byte), so flipping
    // its lowest bit breaks only the check.
    bad[6] = char(bad[6] ^ 0x01);
    // 9600 baud: 3.5 characters of silence (4.011 ms) after the reply's last
    // byte, so the clock then reads 14 ms (14.021).
    QTest::newRow("complete reply") << good << false << qint64(10 + 4);
    QTest::newRow("CRC error still keeps the gap") << bad << true << qint64(10 + 4);
    // When nothing arrived there is no last byte to time a gap from, so the clock stops at the 201
    // ms time-out.
    QTest::newRow("no gap after a time-out") << QByteArray() << true << qint64(201);
    // ... and the line is heard out for a time-out before the next request.
    QTest::newRow("a second frame on its heels: not trusted")
        << good + good << true << qint64(10 + 4 + 201);
    // A function-04 reply to a function-03 read is not taken as the answer, even with a correct
    // CRC; the link waits out the time-out.
    QTest::newRow("other function code: not the answer")
        << WithCrc(Hex("FB04020258")) << true << qint64(201);
}

void TestTransact::modbusFrameGap() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(qint64, elapsed);
    Link l;
    l.link.settings.protocol = Protocol::Modbus;
    l.port.replies.enqueue({reply, 10});
    const TransactResult r = l.link.Transact(0, QString(), u"R");
    QCOMPARE(!r.ok(), error);
    QCOMPARE(r.value, error ? 0u : 600u);
    QCOMPARE(l.clock.now, elapsed);
}

void TestTransact::replyMustAnswerTheRequest_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<int>("number"); // -1: no number, 255: broadcast
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<qint64>("elapsed");
    // The sum DC is DB plus one, because the number 0001 adds one, so this is a valid frame for
    // the wrong parameter.
    const QByteArray other = Hex("2F5200010258DC"); // 0001's reply
    const Protocol inv = Protocol::Inverter;
    const Protocol mb = Protocol::Modbus;
    QTest::newRow("another parameter's reply") << inv << -1 << "R" << other << true << qint64(201);
    // 57 is 'W', and E0 is DB plus the five that 'W' adds over 'R': a valid reply to another
    // command.
    QTest::newRow("another command's reply")
        << inv << -1 << "R" << Hex("2F5700000258E0") << true << qint64(201);
    QTest::newRow("another inverter's reply")
        << inv << 1 << "R" << Hex("2F025200000258DD") << true << qint64(201);
    // A reply in one burst with replies to earlier requests (a line that held
    // them back) is not sure: the line is heard out for a time-out.
    QTest::newRow("backlog: an earlier reply, then the answer")
        << inv << -1 << "R" << other + kInverterReply << true << qint64(5 + 201);
    QTest::newRow("backlog: the answer, then an earlier reply")
        << inv << -1 << "R" << kInverterReply + other << true << qint64(5 + 201);
    // Three stray bytes ahead of a correct frame do not stop the answer from being found at 5 ms.
    QTest::newRow("noise, then the answer") << inv << -1 << "R"
                                            << "\x2F\x2F/R" + kInverterReply << false << qint64(5);
    // On a broadcast line, a reply carrying number 07 is accepted for a request that named no
    // single inverter.
    QTest::newRow("broadcast: any inverter's number")
        << inv << 255 << "R" << Hex("2F075200000258E2") << false << qint64(5);
    QTest::newRow("modbus: another slave's reply")
        << mb << 1 << "R" << WithCrc(Hex("0203020258")) << true << qint64(201);
    // A one-register read expects byte count 02; 04 makes the reply unacceptable even though its
    // CRC is correct.
    QTest::newRow("modbus: wrong byte count")
        << mb << 1 << "R" << WithCrc(Hex("0103040258")) << true << qint64(201);
    QTest::newRow("modbus: echo of another register")
        << mb << 1 << "W" << WithCrc(Hex("010600010258")) << true << qint64(201);
    // The late read reply, the 4 ms gap and then the echo arrive in one burst; the link distrusts
    // the burst and listens for a further time-out, which gives 5+4+201.
    QTest::newRow("modbus backlog: a late read reply, then the echo")
        << mb << 1 << "W" << WithCrc(Hex("0103020007")) + WithCrc(Hex("010600000258")) << true
        << qint64(5 + 4 + 201);
}

void TestTransact::replyMustAnswerTheRequest() {
    QFETCH(Protocol, protocol);
    QFETCH(int, number);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(qint64, elapsed);
    Link l;
    l.link.settings.protocol = protocol;
    // -1 means no number byte is sent (id 0), and 255 selects broadcast (douhou) instead of an
    // appended number.
    l.link.settings.appendNo = number >= 0 && number < 255;
    l.link.settings.douhou = number == 255;
    l.link.settings.id = std::max(number, 0);
    l.port.replies.enqueue({reply, 5});
    // A value of "600" makes a write echo carry 0258, the same payload as a read reply of 600.
    const TransactResult r = l.link.Transact(0, QStringLiteral("600"), command);
    QCOMPARE(!r.ok(), error);
    QCOMPARE(r.value, error ? 0u : 600u);
    QCOMPARE(l.clock.now, elapsed);
}

// A MODBUS read reply names no register: after a time-out, the next read
// waits until the late reply has passed (or the line stayed quiet), so the
// late reply cannot pass for the next parameter's value.
void TestTransact::lateModbusReadReplyIsDrained() {
    Link l;
    l.link.settings.protocol = Protocol::Modbus;
    // An empty reply means the line stays silent, so this first read ends in NoAnswer at 201 ms.
    l.port.replies.enqueue({QByteArray(), 0});
    QCOMPARE(l.link.Transact(0, QString(), u"R").failure, TransactResult::NoAnswer);
    QCOMPARE(l.clock.now, 201);
    // A quiet line: the next read goes out one time-out after the time-out.
    l.port.replies.enqueue({WithCrc(Hex("FB03020258")), 5});
    const TransactResult r = l.link.Transact(0, QString(), u"R");
    QVERIFY(r.ok());
    QCOMPARE(r.value, 600u);
    QCOMPARE(l.port.sent.size(), 2);
    // After a time-out, the next MODBUS read is sent only after another 200 ms of quiet. This
    // keeps a late reply from being taken as the next parameter's value.
    QVERIFY(l.clock.now >= 201 + 200);
    // No wait after a reply that came.
    const qint64 before = l.clock.now;
    l.port.replies.enqueue({WithCrc(Hex("FB03020258")), 5});
    l.link.Transact(0, QString(), u"R");
    // The previous read was answered, so no drain wait comes first: only the 5 ms reply delay and
    // the 4 ms frame gap.
    QCOMPARE(l.clock.now, before + 5 + 4);
}

// Why an exchange failed, and whether the request reached the line.
void TestTransact::failureReasons_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("sent");
    QTest::newRow("answered") << 0 << "R"
                              << "" << true << kInverterReply << int(TransactResult::None) << 1;
    QTest::newRow("no such row") << -1 << "R"
                                 << "" << true << kInverterReply << int(TransactResult::NoParameter)
                                 << 0;
    QTest::newRow("not a whole number")
        << 0 << "W"
        << "1.5" << true << kInverterReply << int(TransactResult::NotWhole) << 0;
    // 70000 does not fit in two bytes; it is reported as NotWhole and never sent.
    QTest::newRow("beyond two bytes")
        << 0 << "P"
        << "70000" << true << kInverterReply << int(TransactResult::NotWhole) << 0;
    // Refusals that are caught before the line (no row, bad value, closed port) send nothing;
    // silence and a bad sum send one request.
    QTest::newRow("port closed") << 0 << "R"
                                 << "" << false << kInverterReply << int(TransactResult::NoPort)
                                 << 0;
    QTest::newRow("silence") << 0 << "R"
                             << "" << true << QByteArray() << int(TransactResult::NoAnswer) << 1;
    QTest::newRow("bad sum") << 0 << "R"
                             << "" << true << Hex("2F5200000258DC") << int(TransactResult::BadReply)
                             << 1;
}

void TestTransact::failureReasons() {
    QFETCH(int, row);
    QFETCH(QString, command);
    QFETCH(QString, value);
    QFETCH(bool, portOpen);
    QFETCH(QByteArray, reply);
    QFETCH(int, failure);
    QFETCH(int, sent);
    Link l;
    // The constructor opened the port, so it is closed here to make Transact find it shut.
    if (!portOpen)
        l.port.ClosePort();
    l.port.replies.enqueue({reply, 5});
    const TransactResult r = l.link.Transact(row, value, command);
    QCOMPARE(int(r.failure), failure);
    QCOMPARE(r.ok(), failure == TransactResult::None);
    // LastFailed follows the outcome of the most recent Transact, including refusals that never
    // reached the port.
    QCOMPARE(l.link.LastFailed(), !r.ok());
    QCOMPARE(r.value, r.ok() ? 600u : 0u);
    QCOMPARE(l.port.sent.size(), sent);
}

// The maintenance parameters open with 463 and close with 0, both to FB91 in
// RAM; a table without FB91 has nothing to open, and nothing is sent.
void TestTransact::maintenanceAccess_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("withAccess");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("written"); // empty: nothing sent
    QTest::addColumn<bool>("ok");
    QTest::newRow("open") << true << true << true << "463" << true;
    QTest::newRow("close") << false << true << true << "0" << true;
    QTest::newRow("open, no answer") << true << true << false << "463" << false;
    QTest::newRow("close, no answer") << false << true << false << "0" << false;
    QTest::newRow("open, no FB91") << true << false << true << "" << true;
    QTest::newRow("close, no FB91") << false << false << true << "" << true;
}

void TestTransact::maintenanceAccess() {
    QFETCH(bool, open);
    QFETCH(bool, withAccess);
    QFETCH(bool, answered);
    QFETCH(QString, written);
    QFETCH(bool, ok);
    Link l;
    if (!withAccess) {
        // Renaming the FB91 row, followed by Finish(Disp()), leaves a table in which
        // HasMaintenanceAccess, checked next, finds no FB91.
        l.f.table.At(l.f.table.FindRow(kMaintenanceAccess), ComNo) = "FB92";
        l.f.table.Finish(l.f.table.Disp());
    }
    QCOMPARE(l.link.HasMaintenanceAccess(), withAccess);
    // The echo of the P write to FB91 carries the written value; without it the open or close call
    // returns false.
    if (answered)
        l.port.replies.enqueue({InverterReply('P', 0xFB91, written.toInt()), 1});
    QCOMPARE(open ? l.link.OpenMaintenanceAccess() : l.link.CloseMaintenanceAccess(), ok);
    // The expected frame is one P request to FB91 with 463 to open or 0 to close; with no FB91 the
    // expected list is empty.
    const QList<QByteArray> frames =
        written.isEmpty()
            ? QList<QByteArray>{}
            : QList<QByteArray>{EncodeInverterRequest(Request{"FB91", false, 'P', written, {}})};
    QCOMPARE(l.port.sent, frames);
}

// On a broadcast line the first write asks: No sends nothing and asks again
// next time, Yes holds for the rest of the run. Reads never ask, nor does a
// line that addresses one inverter.
void TestTransact::broadcastWritesAskOnce() {
    int asked = 0;
    QList<bool> answers{false, true};
    Link l;
    l.link.settings.douhou = true;
    // QList::value returns false beyond the list, so after the two scripted answers (No, then Yes)
    // any further ask would be refused.
    l.link.confirmBroadcast = [&] { return answers.value(asked++); };
    l.link.Transact(0, QString(), u"R");
    QCOMPARE(asked, 0);
    const qsizetype reads = l.port.sent.size();
    // The first broadcast write asks, gets No, and returns Declined without sending anything.
    QCOMPARE(l.link.Transact(0, "600", u"P").failure, TransactResult::Declined);
    QCOMPARE(l.port.sent.size(), reads);
    l.link.Transact(0, "600", u"P");
    // The Yes from the write above still holds, so this W write does not ask again; asked stays 2
    // and two frames go out.
    l.link.Transact(0, "601", u"W");
    QCOMPARE(asked, 2);
    QCOMPARE(l.port.sent.size(), reads + 2);

    Link one;
    // This lambda would count an ask and refuse. On a line without douhou it is never called, so
    // asked stays 2 and the write goes out.
    one.link.confirmBroadcast = [&] { return ++asked, false; };
    one.link.Transact(0, "600", u"P");
    QCOMPARE(asked, 2);
    QCOMPARE(one.port.sent.size(), 1);
}

void TestTransact::indicator() {
    Link l;
    QCOMPARE(l.link.indicator.Current(), CommIndicator::NoLink);
    l.port.replies.enqueue({kInverterReply, 5});
    l.link.Transact(0, QString(), u"R");
    // A completed exchange shows Busy until 300 ms after it started.
    QCOMPARE(l.link.indicator.Current(), CommIndicator::Busy);
    // The reply came at 5 ms, so now+294 is 299 ms: still too early, and Update reports no change.
    QVERIFY(!l.link.indicator.Update(l.clock.now + 294)); // 299 ms after the start
    QVERIFY(l.link.indicator.Update(300));
    QCOMPARE(l.link.indicator.Current(), CommIndicator::Ready);
    // The reply queue is empty now, so this read meets silence, the indicator falls to NoLink and
    // no timer is left pending.
    l.link.Transact(0, QString(), u"R"); // silence
    QCOMPARE(l.link.indicator.Current(), CommIndicator::NoLink);
    QCOMPARE(l.link.indicator.TimerDue(), -1);
    // A row that is not there never reaches the port.
    QCOMPARE(l.link.Transact(-1, QString(), u"R").failure, TransactResult::NoParameter);
    QVERIFY(l.link.LastFailed());
    QCOMPARE(l.port.sent.size(), 2);
}

void TestTransact::communicationCheck_data() {
    QTest::addColumn<bool>("monitorBusy");
    QTest::addColumn<bool>("failOpen");
    QTest::addColumn<bool>("without0000");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("answers") << false << false << false << kInverterReply << true
                             << QList<bool>{true} << QList<int>{};
    QTest::newRow("silent") << false << false << false << QByteArray() << false
                            << QList<bool>{false} << QList<int>{};
    QTest::newRow("port does not open")
        << false << true << false << kInverterReply << false << QList<bool>{false} << QList<int>{3};
    QTest::newRow("no 0000 in the table")
        << false << false << true << kInverterReply << false << QList<bool>{false} << QList<int>{};
    QTest::newRow("monitoring: nothing touched")
        << true << false << false << kInverterReply << false << QList<bool>{} << QList<int>{};
}

void TestTransact::communicationCheck() {
    QFETCH(bool, monitorBusy);
    QFETCH(bool, failOpen);
    QFETCH(bool, without0000);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<int>, messages);
    Link l;
    const int opensBefore = l.port.opens;
    l.flags.MonitorBusy = monitorBusy;
    l.port.failOpen = failOpen;
    if (without0000) {
        // Renaming row 0 leaves the table without 0000, which the check needs to read; it then
        // fails without any message.
        l.f.table.At(0, ComNo) = "0AAA";
        l.f.table.Finish(l.f.table.Disp());
    }
    l.port.replies.enqueue({reply, 5});
    QCOMPARE(l.link.CommunicationCheck(), ok);
    QCOMPARE(l.enabled, enabled);
    QCOMPARE(l.f.dialogs.Numbers(), messages);
    if (monitorBusy)
        QCOMPARE(l.port.opens, opensBefore);
    if (failOpen)
        QCOMPARE(l.link.indicator.Current(), CommIndicator::NoLink);
}

void TestTransact::inverterTypeCheck_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("text"); // empty: no warning
    QTest::newRow("as loaded") << 3 << 1 << "";
    QTest::newRow("other capacity") << 3 << 2 << "M79AB-2K\n\nM76\n";
    QTest::newRow("unknown capacity") << 3 << 9 << "M79ABErr\n\nM78\n";
    QTest::newRow("other type") << 65 << 0 << "M79CDErr\n\nM75\nM78";
    QTest::newRow("unknown type") << 7 << 1 << "M79ErrErr\n\nM77\nM78";
}

void TestTransact::inverterTypeCheck() {
    QFETCH(int, type);
    QFETCH(int, capacity);
    QFETCH(QString, text);
    Link l;
    // Rewrites this identity's table file with only 0000, FB91 (RAM), FB07 and FB05, then reloads,
    // so the check reads exactly those rows.
    l.f.tree.Write("dat/AB(1)/AB(Eng).inv", "0000,0,10,A,F00,,2,0,0,400,0,0,#,1,-,0,1\r\n"
                                            "FB91,0,0,B,M,,2,0,0,999,0,0,#,1,RAM,1,0\r\n"
                                            "FB07,0,0,C,M,,2,0,0,999,0,0,#,1,-,1,0\r\n"
                                            "FB05,0,0,D,M,,2,0,0,999,0,0,#,1,-,1,0\r\n");
    l.f.Load();
    l.port.replies.enqueue(
        {Hex("2F50FB9101CF") + "x", 1}); // access write echo (sum is not checked here)
    // The type is read from FB07 and the capacity from FB05, in that order, after the access
    // write.
    l.port.replies.enqueue({InverterReply('R', 0xFB07, type), 1});
    l.port.replies.enqueue({InverterReply('R', 0xFB05, capacity), 1});
    l.link.InverterTypeCheck(Catalogue(l.f.paths),
                             InverterIdentity{"AB", "-1K", "1", "English", "Eng"});
    // The check first opens the maintenance parameters by writing 463 to FB91 with P.
    QCOMPARE(l.port.sent.first(), EncodeInverterRequest(Request{"FB91", false, 'P', "463", {}}));
    if (text.isEmpty()) {
        QVERIFY(l.f.dialogs.messages.isEmpty());
        return;
    }
    // A mismatch raises message 79 only, and its text differs between a capacity mismatch and a
    // type mismatch.
    QCOMPARE(l.f.dialogs.Numbers(), QList<int>{79});
    QCOMPARE(l.f.dialogs.messages.first().text, text);
    QCOMPARE(l.f.dialogs.messages.first().icon, MsgIcon::Exclamation);
}

void TestTransact::replyToRaw_data() {
    // wide selects 32-bit rather than 16-bit, and negativeLow selects a signed rather than an
    // unsigned reading.
    QTest::addColumn<quint32>("reply");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("negativeLow");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("unsigned 16") << 0xFFFFu << false << false << qint64(65535);
    QTest::newRow("signed 16") << 0xFFFFu << false << true << qint64(-1);
    QTest::newRow("signed 32") << 0xFFFFFFFEu << true << true << qint64(-2);
    QTest::newRow("unsigned 32") << 0xFFFFFFFEu << true << false << qint64(4294967294);
    // A MODBUS reply carries only 16 bits even for a 4-byte signed parameter, so 0xFFFF is read as
    // a signed 16-bit value, giving -1.
    QTest::newRow("MODBUS reply of a 4-byte signed") << 0xFFFFu << false << true << qint64(-1);
}

void TestTransact::replyToRaw() {
    QFETCH(quint32, reply);
    QFETCH(bool, wide);
    QFETCH(bool, negativeLow);
    QFETCH(qint64, raw);
    QCOMPARE(ReplyToRaw(reply, wide, negativeLow), raw);
}

// The key pad's panel read: its own frames, ten data bytes, a check that
// must hold, and twice the time-out in the inverter protocol.
void TestTransact::panelRead_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<int>("id"); // -1 no number
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<bool>("read");
    const QByteArray data = Hex("0607083F0000000001FF");
    // Appends the ByteSum of head plus data; damaged adds one to make the check fail.
    const auto inverter = [&](const QByteArray& head, bool damaged = false) {
        QByteArray r = head + data;
        r.append(char(ByteSum(r.constData(), r.size()) + (damaged ? 1 : 0)));
        return r;
    };
    // The request sum is 2F+52+FC+10 = 18D, of which only the low byte 8D is kept; with number 05
    // it becomes 92.
    QTest::newRow("inverter") << Protocol::Inverter << -1 << Hex("2F52FC108D")
                              << inverter(Hex("2F52FC10")) << qint64(0) << true;
    QTest::newRow("inverter, number byte") << Protocol::Inverter << 5 << Hex("2F0552FC1092")
                                           << inverter(Hex("2F0552FC10")) << qint64(0) << true;
    QTest::newRow("inverter, damaged checksum")
        << Protocol::Inverter << -1 << Hex("2F52FC108D") << inverter(Hex("2F52FC10"), true)
        << qint64(0) << false;
    // With a 200 ms time-out, 390 ms is inside the inverter protocol's doubled wait and 410 ms is
    // beyond it.
    QTest::newRow("inverter, within twice the time-out")
        << Protocol::Inverter << -1 << Hex("2F52FC108D") << inverter(Hex("2F52FC10")) << qint64(390)
        << true;
    QTest::newRow("inverter, beyond twice the time-out")
        << Protocol::Inverter << -1 << Hex("2F52FC108D") << inverter(Hex("2F52FC10")) << qint64(410)
        << false;
    // The MODBUS request reads five registers from FC10, which are the ten data bytes; the reply's
    // byte count is 0A.
    QTest::newRow("modbus") << Protocol::Modbus << 5 << WithCrc(Hex("0503FC100005"))
                            << WithCrc(Hex("05030A") + data) << qint64(0) << true;
    // MODBUS gets no doubled wait, so a reply at 210 ms misses the 200 ms time-out.
    QTest::newRow("modbus, one time-out only")
        << Protocol::Modbus << 5 << WithCrc(Hex("0503FC100005")) << WithCrc(Hex("05030A") + data)
        << qint64(210) << false;
    QByteArray badCrc = WithCrc(Hex("05030A") + data);
    // Flipping the lowest bit of the last byte (the CRC high byte) breaks only the CRC.
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
    QTest::newRow("modbus, damaged CRC")
        << Protocol::Modbus << 5 << WithCrc(Hex("0503FC100005")) << badCrc << qint64(0) << false;
}

void TestTransact::panelRead() {
    QFETCH(Protocol, protocol);
    QFETCH(int, id);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(qint64, delay);
    QFETCH(bool, read);
    Link l;
    l.link.settings.protocol = protocol;
    // The 200 ms time-out that the delay rows are measured against.
    l.link.settings.delay = 200;
    l.link.settings.appendNo = id >= 0;
    l.link.settings.id = std::max(id, 0);
    l.port.replies.enqueue({reply, delay});
    const auto block = l.link.ReadPanel();
    QCOMPARE(l.port.sent, QList<QByteArray>{request});
    QCOMPARE(block.has_value(), read);
    if (read)
        QCOMPARE(*block, Hex("0607083F0000000001FF"));
    // A good panel read leaves the indicator at Ready; any failure leaves it at NoLink.
    QCOMPARE(l.link.indicator.Current(), read ? CommIndicator::Ready : CommIndicator::NoLink);
    // RTS is dropped once for the panel exchange as well, whether or not the read succeeded.
    QCOMPARE(l.port.rtsDropped, 1);
}

// The tests need no widgets, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestTransact)
#include "tst_Transact.moc"
