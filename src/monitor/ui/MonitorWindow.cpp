/*
 * A two-tab window for setting up, running and viewing the monitor: the setting tab edits each
 * slot and the trigger, and the display tab holds the chart, the live values and the run controls.
 * Changes move between setup_ and the widgets in two directions: ShowSetup fills the widgets from
 * setup_ while filling_ is set, and ReadSetup copies them back. Recount runs after either to
 * recompute enabled states, the time base and the trigger display. Start performs a whole run
 * inside the session_.Record call, and the runner's observer callbacks feed points and texts to
 * the chart while it runs. SetRunning locks the controls through that call.
 */
#include "monitor/ui/MonitorWindow.h"

#include "base/ProgramFlags.h"
#include "base/ui/SettingsColour.h"
#include "comm/CommLink.h"
#include "data/ParaDat.h"
#include "data/UPara.h"
#include "monitor/MonitorFile.h"
#include "monitor/ui/MonitorChart.h"
#include "options/EnvironmentOptions.h"
#include "settings/AppPaths.h"
#include "settings/FileWriter.h"
#include "settings/IniFile.h"
#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>

namespace vdk {

namespace {

// The language-text section that every Text lookup in this window reads from.
const QString kSection = QStringLiteral("Monitor");
// The scroll bar counts in tenths of a plotted point, so a view starting at point 12.3 gives the
// value 123.
constexpr double kScrollSteps = 10; // scroll bar steps per plotted point

// Shows a slot colour as the button's background, with a grey border.
void Swatch(QPushButton* button, quint32 colour) {
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #666;")
                              .arg(ColourOf(colour).name()));
}

} // namespace

