// The monitoring set-up without its window: defaults, the alarm and trip
// slots, the counts of reads and points, the entry rules, [Monitor], and the
// figures of continuous mode.
#include "DataFixture.h"
#include "data/ParaDat.h"
#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorSetup.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"

#include <QTest>

using namespace vdk;

// Each slot checks one rule of the set-up without a window; entries, continuousPlans and
// voltageClass are table-driven, with their _data slots feeding rows through QFETCH.
class TestMonitorSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fitFillsEachTracesBand();
    void defaults();
    void alarmAndTripTakeTheLastSlots();
    void entries_data();
    void entries();
    void setupSurvivesARestartForTheSameInverter();
    void eraseKeepsTheMonitorFolder();
    void continuousPlans_data();
    void continuousPlans();
    void figuresOfTheClock();
    void optionsNeedWhatTheyShow();
    void voltageClass_data();
    void voltageClass();
};

// A fresh set-up selects five slots. Each slot has its own index as item, a multiplier of 1.0, no
// offset and its default colour. Five reads give 1250 / 5 = 250 points per channel, and the next
// test gets 1250 for a single read.
void TestMonitorSetup::defaults() {
    const MonitorSetup s;
    QCOMPARE(s.SelectedCount(), 5);
    for (int i = 0; i < kMonitorSlots; ++i) {
        QCOMPARE(s.slots[i].item, i);
        QCOMPARE(s.slots[i].Multiplier(), 1.0);
        QCOMPARE(s.slots[i].offset, 0);
        QCOMPARE(s.slots[i].colour, MonitorSetup::kDefaultColours[i]);
    }
    QCOMPARE(s.max, QStringLiteral("100"));
    QCOMPARE(s.PointsPerChannel(), 250);
}

void TestMonitorSetup::alarmAndTripTakeTheLastSlots() {
    MonitorSetup s;
    for (MonitorSlot& slot : s.slots)
        slot.selected = false;
    s.slots[0].selected = true;
    QCOMPARE(s.ReadsPerSample(), 1);
    QCOMPARE(s.PointsPerChannel(), 1250);
    s.slots[1].selected = s.slots[2].selected = s.slots[9].selected = true;
    // With alarm and trip both on, slots 8 and 9 are hidden, so slot 9's selection stops counting.
    // The three visible selected slots and the two extra reads give 5 reads, and 1250 / 5 = 250
    // points.
    s.ApplyAlarmTripSlots(true, true);
    QVERIFY(!s.slots[8].visible && !s.slots[9].visible);
    QCOMPARE(s.UsableSlots(), 8);
    QCOMPARE(s.ReadsPerSample(), 5); // CH10 no longer counts
    QCOMPARE(s.PointsPerChannel(), 250);
    s.ApplyAlarmTripSlots(true, false);
    QVERIFY(s.slots[8].visible && !s.slots[9].visible);
    s.minReadTime = 100;
    // Here the minimum time base is 100 × 4 × 5 = 2000 ms.
    QCOMPARE(s.MinTimeBaseMs(), 100 * 4 * 5);
    for (MonitorSlot& slot : s.slots)
        slot.selected = false;
    // With nothing selected and neither alarm nor trip read, there are no reads, and the points
    // per channel come out as 0.
    s.ApplyAlarmTripSlots(false, false);
    QCOMPARE(s.PointsPerChannel(), 0);
}

