// The inverter information and trip data read-outs on the simulated QM40:
// the shipped list after a trip, the special numbers, empty lines, absent
// rows and failed reads, and the trip data's bit and value items.
#include "../sim/SimTables.h"
#include "RecordedInverter.h"
#include "data/Catalogue.h"
#include "data/UPara.h"
#include "monitor/InverterInfo.h"
#include "monitor/MonitorCatalogue.h"
#include "settings/IniFile.h"

#include <QTest>

using namespace vdk;

namespace {

// The read-outs on the simulated QM40 -2004, with the shipped catalogues.
struct Bench : RecordedInverter {
    // The bench opens the port before anything else, so both Write and the read-outs in every test
    // can transact from the start; the monitor catalogue comes from the shipped English Info.ini.
    Bench() : RecordedInverter(ShippedTable("QM40", "2.10", "-2004")) {
        link->OpenPort();
        monitor = MonitorCatalogue::Load(
            IniFile(QStringLiteral(VDK_SHARE_DIR "/dat/QM40(2.10)/Info.ini")), "QM40", "Eng");
    }
    // Raw values written to RAM before the read-out; the frames of the
    // writes are forgotten.
    void Write(const QStringList& assignments) {
        // Each assignment is split at its first '=': "FB07=99" writes the raw text "99" to row
        // FB07. A failing QVERIFY leaves only Write, not the calling test.
        for (const QString& a : assignments)
            QVERIFY(
                link->Transact(table.FindRow(a.section('=', 0, 0)), a.section('=', 1), u"P").ok());
        // Frames are cleared after the writes, so frame 0 in the tests is always the access "P
        // FB91 463" written by the read-out, and the frame count measures the read-out alone.
        recorder->frames.clear();
    }
    // The decimal-comma flag defaults to false, so values come out with a point unless a row asks
    // otherwise.
    InfoSources Sources(bool decimalComma = false) {
        return {*link, table, values, monitor, decimalComma};
    }

    MonitorCatalogue monitor;
    AppPaths shipped{QStringLiteral(VDK_SHARE_DIR), QString()};
    // Members are built in declaration order, and this catalogue is built from shipped, so it must
    // stay declared after it.
    Catalogue inverters{shipped};
};

// A list of two titles and `entries` ("label=number").
InfoList ListOf(const QStringList& entries) {
    // The first title pair heads the information report ("Info"); the second heads the trip data
    // ("Trip"). tripData drops the second to get an empty trip title.
    InfoList list{{"Title", "TripTitle"}, {"Info", "Trip"}};
    for (const QString& e : entries) {
        // "CPU :=FE08" gives the label "CPU :" and the number "FE08"; "cr1=-" gives "cr1" and "-",
        // which becomes an empty line.
        list.labels.append(e.section('=', 0, 0));
        list.comNos.append(e.section('=', 1));
    }
    return list;
}

} // namespace

class TestInverterInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedListAfterATrip();
    void informationLines_data();
    void informationLines();
    void noList();
    void tripData_data();
    void tripData();
};

void TestInverterInfo::shippedListAfterATrip() {
    Bench b;
    // Trip code 1 becomes the latest entry, read back as "OC1 Overcurrent during acceleration"
    // while the other three show no trip.
    b.sim->Trip(1);
    b.f.texts.SetLangFile(QStringLiteral(VDK_SHARE_DIR "/lng/English.ini"), "windows-1252");
    const InfoList list = InfoList::Read(b.f.texts);
    const auto info = ReadInverterInfo(b.Sources(), list, b.inverters);
    QVERIFY(info);
    QCOMPARE(info->lines,
             (QStringList{"Inverter Information", "", "Type-Form :QM40", "Capacity :-2004",
                          "CPU Version :2.10", "Rated Voltage (V) :200", "Rated Current (A) :3.0",
                          "", "Past Trip 1 (latest) :OC1 Overcurrent during acceleration",
                          "Past Trip 2 :---- No trip", "Past Trip 3 :---- No trip",
                          "Past Trip 4 :---- No trip", "", "Cumulative Operation Time (h) :0"}));
    QCOMPARE(b.recorder->frames.value(0), QStringLiteral("P FB91 463"));

    InfoReport report = *info;
    AppendTripData(report, b.Sources(), list);
    const QStringList& trip = report.lines;
    // The trip report is the information lines plus one blank separator plus one line per monitor
    // item; its title replaces the information title.
    QCOMPARE(trip.size(), info->lines.size() + 1 + b.monitor.items.size());
    QCOMPARE(trip.first(), QStringLiteral("Trip Information"));
    // After the new title come the information lines without their own title, then the blank
    // separator.
    QCOMPARE(trip.mid(1, info->lines.size()), info->lines.mid(1) + QStringList{""});
    QCOMPARE(report.failedReads, 0);
    QVERIFY(trip.contains("Output frequency : 0.00"));
    QVERIFY(trip.contains("Tripped : ON"));
    QVERIFY(trip.contains("Running : OFF"));
}

