// Several simulated inverters on one line, as a scan meets them: each
// answers its own number with its own identity and values, a silent station
// is not there, a broadcast reaches every station; and the lists of numbers
// an engineer types.
#include "SimTables.h"
#include "VirtualClock.h"
#include "comm/Detector.h"
#include "comm/ProtocolCodec.h"
#include "comm/StationList.h"
#include "data/Catalogue.h"
#include "settings/AppPaths.h"
#include "sim/SimStations.h"
#include "sim/SimulatedPort.h"

#include <QTest>

using namespace vdk;

// The declaration lets Protocol be used as a column type in the data-driven scan test.
Q_DECLARE_METATYPE(vdk::Protocol)

class TestSimStations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stationLists_data();
    void stationLists();
    void scanFindsEachStation_data();
    void scanFindsEachStation();
    void seededValuesDifferInKnownPlaces();
};

void TestSimStations::stationLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("stations"); // empty: refused
    QTest::addColumn<QString>("written");
    // The numbers are sorted and written back as runs of consecutive numbers: {7, 1, 2, 3, 4}
    // gives {1, 2, 3, 4, 7} and "1-4,7".
    QTest::newRow("ranges and singles") << "7,1-4" << QList<int>{1, 2, 3, 4, 7} << "1-4,7";
    QTest::newRow("overlaps once") << "3-5,4,5-6" << QList<int>{3, 4, 5, 6} << "3-6";
    // The whole line is accepted; its stations column is left empty only so that the 64 numbers
    // are not listed, and only the written text is compared.
    QTest::newRow("the whole line") << "0-63" << QList<int>{} << "0-63";
    // 64 lies beyond the highest number, 63, so the whole range is refused.
    QTest::newRow("beyond 63") << "60-64" << QList<int>{} << "";
    QTest::newRow("backwards") << "5-3" << QList<int>{} << "";
    QTest::newRow("not a number") << "1,x" << QList<int>{} << "";
    QTest::newRow("empty") << "" << QList<int>{} << "";
}

void TestSimStations::stationLists() {
    QFETCH(QString, text);
    QFETCH(QList<int>, stations);
    QFETCH(QString, written);
    const auto parsed = ParseStations(text);
    // A refused text is marked by an empty expected text, so parsing succeeds exactly when the
    // written text is non-empty.
    QCOMPARE(parsed.has_value(), !written.isEmpty());
    if (!parsed)
        return;
    if (!stations.isEmpty())
        QCOMPARE(*parsed, stations);
    QCOMPARE(StationsText(*parsed), written);
}

void TestSimStations::scanFindsEachStation_data() {
    QTest::addColumn<Protocol>("protocol");
    QTest::newRow("inverter") << Protocol::Inverter;
    QTest::newRow("modbus") << Protocol::Modbus;
}

// 1, 3 and 7 answer (2 is silent), 7 is another type-form; a broadcast write
// is taken by all of them.
void TestSimStations::scanFindsEachStation() {
    QFETCH(Protocol, protocol);
    SimOptions line;
    line.protocol = protocol;
    line.wireTiming = true;
    SimStations stations(line);
    const ParaDat qm40 = ShippedTable("QM40", "2.10", "-2004");
    const ParaDat qs20 = ShippedTable("QS20", "1.20", "-S2004");
    AppPaths paths(VDK_SHARE_DIR, QString());
    paths.SelectLanguage(QStringLiteral("English"));
    const Catalogue catalogue(paths);
    // Stations 1 to 3 share the QM40 table and 7 uses QS20; station 2 is added and then silenced,
    // so the scan must count it as absent.
    for (int n : {1, 2, 3})
        stations.Add(n, qm40, catalogue.FreqCommNo("QM40"), true);
    stations.Add(7, qs20, catalogue.FreqCommNo("QS20"), true);
    stations.SetSilent(2, true);

    VirtualClock clock;
    SimulatedPort port(stations, clock);
    Detector detector(port, clock);
    // The line found takes the simulated line's baud and parity indexes and protocol, so the
    // detector speaks to the stations as they were set up.
    const LineFound found{QStringLiteral("sim0"), line.baudIndex, line.parityIndex, protocol};
    const qint64 start = clock.Milliseconds();
    const QList<StationFound> scan =
        detector.Scan(found, *ParseStations("0-9"), Detector::ProbeWaitMs(found), catalogue);
    QList<int> numbers;
    for (const StationFound& f : scan) {
        numbers.append(f.number);
        QVERIFY(f.identity.identified);
        // QList::value gives an empty string for an index outside the list, so a wrong type index
        // fails the compare rather than crashing.
        QCOMPARE(catalogue.TypeForms().value(f.identity.typeIndex),
                 f.number == 7 ? "QS20" : "QM40");
    }
    QCOMPARE(numbers, (QList<int>{1, 3, 7}));
    // The seven absent numbers cost a probe wait each, not a time-out each.
    QVERIFY(clock.Milliseconds() - start < 7 * Detector::kProbeTimeoutMs);

    // A broadcast write reaches every station that is there.
    const Request write{QStringLiteral("0007"), false, 'W', QStringLiteral("77"),
                        Addressing{Addressing::Broadcast}};
    // The encoded broadcast is handed to the stations directly, at the virtual clock's time,
    // without going through the detector.
    stations.Handle(CodecOf(protocol).Encode(write), clock.Milliseconds());
    for (int n : {1, 3, 7})
        QCOMPARE(stations.Find(n)->EepromValue(u"0007"), 77);
    // The silent station 2 does not take the broadcast write either.
    QVERIFY(stations.Find(2)->EepromValue(u"0007") != 77);
}

void TestSimStations::seededValuesDifferInKnownPlaces() {
    const ParaDat table = ShippedTable("QM40", "2.10", "-2004");
    SimStations stations(SimOptions{});
    // Passing false keeps station 0 at the shipment values, so it serves as the reference for the
    // seeded stations.
    stations.Add(0, table, QString(), false); // the shipment values
    for (int n : {1, 2})
        stations.Add(n, table, QString(), true);
    // Station 1 has three seeded rows, and station 2's set differs from it, so the seeding depends
    // on the station number.
    QCOMPARE(SimStations::SeededRows(table, 1).size(), 3);
    QVERIFY(SimStations::SeededRows(table, 1) != SimStations::SeededRows(table, 2));
    // Each row is checked in both directions: it differs from station 0 exactly when it is one of
    // the station's seeded rows.
    for (int row = 0; row < table.Count(); ++row) {
        const QString& comNo = table.At(row, ComNo);
        const auto shipped = stations.Find(0)->EepromValue(comNo);
        for (int n : {1, 2})
            QCOMPARE(stations.Find(n)->EepromValue(comNo) != shipped,
                     SimStations::SeededRows(table, n).contains(row));
    }
}

QTEST_GUILESS_MAIN(TestSimStations)
#include "tst_SimStations.moc"