// The tabs are built before the shortcuts and the observer because those capture widgets the
// builders create; Reload comes last so it can fill them.
MonitorWindow::MonitorWindow(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Window), p_(std::move(parts)), session_(p_.session) {
    setWindowTitle(Text("Form", "Monitoring"));
    tabs_ = new QTabWidget(this);
    tabs_->addTab(BuildDisplayTab(), Text("Tab2", "Display"));
    tabs_->addTab(BuildSettingTab(), Text("Tab1", "Setting"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabs_);
    // Never smaller than its controls need in the run's language.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(639, 403)));
    resize(900, 560);

    // The drive keys: run with Shift+F9, stop with F9.
    for (const bool runKey : {true, false}) {
        auto* key = new QShortcut(
            runKey ? QKeySequence(Qt::SHIFT | Qt::Key_F9) : QKeySequence(Qt::Key_F9), this);
        // A drive key does nothing unless the session allows drive keys; during a run it is passed
        // to the runner as a request, otherwise it is sent over the link directly.
        connect(key, &QShortcut::activated, this, [this, runKey] {
            if (!session_.Allowed(p_.options, p_.flags.MainteFlag).driveKeys)
                return;
            if (session_.Runner().Running())
                session_.Runner().RequestDriveKey(runKey);
            else
                MonitorRun::DriveKey(p_.link, runKey, session_.AverageTransactionMs());
        });
    }
    // Unless the MonKeep option is set, the stored monitor setup is erased each time this window
    // is created.
    if (!p_.options.MonKeep)
        MonitorSetup::Erase(p_.settings);
    // The runner calls these during a run; each one only forwards to the chart or to a slot's
    // value box.
    MonitorRun::Observer observer;
    observer.point = [this](int slot, double x, double y) { chart_->Add(slot, x, y); };
    observer.value = [this](int slot, const QString& text) { rows_[slot].value->setText(text); };
    observer.alarm = [this](const QString& text) { chart_->SetAlarmText(text); };
    observer.trip = [this](const QString& text) { chart_->SetTripText(text); };
    observer.errors = [this](int n) { chart_->SetErrorCount(n); };
    observer.waiting = [this](bool on) {
        chart_->SetTriggerState(on ? QStringLiteral("Waiting for Trigger") : QString());
    };
    observer.triggered = [this](int held) { chart_->Triggered(held); };
    observer.driveKeyFailed = [this](bool) { p_.messenger.Show(kMsgNoLink, MsgIcon::Exclamation); };
    // The late notice is kept in lateNotice_ so that the rows-waiting text can fall back to it.
    observer.late = [this] {
        lateNotice_ = Text("LabelD", "Samples missed: the reads outlast the interval");
        notice_->setText(lateNotice_);
    };
    // A positive count shows the rows waiting; zero restores the late notice, which is empty
    // unless samples were missed in this run.
    observer.rowsWaiting = [this](int rows) {
        notice_->setText(rows > 0 ? Text("LabelE", "Rows waiting for the CSV file:") +
                                        QLatin1Char(' ') + QString::number(rows)
                                  : lateNotice_);
    };
    session_.Runner().SetObserver(observer);
    Reload();
}

MonitorWindow::~MonitorWindow() = default;

QLineSeries* MonitorWindow::Trace(int slot) const {
    return chart_->Trace(slot);
}

// Looks up the key in the monitor section; the English default is passed for use when the language
// gives no text.
QString MonitorWindow::Text(const char* key, const char* def) const {
    return p_.messenger.Texts().LangText(kSection, QLatin1String(key), QString::fromUtf8(def));
}

// Header texts go in row 0 from column 2; slot i takes grid row i + 1; the trigger group sits
// under the last slot row.
QWidget* MonitorWindow::BuildSettingTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    const char* headings[][2] = {{"Label61", "Unit Chg."},
                                 {"Label62", "Multi."},
                                 {"Label63", "Offset"},
                                 {"Label64", "Color"}};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(Text(headings[c][0], headings[c][1])), 0, c + 2,
                        Qt::AlignHCenter);
    for (int i = 0; i < kMonitorSlots; ++i) {
        Row& r = rows_[i];
        r.select = new QCheckBox(QStringLiteral("CH%1").arg(i + 1));
        r.item = new QComboBox;
        r.item->setMinimumContentsLength(24);
        r.unit = new QCheckBox;
        r.multiplier = new QDoubleSpinBox;
        r.multiplier->setRange(0.1, 10.0);
        r.multiplier->setDecimals(1);
        r.multiplier->setSingleStep(0.1);
        r.offset = new QSpinBox;
        r.offset->setRange(0, 500);
        r.colour = new QPushButton;
        r.colour->setFixedSize(45, 17);
        grid->addWidget(r.select, i + 1, 0);
        grid->addWidget(r.item, i + 1, 1);
        grid->addWidget(r.unit, i + 1, 2, Qt::AlignHCenter);
        grid->addWidget(r.multiplier, i + 1, 3);
        grid->addWidget(r.offset, i + 1, 4);
        grid->addWidget(r.colour, i + 1, 5, Qt::AlignHCenter);
        // filling_ keeps programmatic changes made by ShowSetup from calling Recount, which would
        // read the half-filled widgets back into setup_.
        connect(r.select, &QCheckBox::toggled, this, [this] {
            if (!filling_)
                Recount();
        });
        // ReadSetup copies every row into setup_ before ShowUnit uses the new item to choose the
        // unit label.
        connect(r.item, &QComboBox::currentIndexChanged, this, [this, i] {
            if (!filling_) {
                ReadSetup();
                ShowUnit(i);
            }
        });
        connect(r.unit, &QCheckBox::toggled, this, [this, i] {
            if (!filling_) {
                ReadSetup();
                ShowUnit(i);
            }
        });
        // Turning a multiplier or an offset redraws the record with it: the
        // chart, its pictures and the print plot value x multiplier + offset.
        connect(r.multiplier, &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
            // The multiplier is stored in tenths: 1.5 becomes 15. An unchanged position skips the
            // replot.
            MonitorSlot& slot = setup_.slots[i];
            const int position = int(std::lround(value * 10));
            if (filling_ || position == slot.multiplier)
                return;
            slot.multiplier = position;
            Replot(i);
        });
        connect(r.offset, &QSpinBox::valueChanged, this, [this, i](int value) {
            MonitorSlot& slot = setup_.slots[i];
            if (filling_ || value == slot.offset)
                return;
            slot.offset = value;
            Replot(i);
        });
        // A cancelled dialog leaves the colour as it was; ShowSetup then refreshes the swatch, the
        // chart's trace colour and the value box's text colour.
        connect(r.colour, &QPushButton::clicked, this, [this, i] {
            const auto chosen = p_.messenger.Dialogs().ChooseColour(setup_.slots[i].colour);
            if (!chosen)
                return;
            setup_.slots[i].colour = *chosen;
            ShowSetup();
        });
    }
    auto* group = new QGroupBox(Text("Group7", "Trigger Setting"));
    auto* trigger = new QHBoxLayout(group);
    level_ = new QSpinBox;
    level_->setRange(0, 500);
    level_->setSingleStep(5);
    // The level is stored as text; ShowTrigger then moves the chart's trigger marker to it.
    connect(level_, &QSpinBox::valueChanged, this, [this](int level) {
        setup_.triggerLevel = QString::number(level);
        ShowTrigger();
    });
    delay_ = new QSpinBox;
    delay_->setRange(0, 100);
    delay_->setSingleStep(5);
    connect(delay_, &QSpinBox::valueChanged, this,
            [this](int delay) { setup_.triggerDelay = QString::number(delay); });
    trigger->addWidget(new QLabel(Text("Label71", "Level")));
    trigger->addWidget(level_);
    trigger->addSpacing(16);
    trigger->addWidget(new QLabel(Text("Label72", "Delay (%)")));
    trigger->addWidget(delay_);
    trigger->addStretch(1);
    // The trigger group spans all six columns, and the stretch on the row below keeps the rows
    // packed at the top.
    grid->addWidget(group, kMonitorSlots + 1, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kMonitorSlots + 2, 1);
    return page;
}

