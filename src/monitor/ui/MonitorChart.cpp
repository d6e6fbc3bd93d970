/*
 * Shows a monitor run live in a Qt Charts view: one line series per slot on shared time and value
 * axes, plus graphics items laid over the chart for status texts, time labels, the trigger line, a
 * draggable level marker and cursors A and B. Begin resets everything for a new run, Add buffers
 * points that a single-shot timer appends at most every 50 ms, Triggered moves the view to the
 * trigger, and Finish flushes what is left and shows the whole record; Show loads a finished
 * record instead. Every view change goes through SetView, which relabels the time axis, moves the
 * cursors and emits ViewChanged. Mouse, wheel and keys pan, zoom, drag the marker and place the
 * cursors, and nearly all of that is refused while busy_ is set.
 */
#include "monitor/ui/MonitorChart.h"

#include "monitor/MonitorRun.h"

#include <QChart>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

namespace vdk {

namespace {

constexpr int kRepaintMs = 50;    // the chart is repainted at most this often
constexpr int kMarkerHeight = 14; // the level is at its middle
constexpr int kZoomStep = 5;
constexpr int kDragPixels = 4; // a press that moves less is a click

} // namespace

// The view takes the newly made QChart as its chart.
MonitorChart::MonitorChart(QWidget* parent) : QChartView(new QChart, parent) {
    QChart* c = chart();
    c->legend()->setAlignment(Qt::AlignTop);
    QFont legendFont = c->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.9);
    c->legend()->setFont(legendFont);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    xAxis_ = new QValueAxis;
    xAxis_->setRange(0, 100);
    // One tick more than divisions, so 10 divisions have 11 ticks including both ends.
    xAxis_->setTickCount(kTimeDivisions + 1);
    xAxis_->setLabelFormat(TimeLabelFormat());
    yAxis_ = new QValueAxis;
    yAxis_->setRange(0, 100);
    yAxis_->setTickCount(kValueDivisions + 1);
    yAxis_->setLabelFormat(ValueLabelFormat(100));
    for (QValueAxis* axis : {xAxis_, yAxis_})
        axis->setGridLineColor(QColor(0xC0, 0xC0, 0xC0));
    c->addAxis(xAxis_, Qt::AlignBottom);
    c->addAxis(yAxis_, Qt::AlignLeft);
    for (int i = 0; i < kMonitorSlots; ++i) {
        series_[i] = new QLineSeries;
        c->addSeries(series_[i]);
        series_[i]->attachAxis(xAxis_);
        series_[i]->attachAxis(yAxis_);
        // Clicking a trace's legend entry toggles whether it is hidden; the slot index is captured
        // by value for each connection.
        for (QLegendMarker* marker : c->legend()->markers(series_[i]))
            connect(marker, &QLegendMarker::clicked, this,
                    [this, i] { SetTraceHidden(i, !hidden_[i]); });
    }
    // Overlays are children of the chart, at z 10 so they stay above the series.
    const auto overlay = [c](const QColor& colour) {
        auto* text = new QGraphicsSimpleTextItem(c);
        text->setBrush(colour);
        text->setZValue(10);
        return text;
    };
    alarmText_ = overlay(Qt::red);
    tripText_ = overlay(Qt::red);
    errorText_ = overlay(QColor(0x80, 0x80, 0x80));
    timeText_ = overlay(QColor(0x80, 0x80, 0x80));
    waitingText_ = overlay(QColor(0x00, 0x00, 0x80));
    QFont bold = waitingText_->font();
    bold.setBold(true);
    waitingText_->setFont(bold);
    waitingText_->hide();
    errorText_->hide();
    // One pool of time labels drawn by the widget, in the axis's font and colour; ShowTime fills
    // them from the chart layout.
    for (auto*& label : timeLabels_) {
        label = new QGraphicsSimpleTextItem(c);
        label->setFont(xAxis_->labelsFont());
        label->setBrush(xAxis_->labelsBrush());
    }
    // Cursor 0 is solid and named A, cursor 1 dashed and named B; at z 12 they lie above the level
    // marker at 11.
    for (int i = 0; i < 2; ++i) {
        cursorLines_[i] = new QGraphicsLineItem(c);
        cursorLines_[i]->setPen(
            QPen(QColor(0x20, 0x20, 0x20), 1, i ? Qt::DashLine : Qt::SolidLine));
        cursorLines_[i]->setZValue(12);
        cursorLines_[i]->hide();
        cursorNames_[i] =
            new QGraphicsSimpleTextItem(i ? QStringLiteral("B") : QStringLiteral("A"), c);
        cursorNames_[i]->setZValue(12);
        cursorNames_[i]->hide();
    }
    // Strong focus lets keyPressEvent get the keys; a press also calls setFocus.
    setFocusPolicy(Qt::StrongFocus);
    triggerLine_ = new QGraphicsLineItem(c);
    // The same trigger pen as the default ChartLook, so a saved picture matches the screen.
    triggerLine_->setPen(ChartLook().trigger);
    triggerLine_->setZValue(8);
    triggerLine_->hide();
    // A triangle 10 pixels wide pointing right, its tip half of kMarkerHeight down, which is where
    // the level is.
    marker_ = new QGraphicsPolygonItem(
        QPolygonF{{0, 0}, {10, kMarkerHeight / 2.0}, {0, kMarkerHeight}}, c);
    marker_->setBrush(QColor(0xD0, 0x20, 0x20));
    marker_->setPen(Qt::NoPen);
    marker_->setZValue(11);
    marker_->setCursor(Qt::SplitVCursor);
    levelLine_ = new QGraphicsLineItem(c);
    levelLine_->setPen(QPen(QColor(0xD0, 0x20, 0x20), 1, Qt::DashLine));
    levelLine_->setZValue(9);
    marker_->hide();
    levelLine_->hide();
    // The overlays sit in chart coordinates, so every change of plot area, such as a resize, must
    // place them again.
    connect(c, &QChart::plotAreaChanged, this, [this] {
        PlaceTexts();
        PlaceMarker();
        ShowTime();
        PlaceCursors();
    });
    setRenderHint(QPainter::Antialiasing, false);