// Rows with message 42 are clamped into range: 0.05 becomes 0.1, 12 becomes 10.0, -3 becomes 0 and
// 600 becomes 500. Rows with 0 are accepted. Rows with 68 are not numbers and keep their text.
void TestMonitorSetup::entries_data() {
    QTest::addColumn<bool>("multiplier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("position");
    // The shown text is rounded but the position is cut, and multiplier positions count tenths. So
    // 2.57 shows 2.6 at position 25, while offset 7.9 shows 8 at position 7.
    QTest::newRow("multiplier 0.05") << true << "0.05" << 42 << "0.1" << 1;
    QTest::newRow("multiplier 12") << true << "12" << 42 << "10.0" << 100;
    QTest::newRow("multiplier 2.57") << true << "2.57" << 0 << "2.6" << 25;
    QTest::newRow("multiplier text") << true << "x" << 68 << "x" << 0;
    QTest::newRow("multiplier nan") << true << "nan" << 68 << "nan" << 0;
    QTest::newRow("offset -3") << false << "-3" << 42 << "0" << 0;
    QTest::newRow("offset 600") << false << "600" << 42 << "500" << 500;
    QTest::newRow("offset 7.9") << false << "7.9" << 0 << "8" << 7;
    QTest::newRow("offset nan") << false << "NaN" << 68 << "NaN" << 0;
}

void TestMonitorSetup::entries() {
    QFETCH(bool, multiplier);
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(QString, shown);
    QFETCH(int, position);
    const SlotEntry e = multiplier ? CheckSlotMultiplier(text) : CheckSlotOffset(text);
    QCOMPARE(e.message, message);
    QCOMPARE(e.shown, shown);
    // Text rejected with message 68 has no meaningful position, so those rows skip the position
    // check.
    if (message != 68)
        QCOMPARE(e.position, position);
}

void TestMonitorSetup::setupSurvivesARestartForTheSameInverter() {
    DataFixture f;
    IniFile settings(f.tree.Path("VDK330Q.ini"));
    const InverterIdentity qm40{"QM40", "-2004", "2.10", "English", "Eng"};
    MonitorSetup s;
    s.slots[6].selected = true;
    s.slots[6].item = 12;
    s.slots[6].multiplier = 7; // 0.7 stays 0.7
    s.slots[6].offset = 40;
    s.slots[6].colour = 0x123456;
    s.max = "250";
    s.triggerChannel = 3;
    // Save stores the set-up under this inverter's identity. Restore then takes that identity and
    // the count of items: item 12 is kept here because 20 items cover it.
    QVERIFY(s.Save(settings, qm40));
    MonitorSetup again;
    again.Restore(settings, qm40, 20);
    QVERIFY(again.slots[6].selected);
    QCOMPARE(again.slots[6].item, 12);
    QCOMPARE(again.slots[6].multiplier, 7);
    QCOMPARE(again.slots[6].offset, 40);
    QCOMPARE(again.slots[6].colour, quint32(0x123456));
    QCOMPARE(again.max, QStringLiteral("250"));
    QCOMPARE(again.triggerChannel, 3);
    // Fewer items: an index beyond the list becomes the first item.
    MonitorSetup fewer;
    fewer.Restore(settings, qm40, 10);
    QCOMPARE(fewer.slots[6].item, 0);
    // Saved for another CPU version: the defaults, as a whole.
    MonitorSetup other;
    other.Restore(settings, {"QM40", "-2004", "3.05", "English", "Eng"}, 20);
    QVERIFY(!other.slots[6].selected);
    QCOMPARE(other.max, QStringLiteral("100"));
}

// Erase removes the keys Save wrote to [Monitor] but keeps MonPath, which was written before.
void TestMonitorSetup::eraseKeepsTheMonitorFolder() {
    DataFixture f;
    IniFile settings(f.tree.Path("VDK330Q.ini"));
    QVERIFY(settings.WriteString("Monitor", "MonPath", "/data/mon"));
    QVERIFY(MonitorSetup().Save(settings, {"QM40", "-2004", "2.10", "English", "Eng"}));
    QVERIFY(MonitorSetup::Erase(settings));
    QCOMPARE(settings.ReadSection("Monitor"), QStringList{"MonPath"});
}

// In every row, samples = minutes × 60 / seconds. For example, 120 × 60 / 10 = 720, 30 × 60 / 300
// = 6 and 1440 × 60 / 10 = 8640.
void TestMonitorSetup::continuousPlans_data() {
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("timeBase");
    QTest::newRow("120 min, 10 s, one channel") << 120 << 10 << 1250 << 720 << 2 << 100.0;
    QTest::newRow("30 min, 300 s") << 30 << 300 << 1250 << 6 << 1 << 1500.0;
    QTest::newRow("1440 min, 10 s, five reads") << 1440 << 10 << 250 << 8640 << 996 << 49800.0;
}

void TestMonitorSetup::continuousPlans() {
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, points);
    QFETCH(int, samples);
    QFETCH(int, k);
    QFETCH(double, timeBase);
    const ContinuousPlan plan = PlanContinuous(minutes, seconds, points);
    QCOMPARE(plan.samples, samples);
    QCOMPARE(plan.decimation, k);
    QCOMPARE(plan.timeBaseSeconds, timeBase);
}

