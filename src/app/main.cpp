// vdk330q: the program. One running copy; the start-up selection (or a
// parameter file given on the command line); then the main window with the
// parameter table below it. --demo starts the inverter simulator on a
// pseudo-terminal and offers its port first.
#include "app/AppSession.h"
#include "app/SingleInstance.h"
#include "app/StartupSelection.h"
#include "app/ui/AboutBox.h"
#include "app/ui/MainWindow.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/StartupDialog.h"
#include "base/Clock.h"
#include "base/EventPump.h"
#include "base/ProgramFlags.h"
#include "base/ui/ScreenPlacement.h"
#include "comm/CommLink.h"
#include "comm/QtSerialPort.h"
#include "comm/ui/SerialSetupDialog.h"
#include "data/Catalogue.h"
#include "data/ui/BufferTableWindow.h"
#include "editor/ui/ParameterWindow.h"
#include "keypad/KeyPadSession.h"
#include "keypad/ui/KeyPadWindow.h"
#include "monitor/ui/MonitorWindow.h"
#include "options/EnvironmentOptions.h"
#include "options/FileTypeRegistration.h"
#include "options/Maintenance.h"
#include "options/ProgramOptions.h"
#include "options/ui/MaintenanceLoginDialog.h"
#include "options/ui/OptionsDialog.h"
#include "settings/AppPaths.h"
#include "settings/FileFolders.h"
#include "settings/IniFile.h"
#include "transfer/ui/LineOverviewWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace vdk;

