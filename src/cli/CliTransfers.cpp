/*
 * Runs the command-line transfers between a parameter file and one inverter or a line of numbered
 * stations: a single import, export or compare, a backup of each station, a comparison of each
 * station with one reference file, and an export station by station. Transfer checks the file and
 * options, opens either the command line's link or a LineSession on one station number, builds its
 * Config through RunConfig (and GuardExport for an export), runs a TransferSession and turns its
 * outcome into warnings, a report and an exit code. The line commands first call ScanStations to
 * parse the list and probe the line, and then StationTakesPart to keep only matching stations. All
 * of them work on the shared Session s, whose values, link and paths these calls change in place.
 */
#include "base/EventPump.h"
#include "cli/Cli.h"
#include "cli/LinkOptions.h"
#include "cli/Selection.h"
#include "comm/Detector.h"
#include "comm/StationList.h"
#include "data/Catalogue.h"
#include "data/ParameterFile.h"
#include "data/ParameterValue.h"
#include "options/EnvironmentOptions.h"
#include "settings/FileWriter.h"
#include "transfer/ComparisonLines.h"
#include "transfer/ExportReview.h"
#include "transfer/LineSession.h"
#include "transfer/ResultReport.h"
#include "transfer/Snapshots.h"
#include "transfer/TransferSession.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace vdk::cli {

namespace {

// Every LineSession here is built from the same Session parts, so the stations of a line share one
// link, port and clock; only the pump differs per caller.
LineSession::Parts LineParts(Session& s, EventPump& pump) {
    return {s.paths, s.messenger, s.port, s.clock, s.link, pump};
}

// Linear search of the scan results; the pointer points into the list and stays valid only while
// that list is unchanged, and it is nullptr when no entry carries that number.
const StationFound* Found(const QList<StationFound>& found, int station) {
    const auto f = std::find_if(found.begin(), found.end(),
                                [station](const StationFound& x) { return x.number == station; });
    return f == found.end() ? nullptr : &*f;
}

// A progress bar on a terminal: redrawn in place, cleared at the end.
class ProgressBar {
public:
    // With shown false, every call does nothing, so a trace or a non-terminal stderr never gets
    // carriage returns.
    ProgressBar(QTextStream& err, bool shown) : err_(err), shown_(shown) {}
    // Clearing in the destructor means an early return still leaves a clean terminal line.
    ~ProgressBar() { Finish(); }
    void Finish() {
        // The bar is cleared only if something was drawn; 60 blanks cover the widest bar, "[" plus
        // 40 cells plus "] 100%", which is 47 characters.
        if (shown_ && last_ >= 0)
            err_ << '\r' << QString(60, QLatin1Char(' ')) << '\r' << Qt::flush;
        last_ = -1;
    }
    void Show(int percent) {
        // A repeated percent is not redrawn, so frequent progress calls cost no terminal writes.
        if (!shown_ || percent == last_)
            return;
        last_ = percent;
        // For example, 37% gives 37*40/100 = 14 '#' cells and 26 blank ones, and 100% fills all
        // 40.
        const int filled = percent * 40 / 100;
        err_ << "\r[" << QString(filled, QLatin1Char('#')) << QString(40 - filled, QLatin1Char(' '))
             << "] " << percent << '%' << Qt::flush;
    }

private:
    QTextStream& err_;
    bool shown_;
    int last_ = -1;
};

} // namespace

