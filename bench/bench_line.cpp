// A line of inverters through vdk330q-cli against vdk330q-sim --wire-timing
// at 38400 baud, even parity, inverter protocol:
//
//   build/bin/bench_line
//
// - "backup": `backup` of 8 stations, against 8 single `import`s of the
//   same stations one after the other (the same exchanges; the backup adds
//   its scan and saves 7 start-ups).
// - "tcp": one whole-set `import` through tcp:// to the simulator's own TCP
//   port, against the same import on its pseudo-terminal.
// - "lines": a backup of 2 stations on each of 4 lines at once (--port
//   given four times, a thread each), against the same backup on one line.
// Wall times include the commands' start-up; medians of three runs.
#include "BenchLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace vdk;

namespace {

void RunCli(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(600000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString bin = QCoreApplication::applicationDirPath();
    const QString cli = bin + QStringLiteral("/vdk330q-cli");
    const QString simProgram = bin + QStringLiteral("/vdk330q-sim");
    const QStringList selection{"--type",     "QM40",  "--cpu",  "2.10",
                                "--capacity", "-2004", "--lang", "English"};
    const QStringList lineArgs{"--type", "QM40", "--baud", "38400", "--wire-timing", "--stations"};
    QTemporaryDir dir;

    {
        Simulator sim(simProgram, lineArgs + QStringList{"1-8"});
        const QStringList line{"--port", sim.Pty(), "--baud", "38400", "--parity", "even"};
        const double backup = MedianMs([&] {
            RunCli(cli, line + QStringList{"--lang", "English", "backup", "--stations", "1-8", "-o",
                                           dir.filePath("backup")});
        });
        const double singles = MedianMs([&] {
            for (int n = 1; n <= 8; ++n)
                RunCli(cli, selection + line +
                                QStringList{"--id", QString::number(n), "import", "-o",
                                            dir.filePath(QStringLiteral("single%1.vdk").arg(n))});
        });
        out << "backup of 8 stations " << QString::number(backup, 'f', 0) << " ms, 8 imports "
            << QString::number(singles, 'f', 0) << " ms, ratio "
            << QString::number(backup / singles, 'f', 2) << '\n';
        out.flush();
    }
    {
        Simulator pty(simProgram, lineArgs + QStringList{"1"});
        Simulator tcp(simProgram, lineArgs + QStringList{"1", "--tcp", "0"});
        const QString tcpPort = tcp.Pty();
        const auto import = [&](const QString& port) {
            return MedianMs([&] {
                RunCli(cli, selection + QStringList{"--port", port, "--baud", "38400", "--parity",
                                                    "even", "--id", "1", "import", "-o",
                                                    dir.filePath("one.vdk")});
            });
        };
        const double onPty = import(pty.Pty());
        const double onTcp = import(tcpPort);
        out << "import over tcp:// " << QString::number(onTcp, 'f', 0) << " ms, on the terminal "
            << QString::number(onPty, 'f', 0) << " ms, ratio "
            << QString::number(onTcp / onPty, 'f', 2) << '\n';
    }
    {
        std::vector<std::unique_ptr<Simulator>> sims;
        QStringList ports;
        for (int i = 0; i < 4; ++i) {
            sims.push_back(std::make_unique<Simulator>(simProgram, lineArgs + QStringList{"1-2"}));
            ports << QStringLiteral("--port") << sims.back()->Pty();
        }
        const QStringList backup{"--baud",  "38400",  "--parity",   "even", "--lang",
                                 "English", "backup", "--stations", "1-2",  "-o"};
        const double one = MedianMs(
            [&] { RunCli(cli, ports.mid(0, 2) + backup + QStringList{dir.filePath("one")}); });
        const double four =
            MedianMs([&] { RunCli(cli, ports + backup + QStringList{dir.filePath("four")}); });
        out << "4 lines at once " << QString::number(four, 'f', 0) << " ms, one line "
            << QString::number(one, 'f', 0) << " ms, ratio " << QString::number(four / one, 'f', 2)
            << '\n';
    }
    return 0;
}