namespace {

// The simulator of --demo, stopped when the program ends.
class DemoInverter {
public:
    // Adds --type only when a type was named, then waits up to 5 s for the simulator to start and
    // 10 s for its first output. That line must be "PTY " followed by the device path, which is
    // returned. A start failure, no output or any other line gives an empty string.
    QString Start(const QString& program, const QString& type, QStringList args) {
        if (!type.isEmpty())
            args << QStringLiteral("--type") << type;
#ifdef Q_OS_LINUX
        // However this program ends, crashed or killed, its simulator ends too.
        process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        process_.start(program, args);
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(10000))
            return {};
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        return line.startsWith(QLatin1String("PTY ")) ? line.mid(4) : QString();
    }
    // Asks the simulator to stop, and kills it if it has not ended within 3 s.
    ~DemoInverter() {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
    }

private:
    QProcess process_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VDK330Q"));
    QIcon icon(QStringLiteral(":/icons/vdk330q.svg"));
    icon.addFile(QStringLiteral(":/icons/vdk330q.png"));
    QApplication::setWindowIcon(icon);
    // Filters the events of the whole application, installed before any window exists.
    ScreenPlacement placement;
    app.installEventFilter(&placement);

    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("appdir"), QStringLiteral("Folder holding dat/, lng/ and help/."),
         QStringLiteral("DIR")},
        {QStringLiteral("demo"),
         QStringLiteral("Start with a simulated inverter (--demo TYPE for another type-form).")},
        {QStringLiteral("demo-sim"),
         QStringLiteral("Options for the simulated inverter, in one argument (implies --demo), "
                        "for example \"--trip-after 60000 --wire-timing\"; "
                        "vdk330q-sim --help lists them."),
         QStringLiteral("OPTIONS")},
    });
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A parameter file to open."));
    parser.addHelpOption();
    parser.process(app);
    // "--demo TYPE" names the simulated inverter; any other argument is a file.
    const bool demoMode =
        parser.isSet(QStringLiteral("demo")) || parser.isSet(QStringLiteral("demo-sim"));
    QString demoType;
    QString file = parser.positionalArguments().value(0);
    // Only in demo mode does an argument that names no existing file become the simulated type;
    // otherwise it stays a file to open.
    if (demoMode && !file.isEmpty() && !QFileInfo::exists(file)) {
        demoType = file;
        file.clear();
    }

    SingleInstance instance;
    // A second copy reports and exits with 1 before it reads any settings or opens any port.
    if (!instance.Acquire()) {
        QMessageBox::critical(nullptr, QStringLiteral("VDK330Q"),
                              QStringLiteral("Already running."));
        return 1;
    }

    const QString exeDir = QApplication::applicationDirPath();
    // The application folder is resolved from --appdir, the current folder, the executable's
    // folder and the share folder beside it, together with whether a file was given.
    const QString appDir = ResolveAppDir(AppDirSources{
        parser.value(QStringLiteral("appdir")), QDir::currentPath(), exeDir,
        QDir::cleanPath(exeDir + QStringLiteral("/../share/vdk330q")), !file.isEmpty()});
    // The settings file is resolved from the application folder and a VDK330Q folder under the
    // user's configuration location.
    AppPaths paths(appDir, ResolveSettingsFile(appDir, QStandardPaths::writableLocation(
                                                           QStandardPaths::GenericConfigLocation) +
                                                           QStringLiteral("/VDK330Q")));
    IniFile settings(paths.SettingsFile);
    EnsureFirstStartKeys(settings);

    ProgramFlags flags;
    QtDialogs dialogs;
    SystemClock clock;
    QtSerialPort port(clock);
    EnvironmentOptions options; // the one options object; loaded once the inverter is known
    AppSession session(paths, settings, dialogs, flags, options);

    // The demonstration works on its own simulator only, whatever line was
    // remembered from an earlier run.
    DemoInverter demo;
    QStringList ports = QtSerialPort::AvailablePorts();
    QString demoPort;
    if (demoMode) {
        demoPort = demo.Start(exeDir + QStringLiteral("/vdk330q-sim"), demoType,
                              QProcess::splitCommand(parser.value(QStringLiteral("demo-sim"))));
        // When the simulator reported its port, that port is the only one probed; if it failed,
        // the system's ports stay.
        if (!demoPort.isEmpty())
            ports = QStringList{demoPort};
    }

    // Made before the start-up detection, so that its log shows the probes too.
    CommLink link(port, clock, session.messenger, flags);
    // The detector logs into the link's log, so the probes appear there.
    Detector detector(port, clock, &link.Log());
    // Runs the start-up selection until LoadSelection succeeds, or fails on data that is not
    // damaged, and returns whether a selection was loaded. Each round builds a fresh
    // StartupSelection, so the lists and the remembered entries are read again.
    const auto select = [&](bool forNew) {
        // Data that cannot be converted (message 68) sends the user back to
        // the selection, to choose another inverter.
        for (;;) {
            StartupSelection selection(paths, settings);
            // While the simulator runs, detection is forced even when an inverter is remembered.
            selection.alwaysDetect = !demoPort.isEmpty();
            const auto noPort = StartupSelection::NoPortTextsFor(forNew, session.texts);
            const bool detect = selection.Prepare(forNew);
            StartupDialog window(selection, forNew, QApplication::activeWindow());
            if (detect) {
                // The window shows at once, with the line being probed and
                // a way to skip: a port without a device can take long. It
                // is modal already: the main window (on New) waits.
                window.setWindowModality(Qt::ApplicationModal);
                window.show();
                // Before each probe, the window shows the line and processes events so that its
                // skip request is seen. Returning false ends the detection.
                detector.beforeProbe = [&window](const LineFound& line) {
                    window.ShowProbing(line);
                    QApplication::processEvents();
                    return !window.SkipRequested();
                };
                selection.Detect(detector, ports, dialogs, noPort.caption, noPort.text);
                // Cleared at once: the callback refers to this window, which ends with the loop
                // round.
                detector.beforeProbe = {};
                window.ShowDetected();
            }
            window.exec();
            // Commit follows whatever way the dialog was closed.
            selection.Commit();
            // The port detection used is closed before the selection's data is loaded.
            port.ClosePort();
            if (session.LoadSelection())
                return true;
            // Only damaged data repeats the selection; any other failure makes select return
            // false.
            if (!session.LoadDamaged())
                return false;
        }
    };

    if (file.isEmpty()) {
        // The remembered folders are read before the selection. A command-line file goes through
        // StartFromFile instead.
        session.ReadRememberedFolders();
        select(false);
    } else {
        session.StartFromFile(file);
    }
    // Whichever path ran, a set StartAborted ends the program with 1 before any main window
    // exists.
    if (flags.StartAborted)
        return 1;
    UseQtTranslations(paths.Identity().LangCode); // the language stays for the run

    // Read only now, after Commit may have stored a detected line.
    link.settings = LoadCommSettings(settings);
    // Gets the user's data folder, the user's configuration folder, the remaining system data
    // folders (mid(1) drops the user's own, which Qt lists first) and the program's path.
    FileTypeRegistration registration(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).mid(1),
        QApplication::applicationFilePath());
    BufferTableWindow buffers(session.table, session.values, session.texts, flags);
    // The two callbacks let the program options switch file-type registration and the buffer
    // window on and off.
    ProgramOptions programOptions(options, settings, link, flags,
                                  {[&](bool on) {
                                       if (on)
                                           registration.Register(false);
                                       else
                                           registration.Unregister();
                                   },
                                   [&](bool on) { buffers.setVisible(on); }});
    // Closing the buffer window by hand is reported back, so the option follows the window.
    QObject::connect(&buffers, &BufferTableWindow::Closed,
                     [&] { programOptions.BufferWindowClosed(); });
    programOptions.Start(paths.InfoIni);
    // Long work lets the user interface in through this pump.
    FunctionPump uiPump([] { QApplication::processEvents(); });
    // The monitoring use case outlives its window.
    MonitorSession monitoring(
        {link, clock, uiPump, session.messenger, session.table, session.values, paths, settings});
    // Created after the main window, whose input and availability it switches. The main window's
    // callbacks use it only once the program runs, when it exists.
    std::unique_ptr<MonitorWindow> monitor;
    // A station of another inverter taken from the line overview: New loads
    // it without asking for the selection again.
    std::optional<InverterIdentity> taken;
    MainWindow main(MainWindow::Parts{
        session, paths, settings, link, clock, uiPump, flags, options,
        [&] {
            // A station taken from the line overview is loaded without the selection. Clearing
            // taken tells the overview's callback that New went ahead.
            if (taken) {
                paths.SelectInverter(taken->TypeForm, taken->CpuVer, taken->Capacity);
                taken.reset();
                if (!session.LoadSelection())
                    return false;
            } else if (!select(true)) {
                QApplication::exit(1); // a failed New ends the program
                return false;
            }
            // After every New that succeeded, options, buffers and the monitor are refreshed for
            // the inverter now selected.
            programOptions.AfterNew();
            buffers.Refresh();
            if (monitor)
                monitor->Reload();
            return true;
        },
        [&] {
            SerialSetupDialog setup(link, settings, session.texts, session.messenger,
                                    QApplication::activeWindow());
            setup.exec();
        },
        [&] {
            AboutBox about(Catalogue(paths), paths.Identity().TypeForm, paths.Identity().CpuVer,
                           session.texts, QApplication::activeWindow());
            about.exec();
        },
        [&] {
            MaintenanceCodes codes;
            // The maintenance codes are reread from the application folder each time the login is
            // asked for.
            codes.Load(paths.AppDir + QStringLiteral("/dat/Maintenance.ini"));
            MaintenanceLoginDialog login(codes, link, session.messenger, flags, session.texts,
                                         QApplication::activeWindow());
            if (login.exec() != QDialog::Accepted)
                return false;
            programOptions.MaintenanceLoggedIn();
            return true;
        },
        [&] {
            // Which monitor features the options dialog offers depends on the parameter table and
            // the monitor's catalogue.
            const MonitorAvailability can =
                MonitorAvailabilityOf(session.table, monitor->Catalogue());
            OptionsDialog window(options, settings, session.texts, session.messenger, flags,
                                 {can.alarm, can.trip,
                                  [&](bool on) { programOptions.UseMaintenance(on); },
                                  [&](bool on) { programOptions.UseRegistration(on); },
                                  [&](bool on) { programOptions.ShowBuffers(on); }, can.driveKeys},
                                 QApplication::activeWindow());
            window.exec();
            // A visible monitor takes the changed options at once.
            if (monitor->isVisible())
                monitor->OptionsChanged();
        },
        [&](const auto& undo, const auto& redo) { buffers.ShowStores(undo, redo); },
        [&] {
            const InverterIdentity& id = paths.Identity();
            KeyPadSession::Config config;
            config.freqCommNo = Catalogue(paths).FreqCommNo(id.TypeForm);
            config.decimalComma = DecimalCommaOf(settings, id.Language);
            // Read at use time through lambdas, so the current options reach the key pad.
            config.eeprom = [&] { return options.Eeprom; };
            config.ledMs = [&] { return options.PanelTime1; };
            KeyPadSession keyPad(link, clock, uiPump, session.messenger, session.values, config);
            // A non-zero Unit in [Setup] of the inverter's info file is passed to the key pad
            // window.
            KeyPadWindow window(
                keyPad, session.texts,
                {IniFile(paths.InfoIni)
                     .ReadInteger(QStringLiteral("Setup"), QStringLiteral("Unit"), 0) != 0},
                QApplication::activeWindow());
            window.exec();
        },
        [&] {
            // Placed only while hidden, so a monitor the user moved keeps its place. For example,
            // a frame ending at y=500 on a screen ending at 1040 with a 30-pixel title bar allows
            // a height of 1040-501-30=509.
            if (!monitor->isVisible()) {
                // Right under the main window (its status bar stays in sight),
                // at its left edge, and no larger than the screen leaves room for.
                const QRect frame = main.frameGeometry();
                const QRect screen = main.screen()->availableGeometry();
                const QPoint at(frame.left(), frame.bottom() + 1);
                const int titleBar = main.geometry().top() - frame.top();
                monitor->resize(std::min(monitor->width(), screen.right() - at.x()),
                                std::min(monitor->height(), screen.bottom() - at.y() - titleBar));
                monitor->move(at + QPoint(0, titleBar));
            }
            monitor->show();
            monitor->raise();
            monitor->activateWindow();
        },
        [&] {
            // The transfer options come from the program options and the maintenance flag.
            TransferSetup setup = TransferSetup::From(options, flags.MainteFlag);
            // A run over the whole line asks nothing: what fails is on its row.
            setup.run.errorPrompt = setup.run.comparePrompt = setup.run.autoSave = false;
            TransferSession::Config run;
            run.setup = setup;
            run.decimalComma = DecimalCommaOf(settings, paths.Identity().Language);
            // The station is taken once the window has given the link back.
            std::optional<std::pair<int, InverterIdentity>> chosen;
            {
                // The window is destroyed at the end of this block, before New or the
                // communication check runs.
                LineOverviewWindow window(
                    {{paths, session.messenger, port, clock, link, uiPump},
                     link.settings,
                     session.texts,
                     dialogs,
                     paths.Identity(),
                     run,
                     options.ChgPara2,
                     QDir(FileFolders::Documents()).filePath(QStringLiteral("VDK330Q backups")),
                     paths.FallbackEncoding(),
                     [&](int station, const InverterIdentity& identity) {
                         chosen = {station, identity};
                     }},
                    QApplication::activeWindow());
                window.exec();
            }
            if (!chosen)
                return;
            // A different identity goes through New, whose callback clears taken when it loads the
            // station.
            if (!(chosen->second == paths.Identity())) {
                taken = chosen->second;
                main.Run(MainWindow::Command::New);
                if (taken) // New was declined: the edits stay
                    return taken.reset();
            }
            // The link then addresses the chosen station alone rather than broadcasting, and these
            // settings are stored for later runs.
            link.settings.appendNo = true;
            link.settings.douhou = false;
            link.settings.id = chosen->first;
            SaveCommSettings(settings, link.settings);
            main.Run(MainWindow::Command::CommunicationCheck);
        }});
    monitor = std::make_unique<MonitorWindow>(MonitorWindow::Parts{
        monitoring, link, session.messenger, flags, session.values, settings, options,
        session.MonDir, [&](bool on) { main.SetInputEnabled(on); },
        [&](bool on) { main.SetMonitorAvailable(on); }, [&] { main.InverterInformation(true); }});
    // Messages shown through dialogs from here on have the main window as their parent.
    dialogs.SetParent(&main);
    main.show();
    // The table is placed once the main window is shown, and then made 80 pixels taller than its
    // current height.
    main.PlaceTable();
    main.Table()->resize(main.width(), main.Table()->height() + 80);
    main.Table()->show();
    return QApplication::exec();
}