QWidget* MonitorWindow::BuildDisplayTab() {
    auto* page = new QWidget;
    chart_ = new MonitorChart;
    chart_->SetTimeUnit(Text("Label23", "(s/div)"));
    // The blocker stops zoom_'s valueChanged from calling SetZoom back on the chart.
    connect(chart_, &MonitorChart::ZoomChanged, this, [this](int zoom) {
        const QSignalBlocker block(zoom_);
        zoom_->setValue(zoom);
    });
    // Setting level_ runs its handler only when the value changes; the explicit ShowTrigger covers
    // a drag that ends on the same level.
    connect(chart_, &MonitorChart::LevelDragged, this, [this](int level) {
        level_->setValue(level);
        ShowTrigger();
    });

    auto* values = new QGridLayout;
    values->setVerticalSpacing(2);
    triggerHeading_ = new QLabel(Text("Label11", "Trigger"));
    values->addWidget(triggerHeading_, 0, 0);
    values->addWidget(new QLabel(Text("Label12", "Value")), 0, 1);
    for (int i = 0; i < kMonitorSlots; ++i) {
        Row& r = rows_[i];
        // A click makes the channel the trigger's source.
        r.name = new QToolButton;
        r.name->setText(QStringLiteral("CH%1").arg(i + 1));
        r.name->setAutoRaise(true);
        // A click is ignored unless the level trigger is in use, no run is going on and continuous
        // mode is off.
        connect(r.name, &QToolButton::clicked, this, [this, i] {
            if (!useTrigger_->isChecked() || p_.flags.MonitorBusy || p_.options.MonMode3)
                return;
            setup_.triggerChannel = i;
            ShowTrigger();
        });
        r.value = new QLineEdit(QStringLiteral("0"));
        r.value->setReadOnly(true);
        r.value->setFixedWidth(64);
        r.value->setAlignment(Qt::AlignRight);
        r.value->setEnabled(false); // live only during a run
        r.unitLabel = new QLabel(QStringLiteral("(-)"));
        r.unitLabel->setMinimumWidth(48);
        values->addWidget(r.name, i + 1, 0);
        values->addWidget(r.value, i + 1, 1);
        values->addWidget(r.unitLabel, i + 1, 2);
    }
    // The source moves to the next selected channel, the slope to the next
    // of Up, Down, Both.
    sourceCaption_ = new QLabel(Text("Label42", "Sourse") + QStringLiteral(" :"));
    source_ = new QToolButton;
    // Looks for the next checked channel after the current one, wrapping at UsableSlots: with 8
    // usable slots, the source at 6 and only channel 2 checked, steps 1 to 4 try 7, 0, 1 and 2,
    // giving 2. If the current channel is the only checked one, the last step returns to it; if no
    // channel is checked, the source stays where it was.
    connect(source_, &QToolButton::clicked, this, [this] {
        for (int step = 1; step <= setup_.UsableSlots(); ++step) {
            const int next = (setup_.triggerChannel + step) % setup_.UsableSlots();
            if (rows_[next].select->isChecked()) {
                setup_.triggerChannel = next;
                break;
            }
        }
        ShowTrigger();
    });
    slopeCaption_ = new QLabel(Text("Label43", "Slope") + QStringLiteral(" :"));
    slope_ = new QToolButton;
    connect(slope_, &QToolButton::clicked, this, [this] {
        // The slope steps through 0, 1, 2 and back to 0.
        setup_.triggerSlope = (setup_.triggerSlope + 1) % 3;
        ShowTrigger();
    });
    values->addWidget(sourceCaption_, kMonitorSlots + 2, 0);
    values->addWidget(source_, kMonitorSlots + 2, 1);
    values->addWidget(slopeCaption_, kMonitorSlots + 3, 0);
    values->addWidget(slope_, kMonitorSlots + 3, 1);
    values->setRowStretch(kMonitorSlots + 1, 1);

    auto* viewing = new QHBoxLayout;
    useTrigger_ = new QCheckBox(Text("Check4", "Use Level Trigger"));
    connect(useTrigger_, &QCheckBox::toggled, this, [this](bool on) {
        setup_.trigger = on;
        ShowTrigger();
    });
    zoomMode_ = new QCheckBox(Text("Check3", "Zoom"));
    connect(zoomMode_, &QCheckBox::toggled, this, [this](bool on) {
        setup_.zoom = on;
        chart_->SetZoomMode(on);
        chart_->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    });
    zoom_ = new QSpinBox;
    zoom_->setRange(10, 100);
    zoom_->setSingleStep(5);
    zoom_->setValue(100);
    connect(zoom_, &QSpinBox::valueChanged, this, [this](int zoom) { chart_->SetZoom(zoom); });
    viewing->addWidget(useTrigger_);
    viewing->addSpacing(12);
    viewing->addWidget(zoomMode_);
    viewing->addSpacing(12);
    viewing->addWidget(new QLabel(Text("Label24", "Zoom")));
    viewing->addWidget(zoom_);
    viewing->addWidget(new QLabel(QStringLiteral("(%)")));
    auto* fitAll = new QPushButton(Text("Button6", "Fit All"));
    connect(fitAll, &QPushButton::clicked, this, [this] { chart_->SetZoom(100); });
    viewing->addWidget(fitAll);
    fit_ = new QPushButton(Text("Button7", "Fit"));
    fit_->setToolTip(Text("LabelL", "Multipliers and offsets that give each trace its own band"));
    fit_->setEnabled(false);
    connect(fit_, &QPushButton::clicked, this, [this] { Fit(); });
    viewing->addWidget(fit_);
    viewing->addStretch(1);
    // What a run has to say while it goes on: samples missed, rows waiting.
    notice_ = new QLabel;
    notice_->setStyleSheet(QStringLiteral("color: #B03030;"));
    viewing->addWidget(notice_);

    auto* controls = new QHBoxLayout;
    max_ = new QSpinBox;
    max_->setRange(100, 500);
    max_->setSingleStep(5);
    // Sets the chart's full scale and stores the value as text.
    connect(max_, &QSpinBox::valueChanged, this, [this](int m) {
        chart_->SetFullScale(m);
        setup_.max = QString::number(m);
    });
    time_ = new QDoubleSpinBox;
    time_->setDecimals(1);
    time_->setRange(0.1, 30.0);
    time_->setSingleStep(0.5);
    // The time base is stored with one decimal.
    connect(time_, &QDoubleSpinBox::valueChanged, this,
            [this](double t) { setup_.time = QString::number(t, 'f', 1); });
    // A continuous run's time base follows from the record and sampling
    // times; it is shown in a read-only box in the time base's place.
    continuousTime_ = new QLineEdit;
    continuousTime_->setEnabled(false);
    continuousTime_->setAlignment(Qt::AlignRight);
    // The read-only box is no wider than the time spin box, so swapping the two keeps the row's
    // layout.
    continuousTime_->setMaximumWidth(time_->sizeHint().width());
    banner_ = new QLabel(Text("Label41", "Continuous Monitoring"));
    banner_->setStyleSheet(QStringLiteral("color: #B03030;"));
    controls->addWidget(new QLabel(Text("Label21", "Max.")));
    controls->addWidget(max_);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(Text("Label22", "Time")));
    controls->addWidget(time_);
    controls->addWidget(continuousTime_);
    controls->addWidget(new QLabel(Text("Label23", "(s/div)")));
    controls->addSpacing(12);
    controls->addWidget(banner_);
    controls->addStretch(1);
    start_ = new QPushButton(Text("Button1", "Start"));
    stop_ = new QPushButton(Text("Button2", "Stop"));
    open_ = new QPushButton(Text("Button3", "Open"));
    saveAs_ = new QPushButton(Text("Button4", "Save As"));
    print_ = new QPushButton(Text("Button5", "Print"));
    for (QPushButton* b : {start_, stop_, open_, saveAs_, print_})
        controls->addWidget(b);
    // Print and Save As stay off until a record exists; SetRunning enables them once one has
    // samples.
    print_->setEnabled(false);
    saveAs_->setEnabled(false);
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(open_, &QPushButton::clicked, this, [this] { Open(); });
    connect(saveAs_, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
    stop_->setEnabled(false);

    // Under the chart the part of the record in view; below it the cursors'
    // readout, sized by the user.
    scroll_ = new QScrollBar(Qt::Horizontal);
    // The scroll value is in tenths, so dividing by kScrollSteps gives the view's first point.
    connect(scroll_, &QScrollBar::valueChanged, this,
            [this](int first) { chart_->PanTo(first / kScrollSteps); });
    // The range covers every start that keeps the view inside the record: with an extent of 1000
    // and a view of 200 to 300, the range is 0 to 9000, the page step 1000, the single step 50 and
    // the value 2000. The blocker keeps setValue from calling PanTo back.
    connect(chart_, &MonitorChart::ViewChanged, this, [this](AxisRange view, int extent) {
        const QSignalBlocker block(scroll_);
        const double span = view.max - view.min;
        scroll_->setRange(0, int(std::lround(std::max(0.0, extent - span) * kScrollSteps)));
        scroll_->setPageStep(int(std::lround(span * kScrollSteps)));
        scroll_->setSingleStep(std::max(1, int(std::lround(span * kScrollSteps / 20))));
        scroll_->setValue(int(std::lround(view.min * kScrollSteps)));
    });
    connect(chart_, &MonitorChart::CursorsChanged, this, [this] { ShowCursors(); });
    // The cursor readout has eight columns and is hidden when built.
    cursorTable_ = new QTableWidget(0, 8);
    cursorTable_->setHorizontalHeaderLabels({QStringLiteral("CH"), Text("LabelI", "Item"),
                                             QStringLiteral("A"), QStringLiteral("B"),
                                             QStringLiteral("B - A"), Text("LabelJ", "Min."),
                                             Text("LabelK", "Max."), Text("LabelG", "Mean")});
    cursorTable_->verticalHeader()->hide();
    cursorTable_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    cursorTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cursorTable_->setSelectionMode(QAbstractItemView::NoSelection);
    cursorTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cursorTable_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    cursorTable_->setToolTip(Text("LabelH", "Click: cursor A, Shift+click or right button: cursor "
                                            "B; arrows move A (Shift: B), + and - zoom, Home "
                                            "shows all, Esc clears"));
    cursorTable_->hide();
    auto* chartArea = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartArea);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);
    chartLayout->addWidget(chart_, 1);
    chartLayout->addWidget(scroll_);
    // The chart and the readout share a vertical splitter in a 3 : 1 ratio; neither can be
    // collapsed to nothing.
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(chartArea);
    split->addWidget(cursorTable_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    auto* top = new QHBoxLayout;
    top->addWidget(split, 1);
    top->addLayout(values);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top, 1);
    layout->addLayout(viewing);
    layout->addLayout(controls);
    return page;
}

