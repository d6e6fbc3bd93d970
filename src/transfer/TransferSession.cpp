/*
 * Runs one whole-set import, export or comparison in a fixed order. The constructor picks the
 * report kind from the mode. Prepare checks the link and builds the TransferRun, and for an export
 * it wires the review and the optional snapshot into the run's guard. AskThroughMessenger can then
 * install the prompts. Execute, or an outside driver followed by Finish, records the outcome,
 * names the snapshot in the report and closes the maintenance parameters if asked. run_ is null
 * until Prepare succeeds, so Run, AskThroughMessenger and Execute must come after it.
 */
#include "transfer/TransferSession.h"

#include "comm/CommLink.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"
#include "transfer/Snapshots.h"

#include <QDir>
#include <algorithm>

namespace vdk {

namespace {

// Maps the transfer mode to the report's kind; a value outside the three enumerators falls back to
// Import.
ReportKind KindOf(TransferMode mode) {
    switch (mode) {
    case TransferMode::Import:
        return ReportKind::Import;
    case TransferMode::Export:
        return ReportKind::Export;
    case TransferMode::Compare:
        return ReportKind::Comparison;
    }
    return ReportKind::Import;
}

} // namespace

// report_ reads config_.mode, which works only because config_ is declared before report_ and so
// is already moved in.
TransferSession::TransferSession(ParaDat& table, UPara& values, CommLink& link,
                                 Messenger& messenger, EventPump& pump, Config config)
    : table_(table), values_(values), link_(link), messenger_(messenger), pump_(pump),
      config_(std::move(config)), report_(KindOf(config_.mode)) {
    // A snapshot puts back every value it holds, shipment values too.
    if (config_.mode == TransferMode::Export && IsSnapshot(values_))
        config_.setup.run.changedOnly = false;
}

bool TransferSession::Prepare() {
    // An empty result means the run cannot start, and run_ stays null.
    const auto lastRow = PrepareTransfer(link_, table_, config_.setup.useMaintenance, messenger_);
    if (!lastRow)
        return false;
    run_ = std::make_unique<TransferRun>(
        table_, values_, link_, messenger_, pump_,
        TransferRun::Config{config_.setup.run, config_.typeForm, config_.decimalComma, *lastRow});
    // Imports and comparisons have no export guard to set up.
    if (config_.mode != TransferMode::Export)
        return true;
    ExportGuard& guard = run_->guard;
    guard.review = config_.setup.review;
    guard.choose = config_.review;
    if (const std::optional<ExportSnapshot>& s = config_.snapshot)
        guard.snapshot = SnapshotStep(
            SnapshotStore(s->folder), table_, values_, s->identity, InverterTag(link_.settings),
            s->comment, config_.setup.snapshotKeep, [this, saved = s->saved](const QString& path) {
                // Kept so that Finish can name the snapshot file in the report; the caller's saved
                // callback was copied into the lambda and is told as well.
                snapshotPath_ = path;
                if (saved)
                    saved(path);
            });
    return true;
}

void TransferSession::AskThroughMessenger(const QString& stop, const QString& goOn) {
    Messenger& messenger = messenger_;
    // Captures the Messenger object itself, not this. The callback returns true only for Go on
    // (Ignore); the default button is Stop (Abort).
    run_->keepGoing = [&messenger, stop, goOn](int failures) {
        Message m = messenger.Texts().MakeMessage(kMsgSilentLine, MsgIcon::Exclamation,
                                                  MsgButtons::StopGoOn);
        m.text = m.text.arg(failures);
        m.labels = {stop, goOn};
        m.preferred = Answer::Abort;
        return messenger.Dialogs().ShowMessage(m) == Answer::Ignore;
    };
    // True only when the user answers Yes; No is the default.
    run_->guard.writeUnsaved = [&messenger](int) {
        Message m = messenger.Texts().MakeMessage(kMsgWriteUnsaved, MsgIcon::Exclamation,
                                                  MsgButtons::YesNo);
        m.preferred = Answer::No;
        return messenger.Dialogs().ShowMessage(m) == Answer::Yes;
    };
}

bool TransferSession::Execute() {
    return Finish(run_->Run(config_.mode, report_));
}

bool TransferSession::Finish(const TransferRun::Outcome& outcome) {
    outcome_ = outcome;
    // The report names the file that can put the old values back.
    if (!snapshotPath_.isEmpty())
        report_.lines.insert(std::min<qsizetype>(1, report_.lines.size()),
                             ReportTexts::From(messenger_.Texts())
                                 .snapshotKept.arg(QDir::toNativeSeparators(snapshotPath_)));
    // True when no closing was asked for; otherwise the inverter's answer to the close.
    return !config_.closeMaintenance || link_.CloseMaintenanceAccess();
}

bool TransferSession::ShowsReport() const {
    // A run aborted in a prompt shows no report, but one aborted by Stop still does.
    return (!outcome_.aborted || outcome_.stopped) && config_.setup.ShowsReport(config_.mode);
}

} // namespace vdk