void TestMonitorSetup::figuresOfTheClock() {
    QCOMPARE(RunWord(0.5 * 200), 6400); // 0.5 s/div: a sample every 100 ms
    QCOMPARE(RunWord(0.5 * 200) + 1, 6401);
    // MinReadTime gives 100 for both 0 and 23 with a second argument of 50, and steps up to 200 at
    // 149.
    QCOMPARE(MinReadTime(23, 50), 100);
    QCOMPARE(MinReadTime(0, 50), 100);
    QCOMPARE(MinReadTime(149, 50), 200);
}

// Alarm and trip display need their words and their names; the drive keys
// FA10 and FA11.
void TestMonitorSetup::optionsNeedWhatTheyShow() {
    ParaDat table;
    // The table has FC90 and FC91 but only FA10 of the two key words. The catalogue gives trip
    // names but no alarm names, so only trip display is granted.
    table.Load({"FC91,0,0,Alarm,Fc91,,2,0,0,65535,0,0,,,,1,0",
                "FC90,0,0,Trip,Fc90,,2,0,0,65535,0,0,,,,1,0",
                "FA10,0,0,Key mode,Fb09,,2,0,0,1,0,0,,,RAM,1,0"},
               QStringLiteral("0*"));
    MonitorCatalogue catalogue;
    catalogue.tripKeys = {"0", "1"};
    catalogue.tripNames = {"none", "OC1"};
    EnvironmentOptions o;
    o.MonMode4 = true;
    o.MonMode2 = true;
    o.MonMode2Multi = 250;
    const MonitorOptions m = MonitorOptionsOf(o, table, catalogue, false);
    QVERIFY(!m.alarm); // no alarm names
    QVERIFY(m.trip);
    QVERIFY(m.stopAtTrip);
    QVERIFY(!m.driveKeys); // no FA11
    // A MonMode2Multi of 250 comes back as a free unit factor of 2.5.
    QCOMPARE(m.freeUnitFactor.value_or(0), 2.5);
}

// As the rows show, the class is the digit after a leading hyphen and an optional S. For example,
// -S4015 gives 4 and 2004 gives 2, while -X004 and a bare hyphen give none.
void TestMonitorSetup::voltageClass_data() {
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<int>("digit"); // -1 none
    QTest::newRow("plain") << "-2004" << 2;
    QTest::newRow("S series") << "-S4015" << 4;
    QTest::newRow("no hyphen") << "2004" << 2;
    QTest::newRow("not a digit") << "-X004" << -1;
    QTest::newRow("empty") << "-" << -1;
}

void TestMonitorSetup::voltageClass() {
    QFETCH(QString, capacity);
    QFETCH(int, digit);
    QCOMPARE(VoltageClass(capacity).value_or(-1), digit);
}

// Three traces share a plot of 150: the first fills the upper third but a
// tenth of it at each edge; the second, offset at most down to 0, stays
// inside the middle third; a flat one inside the lowest.
void TestMonitorSetup::fitFillsEachTracesBand() {
    MonitorRecord r;
    r.active[0] = r.active[3] = r.active[5] = true;
    for (int x = 0; x <= 50; ++x) {
        r.elapsedMs.append(x * 100);
        r.values[0].append(x);
        r.values[3].append(20 + x / 5.0);
        r.values[5].append(7);
    }
    const auto fits = FitTraces(r, 150);
    // Slot 1 was never marked active, so it gets no fit.
    QVERIFY(!fits[1]);
    const auto plotted = [&](int slot, double v) {
        return v * fits[slot]->multiplier / 10.0 + fits[slot]->offset;
    };
    QCOMPARE(fits[0]->multiplier, 8); // 40 of the band's 50 for a range of 50
    // Slot 0 runs from 0 to 50. 0 × 8 / 10 + 105 = 105 and 50 × 8 / 10 + 105 = 145, five inside
    // each edge of the upper band from 100 to 150.
    QCOMPARE(plotted(0, 0), 105.0);
    QCOMPARE(plotted(0, 50), 145.0);
    QVERIFY(plotted(3, 20) >= 55 && plotted(3, 30) <= 95);
    QCOMPARE(fits[3]->offset, 0);
    QVERIFY(plotted(5, 7) >= 5 && plotted(5, 7) <= 45);
    // An empty record yields no fit, even for slot 0.
    QVERIFY(!FitTraces(MonitorRecord(), 100)[0]);
}

QTEST_GUILESS_MAIN(TestMonitorSetup)
#include "tst_MonitorSetup.moc"
