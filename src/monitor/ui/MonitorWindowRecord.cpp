// What the monitoring window does with a finished record: the cursors'
// readout, replotting and "Fit", the trigger's state, saving (the record, its
// CSV rows a file did not take), printing, and opening a monitor file.
#include "base/ProgramFlags.h"
#include "base/ui/SettingsColour.h"
#include "data/UPara.h"
#include "monitor/MonitorFile.h"
#include "monitor/ui/ChartPicture.h"
#include "monitor/ui/MonitorChart.h"
#include "monitor/ui/MonitorReport.h"
#include "monitor/ui/MonitorWindow.h"
#include "options/EnvironmentOptions.h"
#include "printing/ui/PrintPreviewWindow.h"
#include "settings/AppPaths.h"
#include "settings/FileWriter.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace vdk {

namespace {

// Pictures beside those of the language's filters.
const QString kExtraPictures =
    QStringLiteral("|Monitor Picture (*.png)|*.png|Monitor Picture (*.svg)|*.svg");

} // namespace

// The cursors' readout below the chart: their times on the record's time
// line, and per recorded channel the values at each, the difference, and the
// least, greatest and mean between them, in the channel's colour.
void MonitorWindow::ShowCursors() {
    const auto& cursors = chart_->Cursors();
    const QList<CursorRow> rows =
        cursors[0] || cursors[1]
            ? session_.CursorRows(cursors[0].value_or(cursors[1].value_or(0)),
                                  cursors[1].value_or(cursors[0].value_or(0)),
                                  Text("LabelA", "Passed Time") + QStringLiteral(" (s)"))
            : QList<CursorRow>();
    cursorTable_->setVisible(!rows.isEmpty() && !p_.flags.MonitorBusy);
    if (rows.isEmpty())
        return;
    cursorTable_->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const QColor ink = rows[row].slot < 0 ? palette().color(QPalette::Text)
                                              : ColourOf(setup_.slots[rows[row].slot].colour);
        for (int column = 0; column < rows[row].cells.size(); ++column) {
            auto* item = new QTableWidgetItem(rows[row].cells[column]);
            item->setForeground(ink);
            if (column >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cursorTable_->setItem(row, column, item);
        }
    }
    // As tall as its rows, the rest left to the chart.
    cursorTable_->setMaximumHeight(cursorTable_->horizontalHeader()->sizeHint().height() +
                                   cursorTable_->rowCount() *
                                       cursorTable_->verticalHeader()->defaultSectionSize() +
                                   2 * cursorTable_->frameWidth());
}

void MonitorWindow::Replot(int slot) {
    if (p_.flags.MonitorBusy || session_.Record().SampleCount() == 0)
        return;
    session_.SetPlotting(slot, setup_.slots[slot].multiplier, setup_.slots[slot].offset);
    chart_->Replot(session_.Record());
}

// "Fit": each recorded trace fills its own band of the plot.
void MonitorWindow::Fit() {
    const auto fits = FitTraces(session_.Record(), max_->value());
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        if (!fits[slot])
            continue;
        rows_[slot].multiplier->setValue(fits[slot]->multiplier / 10.0);
        rows_[slot].offset->setValue(fits[slot]->offset);
    }
}

// A record of a triggered run stopped before the level was crossed says so.
void MonitorWindow::ShowTriggerState(const MonitorRecord& record) {
    chart_->SetTriggerState(record.NeverTriggered() ? Text("LabelC", "Not triggered") : QString());
}

// Rows the continuous CSV did not take are offered for another file until
// they are written there or the user gives them up.
void MonitorWindow::SaveUnwritten(const ContinuousCsv& csv) {
    QString error = csv.Error();
    for (QString failed = csv.Path();;) {
        p_.messenger.ShowText(kMsgDataError,
                              failed + QLatin1Char('\n') + error + QStringLiteral("\n\n") +
                                  Text("LabelE", "Rows waiting for the CSV file:") +
                                  QLatin1Char(' ') + QString::number(csv.Waiting().size()),
                              MsgIcon::Stop);
        const auto choice = p_.messenger.Dialogs().SaveFileName(
            FileRequest{p_.monDir, Text("SaveFile2", "Monitor Datas(*.csv)|*.csv"), 1,
                        QStringLiteral("csv"), QString()});
        if (!choice || choice->path.isEmpty() ||
            WriteFileAtomically(choice->path, csv.Unwritten(), &error))
            return;
        failed = choice->path;
    }
}

