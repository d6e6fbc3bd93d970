// The monitor chart's frame time: ten traces of 1250 points, the legend on,
// both cursors set, repainted whole after each of a series of view changes
// (zoom steps and pans), offscreen at 900 x 560.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_chart
//
// A frame is a view change and the full repaint that follows it; the
// reference is one frame of a 60 Hz display, 16.7 ms.
#include "monitor/MonitorRun.h"
#include "monitor/ui/MonitorChart.h"

#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace vdk;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    MonitorRecord record;
    record.setup.timeBaseSeconds = 1;
    record.setup.multiplier.fill(10);
    QStringList headings;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        record.active[slot] = true;
        headings.append(QStringLiteral("Channel %1 (Hz)").arg(slot + 1));
    }
    for (int x = 0; x <= 1250; ++x) {
        record.elapsedMs.append(x * 200);
        for (int slot = 0; slot < kMonitorSlots; ++slot)
            record.values[slot].append(50 + 40 * std::sin(x / (20.0 + slot * 7)) + slot);
    }
    MonitorChart chart;
    chart.resize(900, 560);
    chart.SetHeadings(headings);
    chart.Show(record);
    chart.show();
    QApplication::processEvents();
    chart.SetCursor(0, 300);
    chart.SetCursor(1, 900);

    std::vector<double> frames;
    QElapsedTimer timer;
    const auto frame = [&](const std::function<void()>& change) {
        timer.start();
        change();
        chart.viewport()->repaint();
        frames.push_back(timer.nsecsElapsed() / 1e6);
    };
    for (int round = 0; round < 20; ++round) {
        frame([&] { chart.SetZoom(100); });
        frame([&] { chart.ZoomBy(0.5, 600); });
        frame([&] { chart.ZoomBy(0.5, 600); });
        for (int step = 0; step < 5; ++step)
            frame([&] { chart.PanTo(chart.View().min + 20); });
        frame([&] { chart.ZoomBy(4, 600); });
    }
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    const double p90 = frames[frames.size() * 9 / 10];
    out << "frames=" << frames.size() << " median_ms=" << QString::number(median, 'f', 2)
        << " p90_ms=" << QString::number(p90, 'f', 2)
        << " max_ms=" << QString::number(frames.back(), 'f', 2)
        << " median/16.7ms=" << QString::number(median / 16.7, 'f', 2) << '\n';
    return 0;
}