// If the catalogue fails to load, the caller is told through commandEnabled and the window is left
// unfilled. Otherwise the item lists are refilled with their signals blocked so that clearing them
// fires no ReadSetup, and then the link, the rated values and the setup are shown in that order.
void MonitorWindow::Reload() {
    session_.Load();
    if (p_.commandEnabled)
        p_.commandEnabled(catalogue_.Loaded());
    if (!catalogue_.Loaded())
        return;
    for (Row& r : rows_) {
        const QSignalBlocker block(r.item);
        r.item->clear();
        for (const MonitorItem& item : catalogue_.items)
            r.item->addItem(item.name);
    }
    MeasureLink();
    session_.ReadRatedValues();
    ShowSetup();
    time_->setValue(time_->minimum()); // a start shows the shortest time base
}

// filling_ stays set through the whole fill; Recount runs last because it reads the filled widgets
// back.
void MonitorWindow::ShowSetup() {
    filling_ = true;
    // Options are applied to the session before setup_ is read into the widgets.
    session_.ApplyOptions(p_.options, p_.flags.MainteFlag);
    for (int i = 0; i < kMonitorSlots; ++i) {
        const MonitorSlot& s = setup_.slots[i];
        Row& r = rows_[i];
        r.select->setChecked(s.selected);
        r.item->setCurrentIndex(s.item);
        r.unit->setChecked(s.unitChange);
        r.multiplier->setValue(s.Multiplier());
        r.offset->setValue(s.offset);
        Swatch(r.colour, s.colour);
        chart_->SetTraceColour(i, ColourOf(s.colour));
        QPalette palette = r.value->palette();
        palette.setColor(QPalette::Text, ColourOf(s.colour));
        r.value->setPalette(palette);
        // A slot that is not visible hides every one of its widgets on both tabs.
        for (QWidget* w :
             std::initializer_list<QWidget*>{r.select, r.item, r.unit, r.multiplier, r.offset,
                                             r.colour, r.name, r.value, r.unitLabel})
            w->setVisible(s.visible);
        ShowUnit(i);
    }
    // max_ is not blocked: its handler also passes the full scale to the chart.
    max_->setValue(setup_.max.toInt());
    {
        // These four are blocked so their handlers neither write setup_ nor call ShowTrigger in
        // the middle of the fill; Recount calls ShowTrigger at the end.
        const QSignalBlocker blockTrigger(useTrigger_), blockZoom(zoomMode_);
        const QSignalBlocker blockLevel(level_), blockDelay(delay_);
        useTrigger_->setChecked(setup_.trigger);
        zoomMode_->setChecked(setup_.zoom);
        chart_->SetZoomMode(setup_.zoom);
        level_->setValue(setup_.triggerLevel.toInt());
        delay_->setValue(setup_.triggerDelay.toInt());
    }
    banner_->setVisible(p_.options.MonMode3);
    // A continuous record is its CSV file: there is no monitor file to open.
    open_->setEnabled(!p_.flags.MonitorBusy && !p_.options.MonMode3);
    time_->setVisible(!p_.options.MonMode3);
    continuousTime_->setVisible(p_.options.MonMode3);
    filling_ = false;
    Recount();
}