int Cli::Transfer(const QCommandLineParser& parser, Session& s, TransferMode mode,
                  const QString& file, const StationLink* station) {
    // An import writes what it reads into the file, so it needs a file name to write to.
    if (mode == TransferMode::Import && file.isEmpty())
        return Fail(QStringLiteral("import needs -o OUT.vdk"));
    // A dry run stops inside the review callback (it returns !dryRun), so without a review nothing
    // would stop the writes.
    if (parser.isSet(QStringLiteral("dry-run")) && !parser.isSet(QStringLiteral("review")))
        return Fail(QStringLiteral("--dry-run needs --review"));
    EnvironmentOptions options;
    options.Load(s.settings);
    // This starts from the stored option; an exit code from EepromChosen ends the command before
    // anything is opened.
    bool eeprom = options.Eeprom;
    if (const auto failed = EepromChosen(parser, options.Eeprom, eeprom))
        return *failed;
    ReadResult read;
    // An import does not read the file, so read stays empty and read.skipped cannot mark the run
    // as failed.
    if (mode != TransferMode::Import)
        if (const auto failed = ReadFile(s, file, read))
            return *failed;
    const bool force = parser.isSet(QStringLiteral("force"));
    if (mode == TransferMode::Export) {
        // A file that does not say what it means is not sent as it stands.
        const QStringList findings = FindingsOf(read, s.table, s.values).Lines(s.table, s.values);
        if (!findings.isEmpty() && !force)
            return Fail(QStringLiteral("%1: %2; nothing was written (--force exports it anyway)")
                            .arg(file, findings.join(QStringLiteral("; "))));
        // With --force, the findings are still printed, as warnings.
        for (const QString& line : findings)
            err_ << "vdk330q-cli: warning: " << file << ": " << line << Qt::endl;
    }
    // A snapshot puts back every value it holds, shipment values too, and
    // nothing it does not hold.
    const bool snapshot = mode == TransferMode::Export && IsSnapshot(s.values);
    if (snapshot) {
        QString error;
        auto held = LoadSnapshot(file, s.table, s.values, s.paths.Identity(), s.messenger, &error);
        if (!held)
            return Fail(QStringLiteral("cannot read %1: %2").arg(file, error));
        // The session's values become the snapshot's, so only the values it holds are sent.
        s.values = std::move(*held);
    }
    // A station of a line is reached through the line's session for the
    // whole run.
    FunctionPump none({});
    // Declared before the TransferSession, so the station stays open until the transfer object is
    // gone.
    std::optional<LineSession> line;
    if (station) {
        s.link.SetTable(&s.table);
        line.emplace(LineParts(s, none), station->settings);
        if (!line->OpenStation(station->number))
            return Fail(
                QStringLiteral("cannot open the port %1").arg(station->settings.port.portName));
    } else if (const auto failed = OpenLink(parser, s)) {
        return *failed;
    }
    // An export also gets its review and snapshot from GuardExport before the session is built.
    TransferSession::Config config = RunConfig(parser, s, mode, options, eeprom);
    if (mode == TransferMode::Export)
        GuardExport(parser, s, config, file, options.SnapshotKeep);

    FunctionPump pump({});
    TransferSession transfer(s.table, s.values, s.link, s.messenger, pump, config);
    // If Prepare fails, nothing has been transferred, and the command fails without a report.
    if (!transfer.Prepare()) {
        err_ << "vdk330q-cli: the inverter does not answer" << Qt::endl;
        return kExitFailed;
    }
    // The trace's lines would break into the bar's line on the same stream.
    ProgressBar bar(err_, env_.stderrIsTerminal && !parser.isSet(QStringLiteral("trace")));
    // The callback holds the bar by reference; the bar outlives Execute, since both live until
    // this method returns.
    transfer.Run().onProgress = [&bar](int percent) { bar.Show(percent); };
    if (parser.isSet(QStringLiteral("keep-going")))
        transfer.Run().keepGoing = [](int) { return true; };
    if (mode == TransferMode::Export)
        transfer.Run().guard.writeUnsaved = [force](int) { return force; };
    // Execute's result tells only whether the maintenance parameters were closed; the run's own
    // result is read from Outcome.
    const bool closed = transfer.Execute();
    // The bar is cleared before any warning, so the warnings do not land on the bar's line.
    bar.Finish();
    if (!closed)
        err_ << "vdk330q-cli: warning: the maintenance parameters could not be closed (FB91)"
             << Qt::endl;
    const TransferRun::Outcome& outcome = transfer.Outcome();
    const ResultReport& report = transfer.Report();
    // A failed snapshot is checked first: nothing was written, so no report is printed.
    if (!outcome.snapshotError.isEmpty())
        return Fail(QStringLiteral("nothing was written: the snapshot could not be saved: %1")
                        .arg(outcome.snapshotError));
    if (outcome.cancelled) // a dry run: the differences were the answer
        return kExitFailed;
    // For example, 1 gives "1 parameter was" and 3 gives "3 parameters were".
    const auto parameters = [](int n) {
        return QString::number(n) +
               (n == 1 ? QStringLiteral(" parameter was") : QStringLiteral(" parameters were"));
    };
    if (outcome.unread > 0)
        err_ << "vdk330q-cli: warning: " << parameters(outcome.unread)
             << " not written: the file holds no value read for them" << Qt::endl;
    if (outcome.unsaved > 0)
        err_ << "vdk330q-cli: warning: " << parameters(outcome.unsaved)
             << " not written: their values in the inverter could not be saved "
                "(--force writes them anyway)"
             << Qt::endl;
    if (outcome.stopped) {
        err_ << "vdk330q-cli: the inverter has not answered " << TransferRun::kSilentLimit
             << " times in a row: stopped (--keep-going goes on)" << Qt::endl;
        // A stopped run prints its partial report and, for an import, writes no file.
        return PrintReport(report, kExitFailed);
    }
    if (mode == TransferMode::Import) {
        QString error;
        if (!WriteParameterFile(file, s.table, s.values, s.paths.Identity(), options.ChgPara2,
                                &error))
            return Fail(QStringLiteral("cannot write %1: %2").arg(file, error));
    }
    // Unread parameters alone are only a warning and do not change the exit code.
    const bool failed = outcome.errors || outcome.differences || outcome.unsaved ||
                        outcome.notCompared || !read.skipped.isEmpty();
    return PrintReport(report, failed ? kExitFailed : kExitOk);
}

