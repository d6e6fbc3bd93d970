// The monitor chart's arithmetic without the chart: scrolling while
// sampling, zoom by entry and by click, panning inside the record, the
// trigger marker's place and level, and the layout every output draws from
// (grid lines, labels, traces cut at the plot's edges).
#include "monitor/ChartGeometry.h"
#include "monitor/CursorReadout.h"
#include "monitor/MonitorRun.h"

#include <QTest>

using namespace vdk;

Q_DECLARE_METATYPE(AxisRange)
Q_DECLARE_METATYPE(ChartPolyline)

using Runs = std::vector<ChartPolyline>;
Q_DECLARE_METATYPE(Runs)

namespace QTest {
template <> char* toString(const AxisRange& r) {
    return toString(QStringLiteral("%1..%2").arg(r.min).arg(r.max));
}
template <> char* toString(const Runs& runs) {
    QStringList text;
    for (const ChartPolyline& run : runs) {
        QStringList points;
        for (const ChartPoint& p : run)
            points.append(QStringLiteral("(%1,%2)").arg(p.x).arg(p.y));
        text.append(points.join(QLatin1Char(' ')));
    }
    return toString(text.join(QStringLiteral(" | ")));
}
} // namespace QTest

class TestChartGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void views_data();
    void views();
    void cursors();
    void marker_data();
    void marker();
    void valueLabels_data();
    void valueLabels();
    void layout();
    void timeLabels_data();
    void timeLabels();
    void clipped_data();
    void clipped();
};

// Plot 600 pixels wide centred at 300; every view of a record of 250.
void TestChartGeometry::views_data() {
    QTest::addColumn<AxisRange>("result");
    QTest::addColumn<AxisRange>("expected");
    QTest::newRow("scroll: inside the view") << Scrolled({0, 100}, 50, 0) << AxisRange{0, 100};
    QTest::newRow("scroll: five from the edge") << Scrolled({0, 100}, 96, 0) << AxisRange{1, 101};
    QTest::newRow("scroll: after a held part") << Scrolled({20, 120}, 96, 20) << AxisRange{1, 101};
    QTest::newRow("zoom 50 from the start") << Zoomed({0, 250}, 50, 250) << AxisRange{0, 125};
    QTest::newRow("zoom pulled back inside") << Zoomed({200, 250}, 50, 250) << AxisRange{125, 250};
    QTest::newRow("click at the centre narrows around it")
        << ZoomedAt({0, 250}, 95, 250, 300, 300, 600) << AxisRange{6, 244};
    QTest::newRow("click at the right edge stays inside")
        << ZoomedAt({0, 250}, 95, 250, 600, 300, 600) << AxisRange{13, 250};
    QTest::newRow("click at the left edge from 0")
        << ZoomedAt({0, 125}, 45, 250, 0, 300, 600) << AxisRange{0, 112};
    QTest::newRow("pan") << Panned({0, 100}, 10, 250) << AxisRange{10, 110};
    QTest::newRow("pan before the start refused") << Panned({0, 100}, -1, 250) << AxisRange{0, 100};
    QTest::newRow("pan beyond the end refused")
        << Panned({150, 250}, 1, 250) << AxisRange{150, 250};
    QTest::newRow("panned to a start, inside the record")
        << PannedTo({0, 50}, 70, 100) << AxisRange{50, 100};
    QTest::newRow("twice around the centre")
        << ZoomedBy({0, 100}, 0.5, 50, 100) << AxisRange{25, 75};
    QTest::newRow("twice around the pointer: it stays put")
        << ZoomedBy({0, 100}, 0.5, 90, 100) << AxisRange{45, 95};
    QTest::newRow("out: kept inside the record")
        << ZoomedBy({25, 75}, 2, 30, 100) << AxisRange{0, 100};
    QTest::newRow("in: no narrower than a tenth")
        << ZoomedBy({0, 10}, 0.5, 5, 100) << AxisRange{0, 10};
}

void TestChartGeometry::views() {
    QFETCH(AxisRange, result);
    QFETCH(AxisRange, expected);
    QCOMPARE(result, expected);
}

