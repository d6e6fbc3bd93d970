// The line log against the simulated inverter on the virtual clock: each
// fault of the line ends in the verdict that names it, the decoded fields
// agree with the frames of both protocols, a write refused before sending is
// logged with nothing sent, detection probes are logged, and the ring keeps
// the newest records with sequence numbers a reader can follow across
// wrap-around and Clear.
#include "../sim/SimTables.h"
#include "DataFixture.h"
#include "VirtualClock.h"
#include "base/ProgramFlags.h"
#include "comm/CommLink.h"
#include "comm/Detector.h"
#include "sim/InverterSim.h"
#include "sim/SimulatedPort.h"

#include <QTest>

using namespace vdk;

Q_DECLARE_METATYPE(vdk::Protocol)
Q_DECLARE_METATYPE(vdk::LineVerdict)

namespace {

// A link numbered 5 to the small table's inverter; `unknown` is a number
// the inverter does not have.
struct Line {
    // Members are built in declaration order, so f, table, sim and clock exist before port and
    // link are built from them. The link's id 5 and protocol match what Options gives the
    // simulator.
    explicit Line(Protocol protocol, const SimOptions& faults = {})
        : sim(Known(), Options(protocol, faults)), port(sim, clock),
          link(port, clock, f.messenger, flags) {
        link.settings.protocol = protocol;
        link.settings.appendNo = true;
        link.settings.id = 5;
        link.SetTable(&table);
        link.OpenPort();
    }
    // The simulator's copy renames row 0902 to 0FFF, so the link can still send 0902 from its own
    // table, but the inverter has no such number.
    static ParaDat Known() {
        ParaDat t = SmallTable();
        t.At(t.FindRow(u"0902"), ComNo) = QStringLiteral("0FFF");
        return t;
    }
    // Whatever faults the caller passes, protocol and id are set to match the link, with a 2 ms
    // latency on each reply.
    static SimOptions Options(Protocol protocol, SimOptions o) {
        o.protocol = protocol;
        o.id = 5;
        o.latencyMs = 2;
        return o;
    }
    TransactResult Read(const char* comNo) {
        return link.Transact(table.FindRow(QString::fromLatin1(comNo)), QString(), u"R");
    }
    // Since returns the records after the given sequence number, so asking from LastSequence() - 1
    // gives just the newest one; value(0) gives an empty record if there is none.
    LineRecord Last() { return link.Log().Since(link.Log().LastSequence() - 1).value(0); }

    DataFixture f;
    ParaDat table = SmallTable();
    InverterSim sim;
    VirtualClock clock;
    SimulatedPort port;
    ProgramFlags flags;
    CommLink link;
    // This number is present in the link's table but not in the simulator's (see Known).
    static constexpr const char* unknown = "0902";
};

const char* Name(Protocol p) {
    return p == Protocol::Modbus ? "modbus" : "inverter";
}

// Builds a record holding only a round trip and a verdict, for the ring and count tests that send
// nothing.
LineRecord Made(quint64 roundTrip, LineVerdict verdict) {
    LineRecord r;
    r.roundTrip = qint32(roundTrip);
    r.verdict = verdict;
    return r;
}

} // namespace

class TestLineLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdictNamesTheFault_data();
    void verdictNamesTheFault();
    void decodedFieldsMatchTheFrames_data();
    void decodedFieldsMatchTheFrames();
    void refusedWriteIsLoggedUnsent();
    void detectionProbesAreLogged();
    void ringKeepsTheNewest();
    void countsAndClear();
    void textAndCsv();
};