// An item index past the catalogue's end leaves the row unchanged. The unit box is enabled only
// for an item with an alternative unit on a selected slot, and the alternative unit is shown only
// when it exists and unitChange is set.
void MonitorWindow::ShowUnit(int slot) {
    const MonitorSlot& s = setup_.slots[slot];
    if (s.item >= catalogue_.items.size())
        return;
    const MonitorItem& item = catalogue_.items[s.item];
    const bool alternative = item.unitChange != MonitorItem::UnitChange::None;
    rows_[slot].unit->setEnabled(alternative && s.selected);
    rows_[slot].unitLabel->setText(alternative && s.unitChange ? item.altUnit : item.unit);
    rows_[slot].name->setToolTip(item.name);
    rows_[slot].value->setToolTip(item.name);
}

// An empty item list (index -1) is stored as item 0. A checked unit box that is disabled counts as
// unchecked. The multiplier is stored in tenths, rounded.
void MonitorWindow::ReadSetup() {
    for (int i = 0; i < kMonitorSlots; ++i) {
        MonitorSlot& s = setup_.slots[i];
        const Row& r = rows_[i];
        s.selected = r.select->isChecked();
        s.item = std::max(0, r.item->currentIndex());
        s.unitChange = r.unit->isChecked() && r.unit->isEnabled();
        s.multiplier = int(std::lround(r.multiplier->value() * 10));
        s.offset = r.offset->value();
    }
}

