/*
 * A modal dialog that drives one TransferRun as an import, an export or a comparison. The
 * constructor builds the labels, the bar and two buttons, and routes the run's progress and phase
 * callbacks into them. showEvent puts the ready state back each time the dialog appears. Start
 * runs the transfer in place, turning Cancel into Stop while running_ is set, then keeps the
 * outcome and accepts. During the run, reject only asks the run to stop. The mode indexes tables
 * of three entries, so it must be import, export or compare.
 */
#include "transfer/ui/TransferDialog.h"

#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vdk {

TransferDialog::TransferDialog(TransferRun& run, TransferMode mode, ResultReport& report,
                               Messenger& messenger, const LanguageTexts& texts, QWidget* parent)
    : QDialog(parent), run_(run), mode_(mode), report_(report), messenger_(messenger) {
    // Indexed by int(mode) in the order import, export, compare, the same order as kReady and
    // kRunning below.
    static const std::pair<const char*, const char*> kCaptions[] = {
        {"FormIm", "Parameter Import"},
        {"FormEx", "Parameter Export"},
        {"FormComp", "Parameter Comparison"}};
    // Every caption and button text is looked up in the "Working" section of the language texts,
    // with the English wording passed as the default.
    const auto text = [&texts](const char* key, const char* def) {
        return texts.LangText(QStringLiteral("Working"), QLatin1String(key), QLatin1String(def));
    };
    const auto& [key, def] = kCaptions[int(mode)];
    setWindowTitle(text(key, def));
    setModal(true);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    note_ = new QLabel(messenger_.Text(kMsgChangedOnlyNote), this);
    note_->hide();
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    start_ = new QPushButton(text("Button1", "Start"), this);
    // Both labels are kept so Start can switch the second button to Stop and back again.
    cancelText_ = text("Button2", "Cancel");
    stopText_ = text("Button3", "Stop");
    cancel_ = new QPushButton(cancelText_, this);
    start_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(note_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    connect(start_, &QPushButton::clicked, this, &TransferDialog::Start);
    connect(cancel_, &QPushButton::clicked, this, &TransferDialog::reject);
    // The callbacks capture this, so the dialog has to outlive any call the run makes to them.
    run_.onProgress = [this](int percent) { bar_->setValue(percent); };
    // A guarded export reads back first, then writes; the bar runs twice.
    run_.onPhase = [this, reading = text("Reading", "Reading the inverter's values before "
                                                    "writing...")](TransferRun::Phase phase) {
        // The read-back wording is computed once, at construction, and captured by value.
        text_->setText(phase == TransferRun::Phase::ReadBack ? reading
                                                             : messenger_.Text(kMsgExporting));
        // Each phase starts the bar at 0, so a guarded export fills the bar from 0 to 100 twice.
        bar_->setValue(0);
    };
}

void TransferDialog::ShowChangedOnlyNote(bool on) {
    note_->setVisible(on);
}

void TransferDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog across the parent's frame and keeps its height position; for example, a
    // frame at left 100 and 800 wide with a 400-wide dialog gives x = 100 + 200 = 300.
    if (QWidget* main = parentWidget()) {
        const QRect frame = main->frameGeometry();
        move(frame.left() + (frame.width() - width()) / 2, y());
    }
    // The type check runs on every show, before the ready text is set.
    if (typeCheck)
        typeCheck();
    static const int kReady[] = {kMsgStartImport, kMsgStartExport, kMsgStartCompare};
    // A text given through SetReadyText replaces the mode's own message.
    text_->setText(readyText_.isEmpty() ? messenger_.Text(kReady[int(mode_)]) : readyText_);
    start_->setEnabled(true);
    cancel_->setEnabled(true);
    bar_->setValue(0);
    // A text that wraps (a restore names its snapshot) gets its lines.
    resize(width(), std::max(height(), heightForWidth(width())));
}

// While the run goes on, Stop, Escape and the close box stop it before its
// next parameter; the dialog closes when the run has ended.
void TransferDialog::reject() {
    // A stop is only a request: Start is still inside run_.Run and accepts once that returns.
    if (running_)
        run_.RequestStop();
    else
        QDialog::reject();
}

void TransferDialog::Start() {
    static const int kRunning[] = {kMsgImporting, kMsgExporting, kMsgComparing};
    // started_ is never cleared, so Started tells the caller whether Start was ever pressed;
    // running_ is what turns reject into a stop request.
    started_ = running_ = true;
    start_->setEnabled(false);
    cancel_->setText(stopText_);
    text_->setText(messenger_.Text(kRunning[int(mode_)]));
    // Run returns only when the transfer ends; progress and phases reach the widgets meanwhile
    // through the callbacks set in the constructor.
    outcome_ = run_.Run(mode_, report_);
    running_ = false;
    start_->setEnabled(true);
    cancel_->setText(cancelText_);
    // The dialog accepts even after a stop; the stored outcome tells how the run ended.
    accept();
}

} // namespace vdk