void TestLineLog::verdictNamesTheFault_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<LineVerdict>("verdict");
    // Every fault is run in both protocols; only a corrupted reply and an unknown number end in
    // verdicts that differ between them.
    for (Protocol p : {Protocol::Inverter, Protocol::Modbus}) {
        const bool modbus = p == Protocol::Modbus;
        QTest::addRow("%s answered", Name(p)) << p << "none" << LineVerdict::Answered;
        QTest::addRow("%s dropped", Name(p)) << p << "drop" << LineVerdict::NoReply;
        QTest::addRow("%s late", Name(p)) << p << "late" << LineVerdict::NoReply;
        QTest::addRow("%s partial", Name(p)) << p << "partial" << LineVerdict::ShortReply;
        QTest::addRow("%s corrupted", Name(p))
            << p << "corrupt" << (modbus ? LineVerdict::CrcFailure : LineVerdict::ChecksumFailure);
        // A MODBUS slave refuses an unknown register (02); the inverter
        // protocol has no refusal and stays silent.
        QTest::addRow("%s unknown number", Name(p))
            << p << "unknown" << (modbus ? LineVerdict::Exception : LineVerdict::NoReply);
    }
}

// Reads alternate between a 2- and a 4-byte parameter, so that a late reply
// never passes for the answer to the next read. A corrupted header cannot
// begin the reply (not its answer), so the fault's own verdict must appear
// among several reads, and none may pass for an answer.
void TestLineLog::verdictNamesTheFault() {
    QFETCH(Protocol, protocol);
    QFETCH(QString, fault);
    QFETCH(LineVerdict, verdict);
    // The fixed seed makes the simulated faults repeat from run to run. Each rate is set from a
    // comparison, so it is either 1 for the chosen fault or 0.
    SimOptions o;
    o.seed = 3;
    o.lateDelayMs = 300;
    o.dropRate = fault == "drop";
    o.lateRate = fault == "late";
    o.partialRate = fault == "partial";
    o.corruptRate = fault == "corrupt";
    Line l(protocol, o);
    constexpr int kReads = 8;
    QList<LineVerdict> seen;
    for (int i = 0; i < kReads; ++i) {
        const qint64 start = l.clock.now;
        const TransactResult r = l.Read(fault == "unknown" ? Line::unknown
                                        : i % 2            ? "0901"
                                                           : "0000");
        const LineRecord rec = l.Last();
        seen.append(rec.verdict);
        // A transaction is ok exactly when its logged verdict is Answered, so the result and the
        // log cannot disagree.
        QCOMPARE(r.ok(), rec.verdict == LineVerdict::Answered);
        QVERIFY(!rec.request.isEmpty());
        QVERIFY(rec.roundTrip > 0);
        // What came is kept, also when it was not a whole answer; nothing
        // came only when the verdict says so.
        QCOMPARE(rec.reply.isEmpty(), rec.verdict == LineVerdict::NoReply);
        // A corrupted reply still arrives, so it must never be logged as no reply.
        if (fault == "corrupt")
            QVERIFY(rec.verdict != LineVerdict::NoReply);
        if (fault == "drop")
            QVERIFY(rec.reply.isEmpty());
        // Reached only for MODBUS with the unknown number: code 02 comes back as BadReply before
        // the link's delay runs out.
        if (rec.verdict == LineVerdict::Exception) {
            QCOMPARE(rec.exceptionCode, quint8(0x02));
            QCOMPARE(r.failure, TransactResult::BadReply);
            // A refusal is an answer: no waiting for the time-out.
            QVERIFY(l.clock.now - start < l.link.settings.delay);
        }
    }
    // If the expected verdict never appears, the message names the first verdict that was seen.
    QVERIFY2(seen.contains(verdict), qPrintable(LineLog::VerdictText(seen.first())));
    const int answered = int(seen.count(LineVerdict::Answered));
    // With a fault set on every reply, no read may count as answered; with no fault, all eight
    // must.
    QCOMPARE(answered, verdict == LineVerdict::Answered ? kReads : 0);
    // Failed reads still count as exchanges, and every failure counts once.
    QCOMPARE(l.link.Log().Count().exchanges, quint64(kReads));
    QCOMPARE(l.link.Log().Count().failures, quint64(kReads - answered));
}

