#pragma once

#include "monitor/ContinuousCsv.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace vdk {

struct MonitorRecord;

// The time axis of the monitor chart in samples: what is in view of the
// record's extent.
struct AxisRange {
    double min = 0, max = 100;
    bool operator==(const AxisRange& o) const { return min == o.min && max == o.max; }
};

// While sampling: the newest point `x` stays five samples from the right
// edge once it gets there, with 100 samples in view.
AxisRange Scrolled(AxisRange view, double x, int preTrigger);
// The zoom entry: `zoom` percent of the extent from the current minimum,
// pulled back inside the extent.
AxisRange Zoomed(AxisRange view, int zoom, int extent);
// A click in zoom mode at `clickX` (pixels) after the zoom moved to `zoom`:
// the view narrows or widens around the clicked point, inside the extent.
AxisRange ZoomedAt(AxisRange view, int zoom, int extent, double clickX, double plotCentreX,
                   double chartWidth);
// Panning by `shift` samples; the view as it was when the shift would leave
// the extent.
AxisRange Panned(AxisRange view, double shift, int extent);
// The zoom edit after a point was added: the share of the extent in view.
int ZoomShown(int extent);
// The view `factor` times as wide (0.5 zooms in twice), the place at
// `anchorX` staying where it is on the plot; inside the extent and no
// narrower than a tenth of it, as the zoom edit goes.
AxisRange ZoomedBy(AxisRange view, double factor, double anchorX, int extent);
// The view moved to start at `min`, its width kept, inside the extent.
AxisRange PannedTo(AxisRange view, double min, int extent);
// The zoom edit's percentage for a view of the extent.
int ZoomPercent(AxisRange view, int extent);

// The trigger marker: its top (pixels, seven above the level's line) for
// `level` in a plot area of `plotTop` and `plotHeight` at full scale
// `fullScale`, and the level a marker top gives, both in whole numbers as
// the level edit takes them.
int MarkerTop(int level, int fullScale, int plotTop, int plotHeight);
int LevelAtMarker(int markerTop, int fullScale, int plotTop, int plotHeight);
// A marker top kept where the marker still shows a level on the plot.
int MarkerTopInside(int markerTop, int plotTop, int plotHeight);

// What every output of the chart shares (the screen, its pictures and the
// printed report): the divisions of both axes, the texts of their labels,
// where data lands on a surface, and traces cut at the plot's edges. Surface
// units are whatever the painter uses (pixels, points); y grows downwards.

constexpr int kTimeDivisions = 20; // the view's width: five samples each at 100 in view
constexpr int kValueDivisions = 4;

struct ChartPoint {
    double x = 0, y = 0;
    bool operator==(const ChartPoint&) const = default;
};

struct ChartRect {
    double left = 0, top = 0, width = 0, height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

using ChartPolyline = std::vector<ChartPoint>;
// Per slot, in samples (x) and plotted values (y); empty when not drawn.
using ChartTraces = std::array<ChartPolyline, kMonitorSlots>;

// Seconds along the time axis: a plotted point's x is `originX` at time 0
// (the start, or the trigger) and `secondsPerX` apart from the next; 0 when
// the time is not known.
struct TimeScale {
    double secondsPerX = 0;
    double originX = 0;
    double SecondsAt(double x) const { return (x - originX) * secondsPerX; }
};
TimeScale TimeScaleOf(const MonitorRecord& record);
// Where a record's trigger is: the sample that crossed the level.
std::optional<double> TriggerXOf(const MonitorRecord& record);
// The time a division of `view` spans, and its text ("0.5", "3.77").
double SecondsPerDivision(AxisRange view, const TimeScale& scale);
QString DivisionText(double seconds);

// What is in view: the time axis in samples, the value axis from 0.
struct ChartAxes {
    AxisRange time;
    int fullScale = 100;
    TimeScale scale;
    std::optional<double> triggerX; // a triggered record's trigger
};

// The most labels the time axis carries; they fall on round seconds.
constexpr int kMostTimeLabels = 11;

// A grid line's place along its axis, and its label.
struct ChartTick {
    double at = 0;
    QString label;
};

struct ChartLayout {
    ChartRect plot;
    std::vector<ChartTick> timeTicks;  // x, left to right (the grid, without text)
    std::vector<ChartTick> timeLabels; // x of round seconds with their numbers
    std::vector<ChartTick> valueTicks; // y, from the bottom up
    std::array<std::vector<ChartPolyline>, kMonitorSlots> traces; // the pieces inside the plot
    std::optional<double> trigger; // x of the trigger's line, when in view
};

// The screen's axes' printf-like label formats: the time axis's has no
// conversion, so Qt's axis carries no text (its numbers, in seconds, come
// from the layout); the value axis's has as many decimals as its divisions
// need (ValueDecimals), as the layout's labels have, so no label states
// another value than its grid line's.
QString TimeLabelFormat();
int ValueDecimals(int fullScale);
QString ValueLabelFormat(int fullScale);
// Where `x` (in plotted points) lands across `plot` for `view`, and the x
// at a place across it.
double PlotX(AxisRange view, const ChartRect& plot, double x);
double XAtPlot(AxisRange view, const ChartRect& plot, double plotX);

ChartLayout LayOutChart(const ChartAxes& axes, const ChartRect& plot, const ChartTraces& traces);
// The record's active traces, a point per plotted point.
ChartTraces TracesOf(const MonitorRecord& record);
// The runs of `line` inside `clip` (edges included), each ending on an edge
// where it leaves; a point inside stays exactly as given.
std::vector<ChartPolyline> Clipped(const ChartPolyline& line, const ChartRect& clip);

} // namespace vdk