void TestInverterInfo::informationLines_data() {
    QTest::addColumn<QStringList>("entries"); // after the two titles
    QTest::addColumn<QStringList>("writes");  // raw values set before
    QTest::addColumn<bool>("mute");           // the inverter hears nothing
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<QStringList>("lines"); // after the title
    QTest::addColumn<int>("reads");         // requests after the access

    // With no entries only the title stays, and no reads follow the access frame.
    QTest::newRow("titles only") << QStringList() << QStringList() << false << false
                                 << QStringList() << 0;
    // The "-" entries read nothing and stand as empty lines, so only the CPU version is requested.
    QTest::newRow("two empty lines where they stand")
        << QStringList{"cr1=-", "CPU :=FE08", "crB=FE08"} << QStringList() << false << false
        << QStringList{"", "CPU :2.10", ""} << 1;
    // Capacity read before any type-form shows "Err" although it is read; after the type-form the
    // same row gives "-2004", so all three count as reads.
    QTest::newRow("capacity before any type-form")
        << QStringList{"Cap. :=FB05", "Type :=FB07", "Cap. again :=FB05"} << QStringList() << false
        << false << QStringList{"Cap. :Err", "Type :QM40", "Cap. again :-2004"} << 3;
    QTest::newRow("unknown type and capacity codes")
        << QStringList{"Type :=FB07", "Cap. :=FB05"} << QStringList{"FB07=99", "FB05=2"} << false
        << false << QStringList{"Type :Err", "Cap. :Err"} << 2;
    // The undefined number 0FFF and "-" both show "-" and send no request.
    QTest::newRow("undefined number")
        << QStringList{"None :=0FFF", "Also none :=-"} << QStringList() << false << false
        << QStringList{"None :-", "Also none :-"} << 0;
    // A code with no text, such as 999, is shown as the bare number.
    QTest::newRow("trip history") << QStringList{"1 :=FE10", "2 :=FE11", "3 :=FE12", "4 :=FE13"}
                                  << QStringList{"FE10=2", "FE11=999", "FE12=0", "FE13=1"} << false
                                  << false
                                  << QStringList{"1 :OC2 Overcurrent during deceleration", "2 :999",
                                                 "3 :---- No trip",
                                                 "4 :OC1 Overcurrent during acceleration"}
                                  << 4;
    QTest::newRow("operation time, 32 bits, times 100")
        << QStringList{"Hours :=FE14"} << QStringList{"FE14=70001"} << false << false
        << QStringList{"Hours :70001"} << 1;
    // FA01's raw 1234 shows two decimals, 12,34, while FE70 shows one, 3,0.
    QTest::newRow("decimals by the scale, decimal comma")
        << QStringList{"Current :=FE70", "Command :=FA01"} << QStringList{"FA01=1234"} << false
        << true << QStringList{"Current :3,0", "Command :12,34"} << 2;
    // With no answer every entry shows "Err.", with a dot, unlike the "Err" given for an unknown
    // code.
    QTest::newRow("no answer") << QStringList{"Type :=FB07", "Cap. :=FB05", "Trip :=FE10",
                                              "Hours :=FE14", "V :=FE71"}
                               << QStringList() << true << false
                               << QStringList{"Type :Err.", "Cap. :Err.", "Trip :Err.",
                                              "Hours :Err.", "V :Err."}
                               << 5;
}