    repaint_ = new QTimer(this);
    // Single-shot and started by Add only when idle, so a burst of points costs one repaint per 50
    // ms.
    repaint_->setSingleShot(true);
    repaint_->setInterval(kRepaintMs);
    connect(repaint_, &QTimer::timeout, this, [this] { Flush(); });
}

AxisRange MonitorChart::View() const {
    return {xAxis_->min(), xAxis_->max()};
}

void MonitorChart::SetView(AxisRange view) {
    xAxis_->setRange(view.min, view.max);
    ShowTime();
    PlaceCursors();
    // Listeners receive the current extent along with the view.
    Q_EMIT ViewChanged(view, extent_);
}

void MonitorChart::SetTimeScale(const TimeScale& scale, std::optional<double> triggerX) {
    scale_ = scale;
    triggerX_ = triggerX;
    ShowTime();
}

// The numbers under the time axis from the one chart layout, the division's
// time in the corner, and the trigger's line where it is in view.
void MonitorChart::ShowTime() {
    const QRectF area = chart()->plotArea();
    const AxisRange view = View();
    // The same layout that saved pictures use; no traces are passed, since only time labels and
    // the trigger position are needed here.
    const ChartLayout layout =
        LayOutChart({view, int(yAxis_->max()), scale_, triggerX_}, ChartRectOf(area), {});
    for (std::size_t k = 0; k < timeLabels_.size(); ++k) {
        QGraphicsSimpleTextItem* label = timeLabels_[k];
        // Labels beyond what the layout gives are hidden; layout labels beyond the pool go
        // unshown.
        const bool shown = k < layout.timeLabels.size();
        label->setVisible(shown);
        if (!shown)
            continue;
        const ChartTick& tick = layout.timeLabels[k];
        label->setText(tick.label);
        // Centred under its tick, 4 pixels below the plot.
        label->setPos(tick.at - label->boundingRect().width() / 2, area.bottom() + 4);
    }
    // The time per division shows only when the scale gives seconds per x; otherwise the text is
    // empty.
    timeText_->setText(scale_.secondsPerX > 0
                           ? DivisionText(SecondsPerDivision(view, scale_)) + unit_
                           : QString());
    triggerLine_->setVisible(layout.trigger.has_value());
    if (layout.trigger)
        triggerLine_->setLine(*layout.trigger, area.top(), *layout.trigger, area.bottom());
}

void MonitorChart::SetFullScale(int fullScale) {
    yAxis_->setRange(0, fullScale);
    // The value labels' format follows the full scale.
    yAxis_->setLabelFormat(ValueLabelFormat(fullScale));
    PlaceMarker();
}

