// A scan of 32 inverter numbers with 3 present, through vdk330q-cli against
// vdk330q-sim --wire-timing --stations on a pseudo-terminal, at 9600 and
// 38400 baud in both protocols.
//
//   build/bin/bench_scan
//
// The reference is what the scan cannot do without: for each present
// station the wire floor of its exchanges (the probe and the identity reads),
// for each absent number the probe wait. Wall time includes the command's
// start-up.
#include "BenchLine.h"
#include "comm/CommLink.h"
#include "comm/Detector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

using namespace vdk;

namespace {

const QList<int> kPresent{3, 12, 27};
constexpr int kNumbers = 32; // 1-32

// The exchanges a present QM40 costs: the probe, the maintenance access and
// the three identity reads (type, CPU, capacity).
double PresentFloorMs(Protocol protocol, int baudIndex, int station) {
    const Addressing to{Addressing::Number, station};
    double ms = 0;
    for (const auto& [comNo, command] :
         {std::pair{"0000", 'R'}, {"FB91", 'P'}, {"FB07", 'R'}, {"FE08", 'R'}, {"FB05", 'R'}})
        ms += WireMilliseconds(protocol,
                               Request{QLatin1String(comNo), false, command,
                                       command == 'P' ? kMaintenanceCode : QString(), to},
                               baudIndex);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString bin = QCoreApplication::applicationDirPath();
    out << "protocol  baud   found  wall ms (median of 3)  reference ms  ratio\n";
    for (const Protocol protocol : kProtocols)
        for (const int baudIndex : {3, 5}) {
            const QString name = CodecOf(protocol).Name();
            const QString baud = QString::number(BaudRateOf(baudIndex));
            Simulator sim(bin + QStringLiteral("/vdk330q-sim"),
                          {QStringLiteral("--type"), QStringLiteral("QM40"),
                           QStringLiteral("--protocol"), name, QStringLiteral("--baud"), baud,
                           QStringLiteral("--wire-timing"), QStringLiteral("--stations"),
                           QStringLiteral("3,12,27")});
            const LineFound line{sim.Pty(), baudIndex, 1, protocol};
            double reference = (kNumbers - kPresent.size()) * Detector::ProbeWaitMs(line);
            for (const int station : kPresent)
                reference += PresentFloorMs(protocol, baudIndex, station);
            int found = 0;
            const double median = MedianMs([&] {
                QProcess cli;
                cli.start(bin + QStringLiteral("/vdk330q-cli"),
                          {QStringLiteral("--port"), sim.Pty(), QStringLiteral("--protocol"), name,
                           QStringLiteral("--baud"), baud, QStringLiteral("--parity"),
                           QStringLiteral("even"), QStringLiteral("scan"),
                           QStringLiteral("--stations"), QStringLiteral("1-32")});
                cli.waitForFinished(120000);
                found = int(cli.readAllStandardOutput().count('\n'));
            });
            out << name.leftJustified(9) << ' ' << baud.leftJustified(6) << ' '
                << QString::number(found).leftJustified(6) << ' '
                << QString::number(median, 'f', 0).leftJustified(24) << ' '
                << QString::number(reference, 'f', 0).leftJustified(13) << ' '
                << QString::number(median / reference, 'f', 2) << '\n';
            out.flush();
        }
    return 0;
}