void TestInverterInfo::informationLines() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, writes);
    QFETCH(bool, mute);
    QFETCH(bool, decimalComma);
    QFETCH(QStringList, lines);
    QFETCH(int, reads);
    Bench b;
    b.Write(writes);
    // Muting comes after Write, so the writes still get their answers.
    b.recorder->mute = mute;
    const auto report = ReadInverterInfo(b.Sources(decimalComma), ListOf(entries), b.inverters);
    QVERIFY(report);
    QCOMPARE(report->lines, QStringList{"Info"} + lines);
    QCOMPARE(report->failedReads, mute ? reads : 0);
    QCOMPARE(b.recorder->frames.value(0), QStringLiteral("P FB91 463"));
    // Requests are recorded even when muted: one access frame plus one per read.
    QCOMPARE(b.recorder->frames.size(), 1 + reads);
}

// No list: nothing is read, not even the access written.
void TestInverterInfo::noList() {
    Bench b;
    // An empty list returns no report, and the access is never written.
    QVERIFY(!ReadInverterInfo(b.Sources(), InfoList(), b.inverters));
    QVERIFY(b.recorder->frames.isEmpty());
}

void TestInverterInfo::tripData_data() {
    QTest::addColumn<QString>("word"); // FA01, raw
    QTest::addColumn<bool>("mute");
    QTest::addColumn<bool>("tripTitle"); // the list has its second entry
    QTest::addColumn<QStringList>("lines");

    // Each case expects the title, an empty line, the bit item, the value item and the absent
    // item, which shows "-".
    const auto lines = [](const char* title, const char* bit, const char* value) {
        return QStringList{title, "", QStringLiteral("Bit 12 : ") + bit,
                           QStringLiteral("Command : ") + value, "Absent : -"};
    };
    QTest::newRow("bit 12 set") << "4096" << false << true << lines("Trip", "ON", "40.96");
    QTest::newRow("bit 13 set") << "8192" << false << true << lines("Trip", "OFF", "81.92");
    QTest::newRow("bit 11 set") << "2048" << false << true << lines("Trip", "OFF", "20.48");
    // 61439 is 65535 less 4096: every bit but 12 is set, so bit 12 reads OFF and the value shows
    // 614.39.
    QTest::newRow("every bit but 12") << "61439" << false << true << lines("Trip", "OFF", "614.39");
    QTest::newRow("no answer") << "4096" << true << true << lines("Trip", "Err.", "Err.");
    QTest::newRow("no trip title") << "4096" << false << false << lines("", "ON", "40.96");
}

void TestInverterInfo::tripData() {
    QFETCH(QString, word);
    QFETCH(bool, mute);
    QFETCH(bool, tripTitle);
    QFETCH(QStringList, lines);
    Bench b;
    b.Write({"FA01=" + word});
    // A key longer than four characters is a bit item: "FA01-12" gives number "FA01" and bit 12
    // from the text after the dash. Plain keys keep the default kind.
    const auto item = [](const char* key, const char* name) {
        MonitorItem i;
        i.key = QLatin1String(key);
        i.comNo = i.key.left(4);
        if (i.key.size() > 4) {
            i.kind = MonitorItem::Kind::Bit;
            i.bit = i.key.mid(5).toInt();
        }
        i.name = QLatin1String(name);
        return i;
    };
    b.monitor.items = {item("FA01-12", "Bit 12"), item("FA01", "Command"), item("0FFF", "Absent")};
    b.recorder->mute = mute;
    InfoList list = ListOf({});
    if (!tripTitle)
        list = InfoList{{"Title"}, {"Info"}};
    // The report already counts one failed read, so a muted run ends at 3: the two reads of FA01
    // fail, and the absent item is never read.
    InfoReport report{{"Info", "Information line"}, 1};
    AppendTripData(report, b.Sources(), list);
    // The trip title replaces the first line, and the existing information line follows it before
    // the trip lines.
    QCOMPARE(report.lines, (QStringList{lines.first(), "Information line"} + lines.mid(1)));
    QCOMPARE(report.failedReads, mute ? 3 : 1); // the absent item is not read
}

QTEST_GUILESS_MAIN(TestInverterInfo)
#include "tst_InverterInfo.moc"