void MonitorChart::SetBackground(const QColor& colour) {
    chart()->setBackgroundBrush(colour);
}

void MonitorChart::SetTraceColour(int slot, const QColor& colour) {
    series_[slot]->setPen(QPen(colour, 1));
}

void MonitorChart::SetHeadings(const QStringList& headings) {
    for (int i = 0; i < kMonitorSlots; ++i)
        series_[i]->setName(headings.value(i));
    ShowLegend();
}

void MonitorChart::SetTraceHidden(int slot, bool hidden) {
    hidden_[slot] = hidden;
    ShowLegend();
}

// Every recorded trace has its entry, greyed while hidden.
void MonitorChart::ShowLegend() {
    for (int i = 0; i < kMonitorSlots; ++i) {
        // A trace is drawn when active and not hidden, but its legend entry shows whenever it is
        // active and named, so a hidden trace keeps a grey entry to click on.
        series_[i]->setVisible(active_[i] && !hidden_[i]);
        for (QLegendMarker* marker : chart()->legend()->markers(series_[i])) {
            marker->setVisible(active_[i] && !series_[i]->name().isEmpty());
            marker->setLabelBrush(hidden_[i] ? QColor(0xA0, 0xA0, 0xA0)
                                             : palette().color(QPalette::WindowText));
        }
    }
}

void MonitorChart::Begin(const std::array<bool, kMonitorSlots>& active, const TimeScale& scale) {
    for (int i = 0; i < kMonitorSlots; ++i) {
        series_[i]->clear();
        pending_[i].clear();
    }
    active_ = active;
    // Every trace starts shown in a new run.
    hidden_ = {};
    ShowLegend();
    preTrigger_ = 0;
    scale_ = scale;
    triggerX_.reset();
    points_ = 0;
    // Until points arrive the record counts as 100 samples long.
    extent_ = 100;
    ClearCursors();
    // The view is set before SetZoom, which zooms from the current view.
    SetView({0, 100});
    SetZoom(100);
}

void MonitorChart::Add(int slot, double x, double y) {
    // The timer starts only if not already running, so later points of a burst wait for the same
    // timeout rather than pushing it back.
    pending_[slot].append(QPointF(x, y));
    if (!repaint_->isActive())
        repaint_->start();
}

// The view follows the newest point; the zoom edit says how much of the
// record is in view.
void MonitorChart::Flush() {
    // Stays below zero when no slot has pending points, and then nothing changes.
    double last = -1;
    for (int i = 0; i < kMonitorSlots; ++i) {
        if (pending_[i].isEmpty())
            continue;
        last = std::max(last, pending_[i].last().x());
        series_[i]->append(pending_[i]);
        pending_[i].clear();
    }
    if (last < 0)
        return;
    // The highest x seen gives the point count: x 249 means 250 points.
    points_ = std::max(points_, int(last) + 1);
    SetView(Scrolled(View(), last, preTrigger_));
    // The extent follows the scrolled view's end, truncated to whole samples.
    extent_ = int(std::trunc(xAxis_->max()));
    zoom_ = ZoomShown(extent_);
    Q_EMIT ZoomChanged(zoom_);
}

void MonitorChart::Triggered(int preTrigger) {
    preTrigger_ = preTrigger;
    // Time zero moves to the trigger point, so pre-trigger samples show negative times.
    scale_.originX = preTrigger;
    triggerX_ = preTrigger;
    SetView({double(preTrigger), preTrigger + 100.0});
}

void MonitorChart::Finish() {
    // Stopping the timer first keeps it from firing after the run has finished; Flush then appends
    // what was still buffered.
    repaint_->stop();
    Flush();
    SetView({0, double(extent_)});
    SetZoom(100);
}

void MonitorChart::Replot(const MonitorRecord& record) {
    // Pending points are dropped so an earlier buffer cannot be appended to the replaced series on
    // a later flush.
    const ChartTraces traces = TracesOf(record);
    for (int i = 0; i < kMonitorSlots; ++i) {
        pending_[i].clear();
        QList<QPointF> points;
        points.reserve(qsizetype(traces[i].size()));
        for (const ChartPoint& p : traces[i])
            points.append(QPointF(p.x, p.y));
        series_[i]->replace(points);
    }
}