// Reads the widgets first, so every decision below uses what is on screen.
void MonitorWindow::Recount() {
    ReadSetup();
    for (int i = 0; i < kMonitorSlots; ++i) {
        const bool on = setup_.slots[i].selected && setup_.slots[i].visible;
        for (QWidget* w :
             std::initializer_list<QWidget*>{rows_[i].item, rows_[i].multiplier, rows_[i].offset,
                                             rows_[i].name, rows_[i].unitLabel})
            w->setEnabled(on);
        ShowUnit(i);
    }
    // Start needs at least one selected slot, a working port and no run going on.
    start_->setEnabled(setup_.SelectedCount() > 0 && session_.PortOk() && !p_.flags.MonitorBusy);
    // The shortest time base leaves every read of a sample its time: a time
    // base below it rises to it; one above stays as the user set it.
    if (setup_.ReadsPerSample() > 0)
        time_->setMinimum(setup_.MinTimeBaseMs() / 1000.0);
    // In continuous mode the time base is planned from the record and sampling options, with at
    // least one point per channel, and is shown in the read-only box.
    double timeBase = time_->value();
    if (p_.options.MonMode3) {
        timeBase = PlanContinuous(p_.options.MonMode3T, p_.options.MonMode3Smp,
                                  std::max(1, setup_.PointsPerChannel()))
                       .timeBaseSeconds;
        continuousTime_->setText(QString::number(timeBase, 'f', 1));
    }
    // Until a run or a file gives the chart a record, it states the time
    // base a run would take.
    if (session_.Record().SampleCount() == 0)
        chart_->SetTimeScale({timeBase / kSamplesPerDivision, 0});
    // Without a record, the chart's time scale shows the time base divided by kSamplesPerDivision
    // as its first value.
    ShowTrigger();
}