// Starts from the stored environment options and then sets what an unattended command line needs.
TransferSession::Config Cli::RunConfig(const QCommandLineParser& parser, const Session& s,
                                       TransferMode mode, const EnvironmentOptions& options,
                                       bool eeprom) {
    const bool maintenance = parser.isSet(QStringLiteral("maintenance"));
    TransferSession::Config config;
    config.mode = mode;
    config.setup.run = TransferOptions::From(options, OptionAvailability{}, maintenance);
    // The command line never asks: failures and differences go into the report.
    TransferOptions& t = config.setup.run;
    t.errorPrompt = t.comparePrompt = t.autoSave = false;
    t.eeprom = eeprom;
    // With --all, every parameter is sent, not only the ones that were changed.
    if (parser.isSet(QStringLiteral("all")))
        t.changedOnly = false;
    config.setup.useMaintenance = maintenance;
    // A command opens the maintenance parameters on its own: it closes them.
    config.closeMaintenance = maintenance;
    config.typeForm = s.paths.Identity().TypeForm;
    config.decimalComma = DecimalCommaOf(s.settings, s.paths.Identity().Language);
    return config;
}

// Each station of the list into a file of its own in DIR, and a manifest of
// them all: what the line holds at one moment. A station that does not
// answer or fails is written down and the others go on.
int Cli::Backup(const QCommandLineParser& parser, Session& s) {
    const QString folder = parser.value(QStringLiteral("o"));
    if (folder.isEmpty() || !parser.isSet(QStringLiteral("stations")))
        return Fail(QStringLiteral("backup needs --stations LIST and -o DIR"));
    const QStringList languages = LanguagesOf(s.settings);
    // Without --lang, the locale's index in the list is used; an index outside the list gives an
    // empty name from value(), which the check below rejects.
    const QString language = parser.isSet(QStringLiteral("lang"))
                                 ? parser.value(QStringLiteral("lang"))
                                 : languages.value(LocaleLanguage(languages, env_.locale));
    if (!languages.contains(language))
        return Fail(QStringLiteral("unknown language '%1' (%2)")
                        .arg(language, languages.join(QStringLiteral(", "))));
    // The language is chosen before the Catalogue is built from the same paths.
    s.paths.SelectLanguage(language);
    const Catalogue catalogue(s.paths);
    ScannedLine line;
    if (const auto failed = ScanStations(parser, s, line))
        return *failed;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("cannot make the folder %1").arg(folder));
    EnvironmentOptions options;
    options.Load(s.settings);
    FunctionPump pump({});
    LineSession session(LineParts(s, pump), line.settings);
    // One time is taken for the whole line and passed to each station's backup.
    const QDateTime when = QDateTime::currentDateTime();
    QList<StationBackup> backups;
    bool failed = false;
    for (const int n : std::as_const(line.stations)) {
        const StationFound* f = Found(line.found, n);
        // A station that did not answer or could not be identified still gets an entry holding
        // only its number, so the manifest lists it.
        if (!f || !f->identity.identified) {
            failed = true;
            StationBackup absent;
            absent.station = n;
            backups.append(absent);
            out_ << "station=" << n << " no answer" << Qt::endl;
            continue;
        }
        const InverterIdentity id = IdentityOf(f->identity, catalogue, language);
        // Each station is read as an import, with the stored EEPROM option; a backup has no
        // command-line choice for it.
        const StationBackup b = session.BackUp(
            n, id, RunConfig(parser, s, TransferMode::Import, options, options.Eeprom), folder,
            when, options.ChgPara2, [&parser](TransferRun& run) {
                if (parser.isSet(QStringLiteral("keep-going")))
                    run.keepGoing = [](int) { return true; };
            });
        backups.append(b);
        // An incomplete backup marks the command as failed, but the loop goes on to the next
        // station.
        failed |= !b.whole;
        out_ << "station=" << n << ' ' << b.identity;
        if (b.file.isEmpty())
            out_ << ": " << b.error << Qt::endl;
        else
            out_ << " file=" << b.file << " read=" << b.read << " not-read=" << b.notRead
                 << Qt::endl;
    }
    // The manifest is written even when stations failed; WriteManifest returns the path it could
    // not write.
    if (const auto unwritten = LineSession::WriteManifest(folder, backups))
        return Fail(QStringLiteral("cannot write %1").arg(*unwritten));
    return failed ? kExitFailed : kExitOk;
}