void MonitorChart::Show(const MonitorRecord& record) {
    Replot(record);
    active_ = record.active;
    hidden_ = {};
    ShowLegend();
    preTrigger_ = 0;
    scale_ = TimeScaleOf(record);
    triggerX_ = TriggerXOf(record);
    points_ = record.PointCount();
    // At least 100, else four past the last point: 500 points give 504, 30 points give 100.
    extent_ = std::max(100, points_ + 4);
    ClearCursors();
    SetView({0, double(extent_)});
    SetZoom(100);
}

ChartPictureContent MonitorChart::Picture(const QStringList& names) const {
    const QChart* c = chart();
    ChartPictureContent picture;
    picture.size = c->size().toSize();
    if (c->isBackgroundVisible()) {
        const QBrush brush = c->backgroundBrush();
        // A theme may paint the background with a gradient; its first stop stands in for the whole
        // colour.
        const QGradient* gradient = brush.gradient(); // a theme's: its first stop
        picture.background = gradient && !gradient->stops().isEmpty()
                                 ? gradient->stops().first().second
                                 : brush.color();
    }
    ChartLook& look = picture.look;
    look.grid.setColor(xAxis_->gridLineColor());
    // The frame takes the time axis line's colour at width 1.
    look.frame = QPen(xAxis_->linePen().color(), 1);
    look.labels = xAxis_->labelsBrush().color();
    look.font = xAxis_->labelsFont();
    picture.legendFont = c->legend()->font();
    ChartTraces traces;
    for (int i = 0; i < kMonitorSlots; ++i) {
        // All slots keep their colour, but only named and visible traces get a legend entry and
        // points; the rest stay empty and draw nothing.
        look.traces[i] = series_[i]->pen().color();
        if (names.value(i).isEmpty() || !series_[i]->isVisible())
            continue;
        picture.legend.append({names[i], look.traces[i]});
        const QList<QPointF> points = series_[i]->points();
        traces[i].reserve(points.size());
        for (const QPointF& p : points)
            traces[i].push_back({p.x(), p.y()});
    }
    const QRectF plot = c->plotArea();
    picture.chart =
        LayOutChart({View(), int(yAxis_->max()), scale_, triggerX_}, ChartRectOf(plot), traces);
    // Only overlays that are shown and say something are copied, at their positions in chart
    // coordinates.
    for (const QGraphicsSimpleTextItem* text :
         {alarmText_, tripText_, errorText_, timeText_, waitingText_})
        if (text->isVisible() && !text->text().isEmpty())
            picture.texts.append({text->pos(), text->text(), text->font(), text->brush().color()});
    return picture;
}

void MonitorChart::SetZoom(int zoom) {
    zoom_ = zoom;
    // The view is re-cut to show that percentage of the extent.
    SetView(Zoomed(View(), zoom, extent_));
    Q_EMIT ZoomChanged(zoom_);
}

void MonitorChart::SetAlarmText(const QString& text) {
    alarmText_->setText(text);
}

void MonitorChart::SetTripText(const QString& text) {
    tripText_->setText(text);
}

void MonitorChart::SetErrorCount(int errors) {
    // The text is always updated but shown only for one error or more.
    errorText_->setText(QStringLiteral("Err.:%1").arg(errors));
    errorText_->setVisible(errors > 0);
}

void MonitorChart::SetTriggerState(const QString& text) {
    waitingText_->setText(text);
    waitingText_->setVisible(!text.isEmpty());
    // Placed again because the waiting text is centred by its width, which changes with the text.
    PlaceTexts();
}

void MonitorChart::SetMarker(int level, bool on) {
    level_ = level;
    markerOn_ = on;
    PlaceMarker();
}

void MonitorChart::PlaceTexts() {
    const QRectF area = chart()->plotArea();
    alarmText_->setPos(area.left() + 6, area.top() + 5);
    tripText_->setPos(area.left() + 6, area.top() + 22);
    waitingText_->setPos(area.center().x() - waitingText_->boundingRect().width() / 2,
                         area.top() + 5);
    errorText_->setPos(area.right() - 90, area.top() + 5);
    timeText_->setPos(area.left() + 6, area.bottom() - 20);
}

