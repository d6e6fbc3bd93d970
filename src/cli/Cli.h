#pragma once

// The command line's own parts. The command table in CliCommands.cpp is the
// one index of the commands; each group's commands live in a file of their
// own: CliFiles (info, check, csv, print, set, diff), CliLink (read, write,
// panel, key, freq, detect, scan), CliTransfers (import, export, compare,
// snapshots) and CliMonitor (monitor, mon2csv, print-monitor, info-report).

#include "base/Clock.h"
#include "base/ProgramFlags.h"
#include "base/UserDialogs.h"
#include "cli/CliCommands.h"
#include "comm/CommLink.h"
#include "comm/Detector.h"
#include "comm/QtSerialPort.h"
#include "data/ParaDat.h"
#include "data/UPara.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"
#include "transfer/TransferSession.h"

#include <QCommandLineParser>
#include <functional>
#include <optional>

namespace vdk {

class EnvironmentOptions;
class MonitorSession;
class ResultReport;
struct ReadResult;

namespace cli {

class CtrlC;

// The command line never asks. The one question it answers is whether to skip
// a parameter the selection does not know (yes, with a warning); everything
// else is answered with Cancel, and the caller explains the refusal.
class CliDialogs final : public UserDialogs {
public:
    Answer ShowMessage(const Message& m) override {
        const bool unknownNumber = m.number == kMsgDataError && m.buttons == MsgButtons::OkCancel;
        return unknownNumber ? Answer::Ok : Answer::Cancel;
    }
    std::optional<FileChoice> OpenFileName(const FileRequest&) override { return std::nullopt; }
    std::optional<FileChoice> SaveFileName(const FileRequest&) override { return std::nullopt; }
    std::optional<quint32> ChooseColour(quint32) override { return std::nullopt; }
};

// Everything a command works on once the selection is loaded.
struct Session {
    Session(const QString& appDir, const QString& settingsFile)
        : paths(appDir, settingsFile), settings(paths.SettingsFile) {}
    AppPaths paths;
    IniFile settings;
    CliDialogs dialogs;
    LanguageTexts texts;
    Messenger messenger{texts, dialogs};
    ParaDat table;
    UPara values;
    int quick = 0;
    SystemClock clock;
    QtSerialPort port{clock};
    ProgramFlags flags;
    CommLink link{port, clock, messenger, flags};
};

// Whether two paths name one existing file: the same path once links are
// resolved, or another name (a hard link) of it.
bool SameFile(const QString& a, const QString& b);

class Cli {
public:
    Cli(const CliEnvironment& env, QTextStream& out, QTextStream& err)
        : env_(env), out_(out), err_(err) {}

    int Run(const QStringList& args);

private:
    // A command: the operands it takes (n, or -n for n or more), its line in
    // the help, whether a file operand gives the selection when none is given,
    // whether it needs the selection loaded and the line open, and its run.
    struct Command {
        QLatin1String name;
        int operands;
        const char* synopsis;
        const char* summary;
        bool fileSelects;
        bool load;
        bool link;
        int (*run)(Cli&, const QCommandLineParser&, Session&, const QStringList&);
    };
    static const QList<Command>& Commands();
    static QString Usage();