void TestLineLog::decodedFieldsMatchTheFrames_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<QString>("comNo");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("value");    // written, or read back
    QTest::addColumn<QString>("fields");   // address, command, com. no., value, width
    // The check is left out because rec.request is compared with its sum byte or CRC chopped off.
    QTest::addColumn<QByteArray>("frame"); // the request without its check
    // The inverter frame is 2F, address 05, command, number and value. A 2-byte read gets 8 reply
    // bytes because the number byte is added.
    QTest::newRow("inverter read 2 bytes") << Protocol::Inverter << "0000"
                                           << "R"
                                           << "10"
                                           << "5 R 0000 10 2" << QByteArray("2F05520000");
    QTest::newRow("inverter read 4 bytes") << Protocol::Inverter << "0901"
                                           << "R"
                                           << "70000"
                                           << "5 R 0901 70000 4" << QByteArray("2F054C520901");
    QTest::newRow("inverter write 2 bytes") << Protocol::Inverter << "0000"
                                            << "W"
                                            << "400"
                                            << "5 W 0000 400 2"
                                            << QByteArray("2F05570000"
                                                          "0190");
    // -70000 on four bytes is two's complement, FFFEEE90, after the 4C byte and the P command.
    QTest::newRow("inverter write 4 bytes") << Protocol::Inverter << "0900"
                                            << "P"
                                            << "-70000"
                                            << "5 P 0900 -70000 4"
                                            << QByteArray("2F054C500900"
                                                          "FFFEEE90");
    QTest::newRow("modbus read") << Protocol::Modbus << "0000"
                                 << "R"
                                 << "10"
                                 << "5 03 0000 10 2" << QByteArray("050300000001");
    // MODBUS reads one register even for a 4-byte parameter, so the width shows 2 and the value
    // 65531 fits in 16 bits.
    QTest::newRow("modbus read of a 4-byte parameter")
        << Protocol::Modbus << "0900"
        << "R"
        << "65531"
        << "5 03 0900 65531 2" << QByteArray("050309000001");
    // A MODBUS write shows function 06, and the value 300 is 0x012C.
    QTest::newRow("modbus write") << Protocol::Modbus << "0000"
                                  << "W"
                                  << "300"
                                  << "5 06 0000 300 2" << QByteArray("05060000012C");
}

void TestLineLog::decodedFieldsMatchTheFrames() {
    QFETCH(Protocol, protocol);
    QFETCH(QString, comNo);
    QFETCH(QString, command);
    QFETCH(QString, value);
    QFETCH(QString, fields);
    QFETCH(QByteArray, frame);
    Line l(protocol);
    // Any command but R is a write and sends the value; a read sends an empty value.
    const bool write = command != "R";
    const TransactResult r =
        l.link.Transact(l.table.FindRow(comNo), write ? value : QString(), command);
    QVERIFY(r.ok());
    const LineRecord rec = l.Last();
    QCOMPARE(rec.verdict, LineVerdict::Answered);
    QStringList decoded;
    for (LineLog::Column c :
         {LineLog::Address, LineLog::Command, LineLog::ComNo, LineLog::Value, LineLog::Width})
        decoded.append(LineLog::Field(rec, c));
    QCOMPARE(decoded.join(' '), fields);
    QCOMPARE(LineLog::Field(rec, LineLog::ProtocolColumn), QString(Name(protocol)));
    const bool modbus = protocol == Protocol::Modbus;
    QCOMPARE(rec.request.chopped(modbus ? 2 : 1).toHex().toUpper(), frame);
    // The reply sizes follow from the numbered link: MODBUS write echo 8 and read 7, inverter 8 or
    // 11 when wide.
    QCOMPARE(rec.reply.size(), modbus ? (write ? 8 : 7) : (rec.wide ? 11 : 8));
}