void MonitorChart::PlaceMarker() {
    const QRect area = chart()->plotArea().toRect();
    // While dragging, markerTop_ follows the mouse instead of being recomputed from the level.
    if (!dragY_)
        markerTop_ = MarkerTop(level_, int(yAxis_->max()), area.top(), area.height());
    // Shown only while switched on and with its middle below the plot's top; the drawn position is
    // then kept inside the plot.
    const bool shown = markerOn_ && markerTop_ > area.top() - kMarkerHeight / 2;
    marker_->setVisible(shown);
    levelLine_->setVisible(shown);
    const int top = MarkerTopInside(markerTop_, area.top(), area.height());
    // Eleven pixels left of the plot, so the 10-pixel triangle ends just before the plot edge.
    marker_->setPos(area.left() - 11, top);
    levelLine_->setLine(area.left(), top + kMarkerHeight / 2.0, area.right(),
                        top + kMarkerHeight / 2.0);
    // While dragging, the tooltip shows the level under the marker; otherwise the level that was
    // set.
    marker_->setToolTip(QString::number(dragY_ ? LevelAt(top) : level_));
}

int MonitorChart::LevelAt(int markerTop) const {
    const QRect area = chart()->plotArea().toRect();
    return LevelAtMarker(markerTop, int(yAxis_->max()), area.top(), area.height());
}

void MonitorChart::mousePressEvent(QMouseEvent* event) {
    // While busy, presses are taken and nothing else happens.
    if (busy_) {
        event->accept();
        return;
    }
    setFocus();
    const QPointF at = event->position();
    // The marker's hit area is grown by 3 pixels on each side; grabbing it starts a drag that the
    // base class never sees.
    if (marker_->isVisible() && marker_->sceneBoundingRect().adjusted(-3, -3, 3, 3).contains(at)) {
        dragY_ = int(at.y());
        return;
    }
    QChartView::mousePressEvent(event);
    // Presses outside the plot start neither a pan nor a click.
    if (!chart()->plotArea().contains(at))
        return;
    pressAt_ = at;
    dragged_ = false;
}

void MonitorChart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (dragY_) {
        // The marker moves by how far the mouse moved since the last event.
        markerTop_ += int(at.y()) - *dragY_;
        dragY_ = int(at.y());
        PlaceMarker();
        QToolTip::showText(event->globalPosition().toPoint(), marker_->toolTip(), this);
    } else if (pressAt_ && !busy_ && !zoomMode_ && (event->buttons() & Qt::LeftButton)) {
        // A press becomes a drag only past a few pixels; then it pans.
        if (!dragged_ && (at - *pressAt_).manhattanLength() < kDragPixels)
            return;
        // The first pan step is measured from the press point, later steps from the previous move.
        const double from = dragged_ ? panX_ : pressAt_->x();
        dragged_ = true;
        // A view of 0 to 200 over a 400-pixel plot is 0.5 samples per pixel, so a 10-pixel drag
        // left pans 5 samples right.
        const double samplesPerPixel = (View().max - View().min) / chart()->plotArea().width();
        SetView(Panned(View(), (from - at.x()) * samplesPerPixel, extent_));
        panX_ = at.x();
    }
    QChartView::mouseMoveEvent(event);
}

// A click that was no drag: in zoom mode it zooms around the place, else it
// puts cursor A (B with Shift or the right button) on the nearest point.
void MonitorChart::mouseReleaseEvent(QMouseEvent* event) {
    if (dragY_) {
        const QRect area = chart()->plotArea().toRect();
        // The marker is kept inside the plot and its level read there; the drag ends before
        // LevelDragged is emitted.
        markerTop_ = MarkerTopInside(markerTop_, area.top(), area.height());
        const int level = LevelAt(markerTop_);
        dragY_.reset();
        Q_EMIT LevelDragged(level);
    } else if (pressAt_ && !dragged_ && !busy_) {
        const QPointF at = *pressAt_;
        if (zoomMode_) {
            // The right button adds 5 percent of the record to the view, the left takes 5 away,
            // kept between 10 and 100.
            const int step = event->button() == Qt::RightButton ? kZoomStep : -kZoomStep;
            zoom_ = std::clamp(zoom_ + step, 10, 100);
            const QRectF area = chart()->plotArea();
            SetView(ZoomedAt(View(), zoom_, extent_, at.x(), area.center().x(), width()));
            Q_EMIT ZoomChanged(zoom_);
        } else if (points_ > 0) {
            const bool b =
                event->button() == Qt::RightButton || (event->modifiers() & Qt::ShiftModifier);
            // The cursor goes to the point nearest the click, rounded from its x.
            SetCursor(b ? 1 : 0, int(std::lround(XAt(at.x()))));
        }
    }
    // Every release ends any press and drag, whether or not it did anything.
    pressAt_.reset();
    dragged_ = false;
    QChartView::mouseReleaseEvent(event);
}

