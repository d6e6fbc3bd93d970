#include "base/EventPump.h"
#include "cli/Cli.h"
#include "data/ParameterFile.h"
#include "options/EnvironmentOptions.h"
#include "transfer/ComparisonLines.h"
#include "transfer/ExportReview.h"
#include "transfer/ResultReport.h"
#include "transfer/Snapshots.h"
#include "transfer/TransferSession.h"

#include <QFileInfo>

namespace vdk::cli {

namespace {

// A progress bar on a terminal: redrawn in place, cleared at the end.
class ProgressBar {
public:
    ProgressBar(QTextStream& err, bool shown) : err_(err), shown_(shown) {}
    ~ProgressBar() { Finish(); }
    void Finish() {
        if (shown_ && last_ >= 0)
            err_ << '\r' << QString(60, QLatin1Char(' ')) << '\r' << Qt::flush;
        last_ = -1;
    }
    void Show(int percent) {
        if (!shown_ || percent == last_)
            return;
        last_ = percent;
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
                  const QString& file) {
    if (mode == TransferMode::Import && file.isEmpty())
        return Fail(QStringLiteral("import needs -o OUT.vdk"));
    if (parser.isSet(QStringLiteral("dry-run")) && !parser.isSet(QStringLiteral("review")))
        return Fail(QStringLiteral("--dry-run needs --review"));
    EnvironmentOptions options;
    options.Load(s.settings);
    bool eeprom = options.Eeprom;
    if (const auto failed = EepromChosen(parser, options.Eeprom, eeprom))
        return *failed;
    ReadResult read;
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
        s.values = std::move(*held);
    }
    if (const auto failed = OpenLink(parser, s))
        return *failed;
    const bool maintenance = parser.isSet(QStringLiteral("maintenance"));
    TransferSession::Config config;
    config.mode = mode;
    config.setup.run = TransferOptions::From(options, OptionAvailability{}, maintenance);
    // The command line never asks: failures and differences go into the report.
    TransferOptions& t = config.setup.run;
    t.errorPrompt = t.comparePrompt = t.autoSave = false;
    t.eeprom = eeprom;
    if (parser.isSet(QStringLiteral("all")))
        t.changedOnly = false;
    config.setup.useMaintenance = maintenance;
    // A command opens the maintenance parameters on its own: it closes them.
    config.closeMaintenance = maintenance;
    config.typeForm = s.paths.Identity().TypeForm;
    config.decimalComma = DecimalCommaOf(s.settings, s.paths.Identity().Language);
    if (mode == TransferMode::Export)
        GuardExport(parser, s, config, file, options.SnapshotKeep);

    FunctionPump pump({});
    TransferSession transfer(s.table, s.values, s.link, s.messenger, pump, config);
    if (!transfer.Prepare()) {
        err_ << "vdk330q-cli: the inverter does not answer" << Qt::endl;
        return kExitFailed;
    }
    // The trace's lines would break into the bar's line on the same stream.
    ProgressBar bar(err_, env_.stderrIsTerminal && !parser.isSet(QStringLiteral("trace")));
    transfer.Run().onProgress = [&bar](int percent) { bar.Show(percent); };
    if (parser.isSet(QStringLiteral("keep-going")))
        transfer.Run().keepGoing = [](int) { return true; };
    if (mode == TransferMode::Export)
        transfer.Run().guard.writeUnsaved = [force](int) { return force; };
    const bool closed = transfer.Execute();
    bar.Finish();
    if (!closed)
        err_ << "vdk330q-cli: warning: the maintenance parameters could not be closed (FB91)"
             << Qt::endl;
    const TransferRun::Outcome& outcome = transfer.Outcome();
    const ResultReport& report = transfer.Report();
    if (!outcome.snapshotError.isEmpty())
        return Fail(QStringLiteral("nothing was written: the snapshot could not be saved: %1")
                        .arg(outcome.snapshotError));
    if (outcome.cancelled) // a dry run: the differences were the answer
        return kExitFailed;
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
        return PrintReport(report, kExitFailed);
    }
    if (mode == TransferMode::Import) {
        QString error;
        if (!WriteParameterFile(file, s.table, s.values, s.paths.Identity(), options.ChgPara2,
                                &error))
            return Fail(QStringLiteral("cannot write %1: %2").arg(file, error));
    }
    const bool failed = outcome.errors || outcome.differences || outcome.unsaved ||
                        outcome.notCompared || !read.skipped.isEmpty();
    return PrintReport(report, failed ? kExitFailed : kExitOk);
}

int Cli::PrintReport(const ResultReport& report, int exit) {
    for (const QString& line : std::as_const(report.lines))
        out_ << line << '\n';
    out_.flush();
    return exit;
}

void Cli::GuardExport(const QCommandLineParser& parser, Session& s, TransferSession::Config& config,
                      const QString& file, int keep) {
    config.setup.review = parser.isSet(QStringLiteral("review"));
    config.setup.snapshotKeep = keep;
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const ReportTexts texts = ReportTexts::From(s.texts);
    const bool decimalComma = config.decimalComma;
    const bool maintenance = config.setup.run.maintenanceNames;
    config.review = [this, &s, texts, decimalComma, maintenance, dryRun](ExportReview& review) {
        for (const QString& line :
             ReviewLines(review, s.table, s.values, texts, decimalComma, maintenance))
            out_ << line << '\n';
        out_ << Qt::flush;
        return !dryRun;
    };
    if (parser.isSet(QStringLiteral("no-snapshot")))
        return;
    config.snapshot = ExportSnapshot{
        SnapshotFolder(s.paths.AppDir), s.paths.Identity(),
        QStringLiteral("Before the export of %1").arg(QFileInfo(file).absoluteFilePath()),
        [this](const QString& path) { err_ << "snapshot=" << path << Qt::endl; }};
}

int Cli::Snapshots(Session& s, bool all) {
    const SnapshotStore store(SnapshotFolder(s.paths.AppDir));
    for (const SnapshotInfo& i : store.List(all ? nullptr : &s.paths.Identity()))
        out_ << i.path << ' ' << i.time.toString(Qt::ISODate) << ' ' << i.inverter << ' ' << i.count
             << '\n';
    out_.flush();
    return kExitOk;
}

} // namespace vdk::cli