// Fills scanned with the station numbers, the link settings and the probe results; it returns an
// exit code on failure and nullopt when the scan ran.
std::optional<int> Cli::ScanStations(const QCommandLineParser& parser, Session& s,
                                     ScannedLine& scanned) {
    QList<int>& stations = scanned.stations;
    CommSettings& settings = scanned.settings;
    // Without a list, every number a line can carry.
    const auto list =
        ParseStations(parser.isSet(QStringLiteral("stations"))
                          ? parser.value(QStringLiteral("stations"))
                          : QStringLiteral("%1-%2").arg(kLowestStation).arg(kHighestStation));
    if (!list)
        return Fail(
            QStringLiteral("--stations is a list of inverter numbers 0..63, such as 1-4,7"));
    stations = *list;
    QString error;
    // Command-line link options are laid over the stored communication settings.
    const auto given = LinkSettingsFrom(parser, LoadCommSettings(s.settings), error);
    if (!given)
        return Fail(error);
    // Each station is reached by its own number: a broadcast would reach them all.
    if (given->douhou)
        return Fail(QStringLiteral("a line of stations is reached by number, never by broadcast"));
    settings = *given;
    settings.port.portName = PortDevice(settings.port, QtSerialPort::AvailablePorts);
    FunctionPump pump({});
    LineSession line(LineParts(s, pump), settings);
    // The line's own probe wait is the default; --probe-ms replaces it only with a whole number
    // from 1 to kMaxDelay.
    int probeMs = line.ProbeWaitMs();
    if (parser.isSet(QStringLiteral("probe-ms"))) {
        bool ok = false;
        probeMs = parser.value(QStringLiteral("probe-ms")).toInt(&ok);
        if (!ok || probeMs < 1 || probeMs > CommSettings::kMaxDelay)
            return Fail(QStringLiteral("--probe-ms is 1..%1").arg(CommSettings::kMaxDelay));
    }
    // Logging is set up before the probe, so the scan's traffic is recorded and traced too.
    ApplyLogOptions(parser, s.link.Log(), err_);
    // A serial port is tried first, to tell a port that is not there from a
    // line where nobody answers; a network line is connected to once only,
    // since a device server may take one connection and no second.
    const QString& port = settings.port.portName;
    if (!NetworkAddress::Of(port) && Detector(s.port, s.clock).UsablePorts({port}).isEmpty())
        return Fail(QStringLiteral("cannot open %1").arg(port));
    // Scan runs on the line session built above, with the resolved port name and the chosen probe
    // wait.
    scanned.found = line.Scan(stations, probeMs);
    return std::nullopt;
}

// Prints one line per station and returns true only for a station that was identified and has the
// reference's type-form; an unidentified one gets the same "another type-form" message.
bool Cli::StationTakesPart(const ScannedLine& line, int n, const Catalogue& catalogue,
                           const InverterIdentity& reference) {
    const StationFound* f = Found(line.found, n);
    out_ << "station=" << n;
    if (!f) {
        out_ << " no answer" << Qt::endl;
        return false;
    }
    const InverterIdentity id = IdentityOf(f->identity, catalogue, reference.Language);
    out_ << ' ' << id.Named();
    if (!f->identity.identified || id.TypeForm != reference.TypeForm) {
        out_ << ": another type-form than " << reference.TypeForm << ", left out" << Qt::endl;
        return false;
    }
    out_ << Qt::endl;
    return true;
}

