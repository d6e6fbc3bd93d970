#pragma once

#include "monitor/ChartGeometry.h"
#include "monitor/ContinuousCsv.h"
#include "monitor/ui/ChartPicture.h"

#include <QChartView>
#include <QList>
#include <QPointF>
#include <array>

class QGraphicsLineItem;
class QGraphicsPolygonItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QTimer;
class QValueAxis;

namespace vdk {

struct MonitorRecord;

// The monitor's chart: ten traces on a time axis in plotted points and a
// value axis to the full scale, the texts over the plot, the trigger marker,
// two cursors, and what the mouse and keys do (zoom clicks and steps, the
// wheel, panning, dragging the marker, placing the cursors). Points come in
// batches, never a repaint per sample.
class MonitorChart final : public QChartView {
    Q_OBJECT
public:
    explicit MonitorChart(QWidget* parent = nullptr);

    QLineSeries* Trace(int slot) const { return series_[slot]; }
    AxisRange View() const;
    int Zoom() const { return zoom_; }
    // The chart as shown, with the traces of the slots `names` names and a
    // legend of them, for a picture.
    ChartPictureContent Picture(const QStringList& names) const;

    void SetFullScale(int fullScale);
    void SetBackground(const QColor& colour);
    void SetTraceColour(int slot, const QColor& colour);
    // The legend's text of each slot's trace (its item's name and unit).
    void SetHeadings(const QStringList& headings);
    // A trace hidden from view (a click on its legend entry), its set-up
    // and its values kept; it is left out of pictures too.
    void SetTraceHidden(int slot, bool hidden);
    // A new run: empty traces, those of `active` slots shown, on `scale`.
    void Begin(const std::array<bool, kMonitorSlots>& active, const TimeScale& scale);
    // A sampled point; drawn with the next batch.
    void Add(int slot, double x, double y);
    // A triggered run: the view starts at the samples held before it.
    void Triggered(int preTrigger);
    // The end of a run: the points still waiting, and the whole record in
    // view.
    void Finish();
    // A finished or opened record, drawn from its values.
    void Show(const MonitorRecord& record);
    // The shown record drawn again (another multiplier or offset), the view
    // and the cursors kept.
    void Replot(const MonitorRecord& record);
    void SetZoom(int zoom);
    void SetZoomMode(bool on) { zoomMode_ = on; }
    // `factor` times the view's width around `anchorX` (0.5: twice in).
    void ZoomBy(double factor, double anchorX);
    // The view moved to start at `min`, its width kept, inside the record.
    void PanTo(double min);
    int Extent() const { return extent_; }
    // The cursors at plotted points (0 A, 1 B), each inside the record.
    void SetCursor(int which, int point);
    void ClearCursors();
    const std::array<std::optional<int>, 2>& Cursors() const { return cursors_; }
    // While a run goes on, the mouse neither pans, zooms nor drags.
    void SetBusy(bool busy) { busy_ = busy; }

    void SetAlarmText(const QString& text);
    void SetTripText(const QString& text);
    void SetErrorCount(int errors); // hidden at 0
    // Seconds along the time axis: the numbers under it and the time a
    // division spans (followed by the unit's text), both kept true through
    // zoom and panning; the trigger marked at `triggerX` when there is one.
    // A shown record brings its own.
    void SetTimeScale(const TimeScale& scale, std::optional<double> triggerX = std::nullopt);
    void SetTimeUnit(const QString& unit) { unit_ = unit; }
    // The trigger's state in bold over the plot ("Waiting for Trigger", or
    // that a record was never triggered); hidden when empty.
    void SetTriggerState(const QString& text);
    // The trigger marker at `level`, shown when `on` and on the plot.
    void SetMarker(int level, bool on);

Q_SIGNALS:
    void ZoomChanged(int zoom);
    void LevelDragged(int level);
    void ViewChanged(AxisRange view, int extent);
    void CursorsChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Flush();
    void SetView(AxisRange view);
    void PlaceTexts();
    void ShowTime();
    void PlaceMarker();
    void PlaceCursors();
    void ShowLegend();
    int LevelAt(int markerTop) const;
    double XAt(double pixelX) const;

    QValueAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
    std::array<QLineSeries*, kMonitorSlots> series_{};
    std::array<bool, kMonitorSlots> active_{}; // recorded: in the legend
    std::array<bool, kMonitorSlots> hidden_{}; // taken out of view by the user
    std::array<QList<QPointF>, kMonitorSlots> pending_;
    QTimer* repaint_ = nullptr;
    QGraphicsSimpleTextItem* alarmText_ = nullptr;
    QGraphicsSimpleTextItem* tripText_ = nullptr;
    QGraphicsSimpleTextItem* errorText_ = nullptr;
    QGraphicsSimpleTextItem* timeText_ = nullptr;
    QGraphicsSimpleTextItem* waitingText_ = nullptr;
    std::array<QGraphicsSimpleTextItem*, kMostTimeLabels + 1> timeLabels_{};
    QGraphicsLineItem* triggerLine_ = nullptr;
    TimeScale scale_;
    QString unit_;
    std::optional<double> triggerX_;
    QGraphicsPolygonItem* marker_ = nullptr;
    QGraphicsLineItem* levelLine_ = nullptr;
    int extent_ = 100;
    int zoom_ = 100;
    int preTrigger_ = 0;
    int level_ = 0;
    int markerTop_ = 0;
    bool markerOn_ = false;
    bool zoomMode_ = false;
    bool busy_ = false;
    std::optional<int> dragY_;       // the marker is being dragged
    std::optional<QPointF> pressAt_; // a press on the plot: a click, or a drag once it moves
    bool dragged_ = false;
    double panX_ = 0;
    int points_ = 0; // in the longest trace
    std::array<std::optional<int>, 2> cursors_;
    std::array<QGraphicsLineItem*, 2> cursorLines_{};
    std::array<QGraphicsSimpleTextItem*, 2> cursorNames_{};
};

} // namespace vdk
