/*
 * Dialog that scans a list of station numbers on one line, lists those that answered, and then
 * backs up or compares every identified station through LineSession. Each long action calls
 * Busy(true), loops over the stations while updating the status and progress bar, then calls
 * Busy(false). Stop sets stopRequested_, which the loops and KeepGoing check. It also calls
 * RequestStop on the TransferRun that the session passes back through a callback into running_.
 * rows_ and the table rows match by index, and ShowRow rewrites one row from its Station. A
 * double-click closes the dialog and hands the station to useStation.
 */
#include "transfer/ui/LineOverviewWindow.h"

#include "base/EventPump.h"
#include "base/UserDialogs.h"
#include "comm/StationList.h"
#include "data/Catalogue.h"
#include "settings/LanguageTexts.h"
#include "settings/Messenger.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vdk {

namespace {
const QString kSection = QStringLiteral("LineOverview");
// The enumerator order matches the header labels, and ColumnCount is the number of columns.
enum Column { Number, Inverter, State, LastBackup, Differences, ColumnCount };
} // namespace

LineOverviewWindow::LineOverviewWindow(Parts parts, QWidget* parent)
    : QDialog(parent), p_(std::move(parts)), session_(p_.line, p_.settings) {
    setWindowTitle(Text("Form", "Line Overview"));
    stations_ = new QLineEdit(QStringLiteral("1-32"), this);
    stations_->setToolTip(Text("StationsTip", "Inverter numbers, such as 1-32 or 1-4,7"));
    scan_ = new QPushButton(Text("Scan", "Scan"), this);
    stop_ = new QPushButton(Text("Stop", "Stop"), this);
    stop_->setEnabled(false);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    status_ = new QLabel(this);
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setHorizontalHeaderLabels({Text("Column1", "No."), Text("Column2", "Inverter"),
                                       Text("Column3", "State"), Text("Column4", "Last backup"),
                                       Text("Column5", "Differences")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    backUp_ = new QPushButton(Text("BackUp", "Back Up All"), this);
    compare_ = new QPushButton(Text("Compare", "Compare All with..."), this);
    close_ = new QPushButton(Text("Close", "Close"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Text("Stations", "Stations:"), this));
    top->addWidget(stations_, 1);
    top->addWidget(scan_);
    top->addWidget(stop_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(backUp_);
    bottom->addWidget(compare_);
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(progress_);
    layout->addWidget(table_, 1);
    layout->addWidget(status_);
    layout->addLayout(bottom);
    resize(760, 440);

    scan_->setDefault(true);
    connect(scan_, &QPushButton::clicked, this, &LineOverviewWindow::Scan);
    // A stop during a backup or comparison also reaches the run in progress, so it ends inside
    // that station rather than after it.
    connect(stop_, &QPushButton::clicked, this, [this] {
        stopRequested_ = true;
        if (running_)
            running_->RequestStop();
    });
    connect(backUp_, &QPushButton::clicked, this, [this] { BackUpAll(); });
    connect(compare_, &QPushButton::clicked, this, [this] {
        // Cancelling the file dialog, or choosing no path, compares nothing.
        const auto choice = p_.dialogs.OpenFileName(FileRequest{
            p_.backupFolder, Text("CompareFile", "VDK330Q Parameter Datas (*.vdk)|*.vdk"), 1,
            QStringLiteral("vdk"), QString()});
        if (choice && !choice->path.isEmpty())
            CompareAllWith(choice->path);
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { UseStation(row); });
    // Starts idle; with rows_ empty, Back Up All and Compare All stay disabled until a scan finds
    // a station.
    Busy(false);
}

QString LineOverviewWindow::Text(const char* key, const char* def) const {
    return p_.texts.LangText(kSection, QLatin1String(key), QString::fromUtf8(def));
}

// While a run goes on only Stop answers; closing waits for the run to end.
void LineOverviewWindow::Busy(bool on) {
    busy_ = on;
    // Cleared when each action starts and ends, so a Stop pressed during one action never cuts
    // short the next.
    stopRequested_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{stations_, scan_, close_, table_})
        w->setEnabled(!on);
    backUp_->setEnabled(!on && !rows_.isEmpty());
    compare_->setEnabled(!on && !rows_.isEmpty());
    stop_->setEnabled(on);
}

void LineOverviewWindow::reject() {
    // While busy, Escape and Close do nothing; the dialog closes only after the run ends.
    if (!busy_)
        QDialog::reject();
}

bool LineOverviewWindow::KeepGoing() {
    // Lets queued clicks, such as Stop, arrive while the scan blocks the event loop.
    p_.line.pump.ProcessEvents();
    return !stopRequested_;
}

void LineOverviewWindow::ShowRow(int row) {
    const Station& s = rows_[row];
    // The name shows only for identified stations, the time only when a backup exists, and the
    // differences only when they are 0 or more.
    const QStringList cells{
        QString::number(s.found.number),
        s.found.identity.identified ? s.identity.Named() : Text("Unknown", "(not identified)"),
        s.state,
        s.backup.isEmpty() ? QString() : QLocale().toString(s.backedUp, QLocale::ShortFormat),
        s.differences < 0 ? QString() : QString::number(s.differences)};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == Number || c == Differences)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (c == LastBackup)
            item->setToolTip(QDir::toNativeSeparators(s.backup));
        table_->setItem(row, c, item);
    }
}

void LineOverviewWindow::Scan() {
    const auto stations = ParseStations(stations_->text());
    if (!stations || stations->isEmpty()) {
        // Also shown when the list parses but holds no numbers.
        status_->setText(Text("BadList", "Give inverter numbers 0 to 63, such as 1-32 or 1-4,7."));
        return;
    }
    Busy(true);
    rows_.clear();
    table_->setRowCount(0);
    qsizetype asked = 0;
    const Catalogue catalogue(p_.line.paths);
    // Called once per number asked, and returning false ends the scan. With 32 numbers, the eighth
    // call sees asked = 7, giving 100*7/32 = 21%. Multiplying before dividing keeps the percent
    // from truncating to 0.
    const QList<StationFound> found = session_.Scan(*stations, session_.ProbeWaitMs(), [&](int n) {
        progress_->setValue(int(100 * asked++ / stations->size()));
        status_->setText(Text("Asking", "Asking %1...").arg(n));
        return KeepGoing();
    });
    for (const StationFound& f : found) {
        Station station;
        station.found = f;
        // The identity is looked up in the catalogue, in the main window's language.
        station.identity = IdentityOf(f.identity, catalogue, p_.current.Language);
        station.state = Text("Answered", "answered");
        rows_.append(station);
        table_->insertRow(table_->rowCount());
        ShowRow(table_->rowCount() - 1);
    }
    progress_->setValue(100);
    status_->setText(
        Text("Found", "%1 of %2 numbers answered.").arg(found.size()).arg(stations->size()));
    Busy(false);
}

QString LineOverviewWindow::BackUpAll() {
    // One timestamp names the folder ("line-" followed by the date and time) and becomes every
    // row's backup time.
    const QDateTime when = QDateTime::currentDateTime();
    const QString folder =
        QDir(p_.backupFolder).filePath(when.toString(QStringLiteral("'line'-yyyyMMdd-HHmmss")));
    Busy(true);
    QList<StationBackup> backups;
    // Stop ends the loop before the next station, and unidentified stations are skipped.
    for (int row = 0; row < rows_.size() && !stopRequested_; ++row) {
        Station& s = rows_[row];
        if (!s.found.identity.identified)
            continue;
        status_->setText(Text("BackingUp", "Backing up %1...").arg(s.found.number));
        const StationBackup b =
            session_.BackUp(s.found.number, s.identity, p_.runConfig, folder, when, p_.changedMarks,
                            [this, row](TransferRun& run) {
                                running_ = &run;
                                run.onProgress = [this, row](int percent) {
                                    progress_->setValue((100 * row + percent) / int(rows_.size()));
                                };
                            });
        // Cleared so that a later Stop does not touch a finished run.
        running_ = nullptr;
        backups.append(b);
        // An empty file means the backup failed and its error is shown; otherwise the state says
        // whether every value was read.
        s.state = b.file.isEmpty() ? b.error
                  : b.whole        ? Text("BackedUp", "backed up")
                                   : Text("NotAllRead", "backed up, %1 not read").arg(b.notRead);
        // A failed backup leaves the row's previous backup file and time in place.
        if (!b.file.isEmpty()) {
            s.backup = b.file;
            s.backedUp = when;
        }
        ShowRow(row);
    }
    const auto unwritten =
        backups.isEmpty() ? std::nullopt : LineSession::WriteManifest(folder, backups);
    if (unwritten)
        status_->setText(*unwritten);
    else
        status_->setText(Text("BackupDone", "Backups in %1").arg(QDir::toNativeSeparators(folder)));
    progress_->setValue(100);
    Busy(false);
    // Returns the folder's path even when the loop wrote nothing into it.
    return folder;
}

void LineOverviewWindow::CompareAllWith(const QString& file) {
    Busy(true);
    for (int row = 0; row < rows_.size() && !stopRequested_; ++row) {
        Station& s = rows_[row];
        if (!s.found.identity.identified)
            continue;
        status_->setText(Text("Comparing", "Comparing %1...").arg(s.found.number));
        const StationComparison c =
            session_.CompareWithFile(s.found.number, s.identity, file, p_.fallbackEncoding,
                                     p_.runConfig, [this](TransferRun& run) { running_ = &run; });
        running_ = nullptr;
        // -1 marks a station that was not compared and blanks its Differences cell.
        s.differences = c.compared ? int(c.differing.size()) : -1;
        s.state = c.compared ? Text("Compared", "compared with %1").arg(QFileInfo(file).fileName())
                  : c.otherInverter ? Text("OtherInverter", "another inverter than the file")
                                    : Text("NoAnswer", "no answer");
        ShowRow(row);
        // Advances by row index, so skipped rows count too: with 5 rows, after index 1 the bar
        // shows 40%.
        progress_->setValue(100 * (row + 1) / int(rows_.size()));
    }
    status_->setText(QString());
    Busy(false);
}

void LineOverviewWindow::UseStation(int row) {
    // Ignores rows out of range and windows without a useStation callback.
    if (row < 0 || row >= rows_.size() || !p_.useStation)
        return;
    const Station& s = rows_[row];
    const InverterIdentity& now = p_.current;
    if (!s.found.identity.identified)
        return;
    // The station differs from the main window's selection when its type-form, capacity or CPU
    // version differs; only Yes goes on.
    const bool other = s.identity.TypeForm != now.TypeForm || s.identity.Capacity != now.Capacity ||
                       s.identity.CpuVer != now.CpuVer;
    if (other &&
        p_.dialogs.ShowMessage(Message{
            0,
            Text("OtherSelection", "Station %1 is a %2; the main window works on a %3. Load "
                                   "the %2 into the main window and take the station?")
                .arg(s.found.number)
                .arg(s.identity.Named(), now.Named()),
            windowTitle(), MsgIcon::Question, MsgButtons::YesNo}) != Answer::Yes)
        return;
    // Copied into locals so the callback gets its own values rather than references into rows_.
    const int station = s.found.number;
    const InverterIdentity identity = s.identity;
    accept();
    p_.useStation(station, identity);
}

} // namespace vdk