// The trigger's controls: shown with "Use Level Trigger" outside continuous
// mode, the source's channel label red and bold.
void MonitorWindow::ShowTrigger() {
    // The trigger counts as on only when its box is checked and continuous mode is off.
    const bool on = useTrigger_->isChecked() && !p_.options.MonMode3;
    useTrigger_->setVisible(!p_.options.MonMode3);
    // An out-of-range trigger channel is shown as the nearest valid slot: -1 shows as channel 0,
    // that is CH1.
    const int source = std::clamp(setup_.triggerChannel, 0, kMonitorSlots - 1);
    for (int i = 0; i < kMonitorSlots; ++i) {
        QFont font = rows_[i].name->font();
        font.setBold(on && i == source);
        rows_[i].name->setFont(font);
        rows_[i].name->setStyleSheet(on && i == source ? QStringLiteral("color: red;") : QString());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{triggerHeading_, sourceCaption_, source_,
                                                      slopeCaption_, slope_})
        w->setVisible(on);
    source_->setText(QStringLiteral("CH%1").arg(source + 1));
    // The source button is disabled while the source's slot is unselected or hidden.
    source_->setEnabled(setup_.slots[source].selected && setup_.slots[source].visible);
    const char* slopes[][2] = {{"Item71", "Up"}, {"Item72", "Down"}, {"Item73", "Both"}};
    const char* arrows[] = {"\u2191 ", "\u2193 ", "\u2195 "};
    // An out-of-range slope is shown as the nearest of Up, Down or Both.
    const int slope = std::clamp(setup_.triggerSlope, 0, 2);
    slope_->setText(QString::fromUtf8(arrows[slope]) + Text(slopes[slope][0], slopes[slope][1]));
    // The chart's marker follows the level box and is shown only while the trigger is on.
    chart_->SetMarker(level_->value(), on);
}

void MonitorWindow::MeasureLink() {
    session_.MeasureLink(p_.options.ComChkTimes, p_.options.MMG);
}

// MonitorBusy is the flag that the other handlers check before acting. The settings tab and the
// tab bar are locked for the whole run.
void MonitorWindow::SetRunning(bool running) {
    p_.flags.MonitorBusy = running;
    if (p_.mainWindowEnabled)
        p_.mainWindowEnabled(!running);
    tabs_->widget(1)->setEnabled(!running);
    tabs_->tabBar()->setEnabled(!running);
    chart_->SetBusy(running);
    for (QWidget* w : std::initializer_list<QWidget*>{max_, time_, useTrigger_, zoomMode_, zoom_,
                                                      source_, slope_, start_, scroll_})
        w->setEnabled(!running);
    // The value boxes are live only while a run reads them; after it they
    // keep its last values, greyed.
    for (const Row& r : rows_) {
        // After a run the name buttons are enabled only for checked rows.
        r.name->setEnabled(!running && r.select->isChecked());
        r.value->setEnabled(running && r.select->isChecked());
    }
    stop_->setEnabled(running);
    open_->setEnabled(!running && !p_.options.MonMode3);
    // Save As, Fit and Print each need a record with samples.
    saveAs_->setEnabled(!running && session_.Record().SampleCount() > 0);
    fit_->setEnabled(!running && session_.Record().SampleCount() > 0);
    print_->setEnabled(!running && session_.Record().SampleCount() > 0);
}