    // A line command run on several lines (--port given more than once).
    int RunLines(const QStringList& args, const QCommandLineParser& parser, const QString& name);
    int Fail(const QString& text) {
        err_ << "vdk330q-cli: " << text << Qt::endl;
        return kExitUsage;
    }
    // Resolves the selection and loads its definitions and values; on failure
    // prints why and returns the exit code.
    std::optional<int> Load(const QCommandLineParser& parser, Session& s, const QString& from);
    // Loads the definitions and shipment values of `id` into the session.
    std::optional<int> LoadIdentity(Session& s, const InverterIdentity& id);
    // Applies the link options and opens the port; on failure prints why.
    std::optional<int> OpenLink(const QCommandLineParser& parser, Session& s);
    int Info(Session& s);
    // Reads a parameter file into the session; on a refusal prints why. Lines
    // the table does not take are warned about, or with `whole` refused.
    std::optional<int> ReadFile(Session& s, const QString& path, ReadResult& result,
                                bool whole = false);
    int Check(Session& s, const QString& file);
    // Reads a file into `table` in the view asked for; on failure prints why.
    std::optional<int> ShowView(Session& s, const QString& path, const QString& view,
                                ParameterTable& table, ReadResult& r);
    int Csv(Session& s, const QString& file, const QString& output, const QString& view);
    int Print(Session& s, const QString& file, const QString& output, const QString& view);
    int Set(Session& s, const QString& file, const QStringList& edits, const QString& output,
            bool force);
    // import, export and compare: one whole-set run with its report.
    // One station of a line, reached by its number over the line's settings.
    struct StationLink {
        CommSettings settings;
        int number;
    };
    // With `station`, on that station instead of the line the options name.
    int Transfer(const QCommandLineParser& parser, Session& s, TransferMode mode,
                 const QString& file, const StationLink* station = nullptr);
    int ExportStations(const QCommandLineParser& parser, Session& s, const QString& file);
    // How a whole-set run goes on the command line: as the options say, the
    // prompts answered by the report.
    TransferSession::Config RunConfig(const QCommandLineParser& parser, const Session& s,
                                      TransferMode mode, const EnvironmentOptions& options,
                                      bool eeprom);
    int Backup(const QCommandLineParser& parser, Session& s);
    int CompareStations(const QCommandLineParser& parser, Session& s, const QString& gold);
    // A line's stations as a scan found them: the numbers asked, the line's
    // settings, and the ones that answered, identified.
    struct ScannedLine {
        QList<int> stations;
        CommSettings settings;
        QList<StationFound> found;
    };
    // The stations of --stations on the line of the link options; on failure
    // prints why.
    std::optional<int> ScanStations(const QCommandLineParser& parser, Session& s,
                                    ScannedLine& line);
    // Prints "station=N IDENTITY" and whether station `n` takes part in a
    // run against a set of `reference`'s type-form: it answered, and is one.
    bool StationTakesPart(const ScannedLine& line, int n, const Catalogue& catalogue,
                          const InverterIdentity& reference);
    // An export's review and snapshot, as the options ask.
    void GuardExport(const QCommandLineParser& parser, Session& s, TransferSession::Config& config,
                     const QString& file, int keep);
    int Snapshots(Session& s, bool all);
    // Prints a run's report; returns `exit`.
    int PrintReport(const ResultReport& report, int exit);
    int Diff(Session& s, const QStringList& files, bool defaults);
    int Read(Session& s, const QStringList& numbers);
    // Prints COMNO=value for a reply, or COMNO=ERROR; true for a reply.
    bool PrintReply(const Session& s, int row, const TransactResult& reply);
    int Write(Session& s, const QString& number, const QString& value, bool eeprom);
    int Detect(const QCommandLineParser& parser, Session& s);
    int Scan(const QCommandLineParser& parser, Session& s);
    int Panel(const QCommandLineParser& parser, Session& s);
    int Key(const QCommandLineParser& parser, Session& s, const QString& name);
    int Frequency(const QCommandLineParser& parser, Session& s, const QString& value);
    int Monitor(const QCommandLineParser& parser, Session& s);
    int MonitorTriggered(const QCommandLineParser& parser, Session& s, CtrlC& ctrlC,
                         MonitorSession& monitor, const QList<int>& items, int interval);
    // Reads and checks a monitor file of the selected type-form, with the
    // type's items, and hands the session holding its record to `use`; on
    // failure prints why.
    int OnMonitorFile(Session& s, const QString& file,
                      const std::function<int(const MonitorSession&)>& use);
    int MonToCsv(Session& s, const QString& file, const QString& output);
    int PrintMonitor(Session& s, const QString& file, const QString& output);
    int InfoReport(Session& s, bool trip);
    // A whole number option of at least `least`; on failure prints why.
    std::optional<int> Count(const QCommandLineParser& parser, const char* option, int least,
                             int& value);
    // --eeprom or --ram, else `byOptions`; on both prints why.
    std::optional<int> EepromChosen(const QCommandLineParser& parser, bool byOptions, bool& eeprom);

    const CliEnvironment& env_;
    QTextStream& out_;
    QTextStream& err_;
};

} // namespace cli
} // namespace vdk