// Each station of the line against one reference set: a block per station,
// and a table of the differences side by side.
int Cli::CompareStations(const QCommandLineParser& parser, Session& s, const QString& gold) {
    ReadResult read;
    if (const auto failed = ReadFile(s, gold, read))
        return *failed;
    // The reference is copied, so the values read from gold stay the same for every station.
    const UPara reference = s.values;
    const InverterIdentity goldId = s.paths.Identity();
    const Catalogue catalogue(s.paths);
    ScannedLine line;
    if (const auto failed = ScanStations(parser, s, line))
        return *failed;
    EnvironmentOptions options;
    options.Load(s.settings);
    FunctionPump pump({});
    LineSession session(LineParts(s, pump), line.settings);
    QList<StationComparison> comparisons;
    bool failed = false;
    for (const int n : std::as_const(line.stations)) {
        if (!StationTakesPart(line, n, catalogue, goldId)) {
            failed = true;
            continue;
        }
        const StationComparison c = session.Compare(
            n, s.table, reference, RunConfig(parser, s, TransferMode::Compare, options, false),
            [&parser](TransferRun& run) {
                if (parser.isSet(QStringLiteral("keep-going")))
                    run.keepGoing = [](int) { return true; };
            });
        // A station that did not answer still adds its report and its comparison to the table.
        if (!c.compared)
            out_ << "the inverter does not answer" << Qt::endl;
        for (const QString& text : c.report)
            out_ << text << '\n';
        out_.flush();
        failed |= c.failed;
        comparisons.append(c);
    }
    // The CSV table of differences is written only when -o was given.
    const QString output = parser.value(QStringLiteral("o"));
    QString error;
    if (!output.isEmpty() &&
        !WriteFileAtomically(
            output, LineSession::CsvFile(LineSession::DifferenceTable(s.table, comparisons)),
            &error))
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, error));
    return failed ? kExitFailed : kExitOk;
}

// The guarded export, station by station, each by its own number: its own
// review and its own snapshot of what it held.
int Cli::ExportStations(const QCommandLineParser& parser, Session& s, const QString& file) {
    // The identity of the file that was loaded is the reference every station's type-form must
    // match.
    const InverterIdentity fileId = s.paths.Identity();
    const Catalogue catalogue(s.paths);
    ScannedLine line;
    if (const auto failed = ScanStations(parser, s, line))
        return *failed;
    bool failed = false;
    for (const int n : std::as_const(line.stations)) {
        if (!StationTakesPart(line, n, catalogue, fileId)) {
            failed = true;
            continue;
        }
        const StationLink link{line.settings, n};
        // Each station runs the whole Transfer, with its own file check, review and snapshot; a
        // station that fails does not stop the ones after it.
        failed |= Transfer(parser, s, TransferMode::Export, file, &link) != kExitOk;
    }
    return failed ? kExitFailed : kExitOk;
}

// Passes the exit code through, so callers can return the call's result directly.
int Cli::PrintReport(const ResultReport& report, int exit) {
    for (const QString& line : std::as_const(report.lines))
        out_ << line << '\n';
    out_.flush();
    return exit;
}

// Sets the export's review and snapshot in config; config.decimalComma and maintenanceNames must
// already be set, as RunConfig does.
void Cli::GuardExport(const QCommandLineParser& parser, Session& s, TransferSession::Config& config,
                      const QString& file, int keep) {
    config.setup.review = parser.isSet(QStringLiteral("review"));
    config.setup.snapshotKeep = keep;
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const ReportTexts texts = ReportTexts::From(s.texts);
    const bool decimalComma = config.decimalComma;
    const bool maintenance = config.setup.run.maintenanceNames;
    // The values are captured by copy, but s is captured by reference and must outlive the
    // transfer; returning !dryRun lets a dry run print the review and then stop before writing.
    config.review = [this, &s, texts, decimalComma, maintenance, dryRun](ExportReview& review) {
        for (const QString& line :
             ReviewLines(review, s.table, s.values, texts, decimalComma, maintenance))
            out_ << line << '\n';
        out_ << Qt::flush;
        return !dryRun;
    };
    // With --no-snapshot, config.snapshot is left as it was, so no snapshot is taken.
    if (parser.isSet(QStringLiteral("no-snapshot")))
        return;
    // The snapshot's label holds the export file's absolute path, and the saved path is printed on
    // stderr.
    config.snapshot = ExportSnapshot{
        SnapshotFolder(s.paths.AppDir), s.paths.Identity(),
        QStringLiteral("Before the export of %1").arg(QFileInfo(file).absoluteFilePath()),
        [this](const QString& path) { err_ << "snapshot=" << path << Qt::endl; }};
}

int Cli::Snapshots(Session& s, bool all) {
    const SnapshotStore store(SnapshotFolder(s.paths.AppDir));
    // A null identity lists the snapshots of every inverter; otherwise only those of the current
    // identity are listed.
    for (const SnapshotInfo& i : store.List(all ? nullptr : &s.paths.Identity()))
        out_ << i.path << ' ' << i.time.toString(Qt::ISODate) << ' ' << i.inverter << ' ' << i.count
             << '\n';
    out_.flush();
    return kExitOk;
}

} // namespace vdk::cli