// The wheel zooms twice in or out around the pointer.
void MonitorChart::wheelEvent(QWheelEvent* event) {
    // Ignored wheel events go on to the parent widget.
    if (busy_ || points_ == 0 || !chart()->plotArea().contains(event->position())) {
        event->ignore();
        return;
    }
    // Scrolling away halves the span in view; every other direction doubles it.
    const double factor = event->angleDelta().y() > 0 ? 0.5 : 2;
    ZoomBy(factor, XAt(event->position().x()));
    event->accept();
}

// Keys: the arrows move cursor A (with Shift B) a point, + and - zoom twice
// around the view's centre, Home shows the whole record, Page Up and Page
// Down pan half a view, Escape takes the cursors away.
void MonitorChart::keyPressEvent(QKeyEvent* event) {
    // While busy or with no points, keys go to the base class unhandled here.
    if (busy_ || points_ == 0)
        return QChartView::keyPressEvent(event);
    const AxisRange view = View();
    const double centre = (view.min + view.max) / 2;
    const int cursor = event->modifiers() & Qt::ShiftModifier ? 1 : 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With no cursor yet, the first arrow puts it at the view's centre; after that each arrow
        // moves it one point, and SetCursor keeps it inside the record.
        SetCursor(cursor, cursors_[cursor] ? *cursors_[cursor] + step : int(std::lround(centre)));
        break;
    }
    case Qt::Key_Plus:
    // Key_Equal lets the unshifted plus key zoom in too.
    case Qt::Key_Equal:
        ZoomBy(0.5, centre);
        break;
    case Qt::Key_Minus:
        ZoomBy(2, centre);
        break;
    case Qt::Key_Home:
        SetZoom(100);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const double half = (view.max - view.min) / 2;
        // The view's start moves by half its span, left for Page Up and right for Page Down.
        PanTo(view.min + (event->key() == Qt::Key_PageUp ? -half : half));
        break;
    }
    case Qt::Key_Escape:
        ClearCursors();
        break;
    default:
        return QChartView::keyPressEvent(event);
    }
    event->accept();
}

void MonitorChart::ZoomBy(double factor, double anchorX) {
    SetView(ZoomedBy(View(), factor, anchorX, extent_));
    // The percentage is read back from the view that resulted, so the zoom edit shows what is
    // really in view.
    zoom_ = ZoomPercent(View(), extent_);
    Q_EMIT ZoomChanged(zoom_);
}

void MonitorChart::PanTo(double min) {
    SetView(PannedTo(View(), min, extent_));
}

double MonitorChart::XAt(double pixelX) const {
    return XAtPlot(View(), ChartRectOf(chart()->plotArea()), pixelX);
}

void MonitorChart::SetCursor(int which, int point) {
    // Kept from 0 to the last point: with 250 points, 0 to 249; with none, 0.
    cursors_[which] = std::clamp(point, 0, std::max(0, points_ - 1));
    PlaceCursors();
    Q_EMIT CursorsChanged();
}

void MonitorChart::ClearCursors() {
    cursors_ = {};
    PlaceCursors();
    Q_EMIT CursorsChanged();
}

void MonitorChart::PlaceCursors() {
    const QRectF area = chart()->plotArea();
    const AxisRange view = View();
    for (int i = 0; i < 2; ++i) {
        // A cursor shows only while its point lies within a non-empty view.
        const bool shown = cursors_[i] && *cursors_[i] >= view.min && *cursors_[i] <= view.max &&
                           view.max > view.min;
        cursorLines_[i]->setVisible(shown);
        cursorNames_[i]->setVisible(shown);
        if (!shown)
            continue;
        const double x = PlotX(view, ChartRectOf(area), *cursors_[i]);
        cursorLines_[i]->setLine(x, area.top(), x, area.bottom());
        // B's name sits 14 pixels below A's, so both stay readable when the cursors share a point.
        cursorNames_[i]->setPos(x + 3, area.top() + 2 + i * 14);
    }
}

} // namespace vdk