// Two cursors on a continuous record of 2 samples a point: each reads its
// point's sample at that sample's own time; between them the least, the
// greatest and the mean of every sample, in either order of the cursors.
void TestChartGeometry::cursors() {
    MonitorRecord r;
    r.kind = MonitorRecord::Kind::Continuous;
    r.decimation = 2;
    r.active[0] = r.active[3] = true;
    for (int x = 0; x < 10; ++x) {
        r.elapsedMs.append(x * 1000 + (x == 5 ? 400 : 0));
        r.values[0].append(x);
        r.values[3].append(x % 2 ? 10 : -10);
    }
    for (const auto& [a, b] : {std::pair{1, 3}, std::pair{3, 1}}) {
        const std::optional<CursorReadout> c = ReadCursors(r, a, b);
        QVERIFY(c);
        QCOMPARE(a < b ? c->sampleA : c->sampleB, 3);
        QCOMPARE(a < b ? c->secondsB : c->secondsA, 7.0);
        QCOMPARE(c->channels.size(), 2);
        const CursorChannel& first = c->channels[0];
        QCOMPARE(first.slot, 0);
        QCOMPARE(a < b ? first.b - first.a : first.a - first.b, 4.0);
        QCOMPARE(first.min, 3.0);
        QCOMPARE(first.max, 7.0);
        QCOMPARE(first.mean, 5.0);
        QCOMPARE(c->channels[1].slot, 3);
        QCOMPARE(c->channels[1].min, -10.0);
        QCOMPARE(c->channels[1].mean, 10.0 / 5);
    }
    QCOMPARE(ReadCursors(r, 2, 2)->secondsA, 5.4); // a late sample keeps its time
    QCOMPARE(ReadCursors(r, -4, 99)->sampleB, 9);  // kept inside the record
    QVERIFY(!ReadCursors(MonitorRecord(), 0, 1));
}

// A plot from 13 to 239 pixels (half height 113).
void TestChartGeometry::marker_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("back"); // the level the marker gives back
    QTest::newRow("full scale at the plot's top") << 100 << 100 << 6 << 100;
    QTest::newRow("0 at the bottom") << 0 << 100 << 232 << 0;
    QTest::newRow("the middle") << 50 << 100 << 119 << 50;
    QTest::newRow("odd full scale: the top gives one less") << 105 << 105 << 6 << 104;
    QTest::newRow("500 on a scale of 100: above the plot") << 500 << 100 << -898 << 500;
}

void TestChartGeometry::marker() {
    QFETCH(int, level);
    QFETCH(int, fullScale);
    QFETCH(int, top);
    QFETCH(int, back);
    QCOMPARE(MarkerTop(level, fullScale, 13, 226), top);
    QCOMPARE(LevelAtMarker(top, fullScale, 13, 226), back);
    QCOMPARE(MarkerTopInside(top, 13, 226), std::clamp(top, 6, 232));
}

void TestChartGeometry::valueLabels_data() {
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("whole quarters") << 100 << QStringList{"0", "25", "50", "75", "100"};
    QTest::newRow("halves") << 150 << QStringList{"0.0", "37.5", "75.0", "112.5", "150.0"};
    QTest::newRow("quarters") << 101 << QStringList{"0.00", "25.25", "50.50", "75.75", "101.00"};
}

// No label states a value its grid line is not at.
void TestChartGeometry::valueLabels() {
    QFETCH(int, fullScale);
    QFETCH(QStringList, labels);
    const ChartLayout layout = LayOutChart({{0, 100}, fullScale, {}, {}}, {0, 0, 100, 100}, {});
    QStringList found;
    for (const ChartTick& tick : layout.valueTicks)
        found.append(tick.label);
    QCOMPARE(found, labels);
}

// A plot 200 wide from x 10 and 100 high from y 20 showing samples 50..150
// at a full scale of 200: the grid spans the plot, and a trace lands where
// its samples are and is cut at the edges.
void TestChartGeometry::layout() {
    MonitorRecord record;
    record.active[0] = record.active[2] = true;
    record.elapsedMs = {0, 100, 200};
    record.setup.multiplier[0] = record.setup.multiplier[2] = 10; // x 1
    record.setup.offset[2] = 20;
    for (int slot : {0, 1, 2})
        record.values[slot] = {100, 100, 100};
    const ChartTraces traces = TracesOf(record);
    QVERIFY(traces[1].empty()); // not active
    QCOMPARE(traces[2][1], (ChartPoint{1, 120}));

    ChartTraces shifted;
    shifted[0] = {{0, 100}, {100, 100}, {200, 250}};
    const ChartLayout layout = LayOutChart({{50, 150}, 200, {}, {}}, {10, 20, 200, 100}, shifted);
    QCOMPARE(int(layout.timeTicks.size()), kTimeDivisions + 1);
    QCOMPARE(layout.timeTicks.front().at, 10.0);
    QCOMPARE(layout.timeTicks[1].at, 20.0);
    QCOMPARE(layout.timeTicks.back().at, 210.0);
    QCOMPARE(layout.valueTicks.front().at, 120.0);
    QCOMPARE(layout.valueTicks.back().at, 20.0);
    const Runs expected{{{10, 70}, {110, 70}, {210, 32.5}}};
    QCOMPARE(layout.traces[0], expected);
    QCOMPARE(XAtPlot({50, 150}, {10, 20, 200, 100}, 110), 100.0); // the way back
    QVERIFY(layout.traces[1].empty());
    // The trigger's line where its sample is, and none when out of view.
    QCOMPARE(LayOutChart({{50, 150}, 200, {}, 120.0}, {10, 20, 200, 100}, {}).trigger,
             std::optional(150.0));
    QVERIFY(!LayOutChart({{50, 150}, 200, {}, 40.0}, {10, 20, 200, 100}, {}).trigger);
}

