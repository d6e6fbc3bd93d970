// The main window's memory over many whole-set imports: the shipped QM40
// set imported again and again from the simulated inverter on a virtual
// line, through the import command and its dialog as a user runs it, the
// resident size printed after the first import and then every 100.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_imports [IMPORTS]
#include "SimLine.h"
#include "TempTree.h"
#include "app/AppSession.h"
#include "app/ui/MainWindow.h"
#include "base/EventPump.h"
#include "base/ProgramFlags.h"
#include "base/UserDialogs.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "transfer/ui/TransferDialog.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

using namespace vdk;

namespace {

// Every question is answered No (the table's values are set aside unsaved).
class QuietDialogs final : public UserDialogs {
public:
    Answer ShowMessage(const Message& m) override {
        return m.buttons == MsgButtons::Ok ? Answer::Ok : Answer::No;
    }
    std::optional<FileChoice> OpenFileName(const FileRequest&) override { return std::nullopt; }
    std::optional<FileChoice> SaveFileName(const FileRequest&) override { return std::nullopt; }
    std::optional<quint32> ChooseColour(quint32) override { return std::nullopt; }
};

double ResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int imports = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    TempTree tree;
    AppPaths paths(QStringLiteral(VDK_SHARE_DIR), tree.Path("VDK330Q.ini"));
    paths.SelectLanguage(QStringLiteral("English"));
    paths.SelectInverter(QStringLiteral("QM40"), QStringLiteral("2.10"), QStringLiteral("-2004"));
    IniFile settings(paths.SettingsFile);
    QuietDialogs dialogs;
    ProgramFlags flags;
    EnvironmentOptions options;
    options.Result = false; // no report window after an import
    AppSession session(paths, settings, dialogs, flags, options);
    if (!session.LoadSelection())
        return 1;
    SimLine line(session.table, session.messenger, Protocol::Inverter, tree.Path("sim.txt"), {});
    FunctionPump pump([] { QCoreApplication::processEvents(); });
    MainWindow window(
        MainWindow::Parts{session, paths, settings, line.link, line.clock, pump, flags, options});
    window.Run(MainWindow::Command::CommunicationCheck);

    QTextStream out(stdout);
    out << "QM40 " << session.table.Count() << " parameters, " << imports << " imports\n";
    int started = 0;
    for (int i = 1; i <= imports; ++i) {
        // Start in the import's dialog once it shows.
        QTimer::singleShot(0, [&started] {
            if (auto* bar = qobject_cast<TransferDialog*>(QApplication::activeModalWidget())) {
                ++started;
                bar->Start();
            }
        });
        window.Run(MainWindow::Command::Import);
        if (i == 1 || i % 100 == 0)
            out << QStringLiteral("after %1: %2 MB\n").arg(i).arg(ResidentMegabytes(), 0, 'f', 1)
                << Qt::flush;
    }
    out << started << " imports ran, " << line.link.Log().LastSequence() << " exchanges\n";
    return started == imports ? 0 : 1;
}