// A finished record as a monitor file, its CSV table or a picture; after a
// continuous run, pictures only.
void MonitorWindow::SaveAs() {
    const bool picturesOnly = session_.Record().kind == MonitorRecord::Kind::Continuous;
    const QString filter =
        picturesOnly
            ? Text("SaveFile3", "Monitor Picture(*.bmp)|*.bmp") + kExtraPictures
            : Text("SaveFile1", "VDK330Q Monitor Datas(*.mon)|*.mon|Monitor Datas(*.csv)|*.csv|"
                                "Monitor Picture(*.bmp)|*.bmp|Monitor Picture(*.jpg)|*.jpg") +
                  kExtraPictures;
    const auto choice = p_.messenger.Dialogs().SaveFileName(
        FileRequest{p_.monDir, filter, MonitorSaveFilter(monName_, picturesOnly),
                    MonitorSaveExtensions(picturesOnly).first(), monName_});
    if (!choice || choice->path.isEmpty())
        return;
    const QString path = MonitorSaveName(choice->path, choice->filterIndex, picturesOnly);
    if (!MayWriteCompletedName(p_.messenger, choice->path, path))
        return;
    p_.monDir = QFileInfo(path).absolutePath();
    monName_ = QFileInfo(path).fileName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QByteArray> data = session_.FileBytes(path);
    QString error;
    bool written = false;
    if (data) {
        written = WriteFileAtomically(path, *data, &error);
    } else {
        ChartPictureContent picture = chart_->Picture(session_.ItemHeadings());
        if (session_.Record().start.isValid())
            picture.footnote = Text("LabelB", "Start") + QStringLiteral(" : ") +
                               StartText(session_.Record().start);
        written = SaveChartPicture(picture, path, &error);
    }
    QApplication::restoreOverrideCursor();
    if (!written) {
        p_.messenger.ShowText(kMsgDataError, path + QLatin1Char('\n') + error, MsgIcon::Stop);
        return;
    }
    if (path.endsWith(QLatin1String(".mon"), Qt::CaseInsensitive))
        setWindowTitle(Text("Form", "Monitoring") + QLatin1Char(' ') +
                       p_.messenger.Text(kMsgFileLabel) + monName_);
}

// The report of the record as the chart shows it now, previewed and printed.
void MonitorWindow::Print() {
    PageSetup page;
    page.Load(p_.settings);
    page.commentText = p_.values.Comment;
    const MonitorReport report(session_.Report(chart_->View(), chart_->Zoom()), page);
    PrintPreviewWindow preview(report, p_.messenger, FileFolders(p_.settings), this);
    preview.exec();
}

// A monitor file replaces the record and the set-up only once all of it was
// read and the user took it.
void MonitorWindow::Open() {
    const auto choice = p_.messenger.Dialogs().OpenFileName(
        FileRequest{p_.monDir, Text("OpenFile1", "VDK330Q Monitor Datas(*.mon)|*.mon"), 1,
                    QStringLiteral("mon"), QString()});
    if (!choice || choice->path.isEmpty())
        return;
    const QString path = choice->path;
    p_.monDir = QFileInfo(path).absolutePath();
    monName_ = QFileInfo(path).fileName();
    const MonitorFileLoad load = session_.Read(path);
    const std::optional<MonitorFile>& mon = load.mon;
    if (!mon) {
        const QString reason =
            load.readError == FileReadError::NotRegularFile ? p_.messenger.Text(kMsgNotRegularFile)
            : load.readError == FileReadError::TooLarge ? p_.messenger.Text(kMsgMonitorFileTooLarge)
            : load.readError == FileReadError::CannotOpen
                ? load.reason
                : p_.messenger.Text(kMsgDamagedLine).arg(load.badLine);
        p_.messenger.ShowText(kMsgDataError,
                              p_.messenger.Text(kMsgDataError) + QLatin1Char('\n') + path +
                                  QLatin1Char('\n') + reason,
                              MsgIcon::Stop);
        return;
    }
    const InverterIdentity& id = session_.Identity();
    const MonitorFileInverter& from = mon->inverter;
    if (!session_.OfThisTypeForm(*mon)) {
        p_.messenger.ShowText(
            kMsgOtherTypeForm,
            p_.messenger.Text(kMsgOtherTypeForm) + QLatin1Char('\n') + from.typeForm +
                from.capacity +
                (mon->earlier ? QStringLiteral(" ")
                              : QStringLiteral(" (") + from.cpuVer + QStringLiteral(") ")) +
                p_.messenger.Text(kMsgCannotBeUsed),
            MsgIcon::Exclamation);
        return;
    }
    if (!mon->earlier && from.cpuVer != id.CpuVer &&
        p_.messenger.ShowText(kMsgCpuQuestion,
                              p_.messenger.Text(kMsgCpuQuestion) + QStringLiteral("\n* ") +
                                  from.typeForm + from.capacity + QStringLiteral(" (") +
                                  from.cpuVer + QStringLiteral(") ") +
                                  p_.messenger.Text(kMsgDataFile),
                              MsgIcon::Exclamation, MsgButtons::OkCancel) != Answer::Ok)
        return;
    session_.Take(*mon);
    // The alarm and trip reads the record was taken with.
    const MonitorRecord& record = session_.Record();
    p_.options.MonMode5 = record.setup.alarm;
    p_.options.MonMode6 = record.setup.trip;
    p_.options.MonMode7 = record.setup.stopAtTrip;
    ShowSetup();
    time_->setValue(record.setup.timeBaseSeconds);
    chart_->SetHeadings(session_.ItemHeadings());
    chart_->Show(record);
    ShowTriggerState(record);
    chart_->SetErrorCount(record.errors);
    for (Row& r : rows_)
        r.value->setText(QStringLiteral("0"));
    saveAs_->setEnabled(true);
    print_->setEnabled(true);
    setWindowTitle(Text("Form", "Monitoring") + QLatin1Char(' ') +
                   p_.messenger.Text(kMsgFileLabel) + monName_ + QStringLiteral(" (") +
                   from.typeForm + from.capacity + QLatin1Char(')'));
}

} // namespace vdk