// The order is fixed: read the widgets, check the link, check the channels, build the
// configuration, prepare any CSV file, reset the display, then run.
void MonitorWindow::Start() {
    if (p_.flags.MonitorBusy)
        return;
    ReadSetup();
    if (!p_.link.CommunicationCheck()) {
        p_.messenger.Show(kMsgNoLink, MsgIcon::Exclamation);
        return;
    }
    if (setup_.ReadsPerSample() <= 0) {
        p_.messenger.Show(kMsgNoChannel, MsgIcon::Stop);
        return;
    }
    const EnvironmentOptions& o = p_.options;
    const MonitorRunConfig config = session_.Configure(o, p_.flags.MainteFlag, time_->value());

    std::optional<ContinuousCsv> csv;
    // In continuous mode the user first sees the recording time and size, then picks the file. A
    // cancel or an empty path ends Start; ".csv" is appended when missing, so "run1" becomes
    // "run1.csv", and MayWriteCompletedName is given both names.
    if (o.MonMode3) {
        p_.messenger.ShowText(kMsgRecordTime,
                              ContinuousNotice(p_.messenger, o.MonMode3T, o.MonMode3Smp,
                                               session_.ContinuousKilobytesOf(config)),
                              MsgIcon::Exclamation);
        const auto choice = p_.messenger.Dialogs().SaveFileName(
            FileRequest{p_.monDir, Text("SaveFile2", "Monitor Datas(*.csv)|*.csv"), 1,
                        QStringLiteral("csv"), QString()});
        if (!choice || choice->path.isEmpty())
            return;
        QString path = choice->path;
        if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            path += QStringLiteral(".csv");
        if (!MayWriteCompletedName(p_.messenger, choice->path, path))
            return;
        p_.monDir = QFileInfo(path).absolutePath();
        csv.emplace(path);
        // If the header cannot be written, the path and the file's error are shown and no run
        // starts.
        if (!csv->Start(session_.ContinuousHeaderOf(config))) {
            p_.messenger.ShowText(kMsgDataError, path + QLatin1Char('\n') + csv->Error(),
                                  MsgIcon::Stop);
            return;
        }
    }

    for (Row& r : rows_)
        r.value->setText(QStringLiteral("0"));
    setWindowTitle(Text("Form", "Monitoring")); // the run's record is no opened file
    chart_->SetHeadings(session_.HeadingsOf(config));
    lateNotice_.clear();
    notice_->clear();
    // The scale's first value is the run's time base divided by kSamplesPerDivision.
    chart_->Begin(config.active, {config.setup.timeBaseSeconds / kSamplesPerDivision, 0});
    chart_->SetAlarmText(QString());
    chart_->SetTripText(QString());
    chart_->SetErrorCount(0);
    SetRunning(true);
    // The whole run happens inside this call; the CSV is passed only in continuous mode.
    const MonitorRecord& record = session_.Record(config, csv ? &*csv : nullptr);
    // The triggered record gets the part held before the trigger at its end.
    if (record.kind == MonitorRecord::Kind::Triggered)
        chart_->Show(record);
    else
        chart_->Finish();
    ShowTriggerState(record);
    // Recount after unlocking re-reads the widgets and restores the enabled states that the run
    // changed.
    SetRunning(false);
    Recount();
    // The trip report is called only for a tripped record whose configuration stops at a trip, and
    // only when a callback was given.
    if (record.tripped && config.stopAtTrip && p_.tripReport)
        p_.tripReport();
    // Rows that the CSV file still holds as waiting after the run go to SaveUnwritten.
    if (csv && !csv->Waiting().isEmpty())
        SaveUnwritten(*csv);
}

// Only asks the runner to stop; the run itself ends inside Start.
void MonitorWindow::Stop() {
    session_.Runner().RequestStop();
}

// The widgets are read first so that the saved setup matches the screen.
void MonitorWindow::SaveSetup() {
    ReadSetup();
    session_.SaveSetup();
}

// Skipped while a run goes on or when no catalogue is loaded.
void MonitorWindow::OptionsChanged() {
    if (p_.flags.MonitorBusy || !catalogue_.Loaded())
        return;
    chart_->SetBackground(ColourOf(p_.options.MonBack));
    ShowSetup();
}

// Activation re-measures the link and reapplies the options; deactivation saves the setup. Neither
// happens during a run, and the base class still handles every event.
bool MonitorWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !p_.flags.MonitorBusy && catalogue_.Loaded()) {
        MeasureLink();
        OptionsChanged();
    } else if (event->type() == QEvent::WindowDeactivate && !p_.flags.MonitorBusy) {
        SaveSetup();
    }
    return QWidget::event(event);
}

// A close during a run is refused with a message; otherwise the setup is saved before the window
// closes.
void MonitorWindow::closeEvent(QCloseEvent* event) {
    if (p_.flags.MonitorBusy) {
        event->ignore();
        p_.messenger.ShowText(0, Text("LabelF", "Stop the run first."), MsgIcon::Exclamation);
        return;
    }
    SaveSetup();
    event->accept();
}

} // namespace vdk