// A square from 10 to 90 on both axes.
void TestChartGeometry::timeLabels_data() {
    QTest::addColumn<AxisRange>("view");
    QTest::addColumn<double>("secondsPerX");
    QTest::addColumn<double>("originX");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("division");
    QTest::newRow("from the start")
        << AxisRange{0, 100} << 0.1 << 0.0
        << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << "0.5";
    QTest::newRow("from the trigger, negative before it")
        << AxisRange{0, 100} << 0.1 << 29.0
        << QStringList{"-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7"} << "0.5";
    QTest::newRow("panned: still on round seconds")
        << AxisRange{3.7, 103.7} << 0.1 << 0.0
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << "0.5";
    QTest::newRow("zoomed to a fifth: a fifth of the division")
        << AxisRange{0, 20} << 0.1 << 0.0
        << QStringList{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"}
        << "0.1";
    QTest::newRow("a whole record in view")
        << AxisRange{0, 1254} << 0.1 << 0.0
        << QStringList{"0", "20", "40", "60", "80", "100", "120"} << "6.27";
}

// The time axis in seconds from the start or the trigger, on round numbers
// where they fall, and what a division of the view spans: both follow zoom
// and panning.
void TestChartGeometry::timeLabels() {
    QFETCH(AxisRange, view);
    QFETCH(double, secondsPerX);
    QFETCH(double, originX);
    QFETCH(QStringList, labels);
    QFETCH(QString, division);
    const TimeScale scale{secondsPerX, originX};
    const ChartLayout layout = LayOutChart({view, 100, scale, {}}, {0, 0, 400, 100}, {});
    QStringList found;
    for (const ChartTick& label : layout.timeLabels) {
        found.append(label.label);
        // Each stands where its time is.
        const double x = originX + label.label.toDouble() / secondsPerX;
        QVERIFY(std::abs(label.at - (x - view.min) / (view.max - view.min) * 400) < 1e-6);
    }
    QCOMPARE(found, labels);
    QVERIFY(int(found.size()) <= kMostTimeLabels);
    QCOMPARE(DivisionText(SecondsPerDivision(view, scale)), division);
    for (const ChartTick& tick : layout.timeTicks)
        QVERIFY(tick.label.isEmpty()); // the grid carries no text of its own
}

void TestChartGeometry::clipped_data() {
    QTest::addColumn<ChartPolyline>("line");
    QTest::addColumn<Runs>("runs");
    QTest::newRow("leaves and comes back: two runs ending on edges")
        << ChartPolyline{{0, 50}, {50, 50}, {50, 100}, {60, 100}, {60, 50}, {100, 50}}
        << Runs{{{10, 50}, {50, 50}, {50, 90}}, {{60, 90}, {60, 50}, {90, 50}}};
    QTest::newRow("crosses without a point inside")
        << ChartPolyline{{0, 0}, {100, 100}} << Runs{{{10, 10}, {90, 90}}};
    QTest::newRow("along an edge is inside")
        << ChartPolyline{{10, 0}, {10, 100}} << Runs{{{10, 10}, {10, 90}}};
    QTest::newRow("all outside") << ChartPolyline{{0, 0}, {100, 0}, {100, 5}} << Runs{};
    QTest::newRow("a single point inside") << ChartPolyline{{20, 20}} << Runs{{{20, 20}}};
    QTest::newRow("a single point outside") << ChartPolyline{{5, 20}} << Runs{};
    QTest::newRow("far beyond any integer")
        << ChartPolyline{{50, 50}, {1e12, 50}} << Runs{{{50, 50}, {90, 50}}};
}

void TestChartGeometry::clipped() {
    QFETCH(ChartPolyline, line);
    QFETCH(Runs, runs);
    QCOMPARE(Clipped(line, {10, 10, 80, 80}), runs);
}

QTEST_GUILESS_MAIN(TestChartGeometry)
#include "tst_ChartGeometry.moc"