void TestLineLog::refusedWriteIsLoggedUnsent() {
    for (Protocol p : {Protocol::Inverter, Protocol::Modbus}) {
        Line l(p);
        // 70000 does not fit parameter 0000, so the link refuses before encoding. The port sees no
        // request, the record keeps no bytes, and the value and number still show.
        const TransactResult r = l.link.Transact(l.table.FindRow(u"0000"), "70000", u"P");
        QCOMPARE(r.failure, TransactResult::NotWhole);
        QCOMPARE(l.port.RequestsSeen(), 0);
        const LineRecord rec = l.Last();
        QCOMPARE(rec.verdict, LineVerdict::Refused);
        QVERIFY(rec.request.isEmpty());
        QVERIFY(rec.reply.isEmpty());
        QCOMPARE(LineLog::Field(rec, LineLog::Value), QStringLiteral("70000"));
        QCOMPARE(LineLog::Field(rec, LineLog::ComNo), QStringLiteral("0000"));
        QCOMPARE(l.link.Log().Count().failures, quint64(1));
    }
    // A key word reads in hexadecimal: the cycle byte and the key's code.
    LineRecord key;
    // For FA11 with P, 25858 shows as 0x6502: cycle byte 65, key code 02.
    key.comNo = 0xFA11;
    key.command = 'P';
    key.valueText = QStringLiteral("25858");
    QCOMPARE(LineLog::Field(key, LineLog::Value), QStringLiteral("0x6502"));
}

// Found at the tenth combination after the remembered settings: eleven
// probes, the last one answered in MODBUS.
void TestLineLog::detectionProbesAreLogged() {
    SimOptions o;
    o.baudIndex = 4;
    o.parityIndex = 2;
    o.protocol = Protocol::Modbus;
    InverterSim sim(SmallTable(), o);
    VirtualClock clock;
    SimulatedPort port(sim, clock);
    LineLog log;
    Detector detector(port, clock, &log);
    // The remembered settings are tried first; every probe, answered or not, is written to the log
    // handed to the detector.
    QVERIFY(detector.Detect({"p"}, LineFound{"p", 3, 1, Protocol::Inverter}));
    const QList<LineRecord> records = log.Since(0);
    QCOMPARE(records.size(), 11);
    for (const LineRecord& r : records.first(10))
        QCOMPARE(r.verdict, LineVerdict::NoReply);
    QCOMPARE(records.last().verdict, LineVerdict::Answered);
    QCOMPARE(records.last().protocol, Protocol::Modbus);
    QCOMPARE(records.last().comNo, quint16(0x0000));
}

// The ring holds kCapacity (10 000) records, and each record's round trip is set to its running
// index so its place can be checked.
void TestLineLog::ringKeepsTheNewest() {
    LineLog log;
    quint64 read = 0;
    QList<quint64> seen;
    // A reader that looks every 3000 records keeps up; one that looks after
    // 12 500 finds only the newest 10 000.
    for (int i = 1; i <= 12500; ++i) {
        log.Record(Made(i, LineVerdict::Answered));
        if (i % 3000 == 0)
            for (const LineRecord& r : log.Since(read))
                seen.append(read = r.sequence);
    }
    QCOMPARE(seen.size(), 12000);
    QCOMPARE(seen.last(), quint64(12000));
    QCOMPARE(log.Size(), LineLog::kCapacity);
    QCOMPARE(log.LastSequence(), quint64(12500));
    const QList<LineRecord> all = log.Since(0);
    QCOMPARE(all.size(), LineLog::kCapacity);
    // Records 1 to 2500 were overwritten; the first left is 2501, and its round trip of 2501 shows
    // that it is really that record.
    QCOMPARE(all.first().sequence, quint64(2501));
    QCOMPARE(all.first().roundTrip, 2501);
    QCOMPARE(all.last().sequence, quint64(12500));
    // The last poll ended at 12000, so the 500 records after it are new.
    const QList<LineRecord> fresh = log.Since(read);
    QCOMPARE(fresh.size(), 500);
    QCOMPARE(fresh.first().sequence, quint64(12001));
    // Asking from the last sequence returns nothing: Since is exclusive.
    QVERIFY(log.Since(log.LastSequence()).isEmpty());
}

void TestLineLog::countsAndClear() {
    LineLog log;
    QList<quint64> heard;
    log.OnRecorded([&](const LineRecord& r) { heard.append(r.sequence); });
    log.Record(Made(100, LineVerdict::Answered));
    log.Record(Made(2010, LineVerdict::NoReply));
    // The refused record counts as an exchange and a failure, but not in the mean: (100 + 2010 +
    // 50) / 3 = 720.
    log.Record(Made(0, LineVerdict::Refused)); // never sent: no round trip
    log.Record(Made(50, LineVerdict::CrcFailure));
    const LineLog::Counts c = log.Count();
    QCOMPARE(c.exchanges, quint64(4));
    QCOMPARE(c.failures, quint64(3));
    QCOMPARE(c.meanRoundTrip, qint64(720));
    QCOMPARE(c.worstRoundTrip, qint64(2010));
    // The OnRecorded callback fires once per record, in order, with sequences that start at 1.
    QCOMPARE(heard, (QList<quint64>{1, 2, 3, 4}));

    // Clear empties the ring and resets the counts and the worst round trip, but not the sequence
    // counter.
    log.Clear();
    QCOMPARE(log.Size(), 0);
    QCOMPARE(log.Count().exchanges, quint64(0));
    QCOMPARE(log.Count().worstRoundTrip, qint64(0));
    QVERIFY(log.Since(0).isEmpty());
    // Numbers go on, so a reader's last number still means "what is new".
    log.Record(Made(7, LineVerdict::Answered));
    // The record after Clear is number 5, so a reader that last saw 4 finds it.
    QCOMPARE(log.Since(4).size(), 1);
    QCOMPARE(log.Since(4).first().sequence, quint64(5));
}

void TestLineLog::textAndCsv() {
    LineRecord r = LineRecordOf(Protocol::Modbus, {"FA10", false, 'P', "1,5", {}});
    r.time = 123456;
    r.roundTrip = 87;
    r.verdict = LineVerdict::Exception;
    r.exceptionCode = 0x02;
    r.request = QByteArray::fromHex("FB06FA100001");
    r.reply = QByteArray::fromHex("FB8602");
    // Time and round trip are kept in tenths of a millisecond: 123456 prints as 12.3456 s and 87
    // as 8.7 ms. The MODBUS address FB prints as 251, and the command as the function 06.
    QCOMPARE(LineLog::Text(r),
             QStringLiteral("12.3456  modbus  251  06  FA10  1,5  2  exception 02  "
                            "8.7 ms  > FB 06 FA 10 00 01  < FB 86 02"));
    LineRecord refused = LineRecordOf(Protocol::Inverter, {"0900", true, 'W', "1.5", {}});
    refused.verdict = LineVerdict::Refused;
    // A refused record, never sent, shows - for its address, round trip and bytes; its width is 4
    // because it is wide.
    QCOMPARE(LineLog::Text(refused),
             QStringLiteral("0.0000  inverter  -  W  0900  1.5  4  refused, "
                            "does not fit  -  > -  < -"));
    // Each line ends in \r\n, so splitting on \n leaves a \r on the header and each row, plus an
    // empty last part: four in all.
    const QList<QByteArray> csv = LineLog::Csv({r, refused}).split('\n');
    QCOMPARE(csv.size(), 4);
    QCOMPARE(csv[0], QByteArray("time s,protocol,address,command,com. no.,value,width,verdict,"
                                "round trip ms,request,reply\r"));
    // Fields holding a comma, such as 1,5, are quoted.
    QCOMPARE(csv[1], QByteArray("12.3456,modbus,251,06,FA10,\"1,5\",2,exception 02,8.7,"
                                "FB 06 FA 10 00 01,FB 86 02\r"));
    // Where the text shows -, the CSV leaves the field empty.
    QCOMPARE(csv[2], QByteArray("0.0000,inverter,,W,0900,1.5,4,\"refused, does not fit\",,,\r"));
}

QTEST_GUILESS_MAIN(TestLineLog)
#include "tst_LineLog.moc"
