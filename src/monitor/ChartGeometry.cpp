/*
 * Pure geometry for the monitor chart: placing record samples on plot pixels, clipping traces to
 * the plot, placing ticks, time labels and the trigger line, computing new views for scrolling,
 * zooming and panning, and converting between a level and its marker's pixel position. LayOutChart
 * is the main path: it takes the per-slot point lists from TracesOf with the axes and plot
 * rectangle and returns a layout whose traces are already cut into runs inside the plot. Every
 * view function takes the current AxisRange and returns a new one, keeping no state; x is in
 * sample units and extent is the full x range.
 */
#include "monitor/ChartGeometry.h"

#include "monitor/MonitorRun.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vdk {

namespace {
constexpr int kMarkerOffset = 7;

// The part of segment a-b inside `r` (edges included), by Liang and Barsky;
// an end inside stays exactly as given, so the parts of a line join up.
std::optional<std::pair<ChartPoint, ChartPoint>> ClipSegment(ChartPoint a, ChartPoint b,
                                                             const ChartRect& r) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // One p, q pair per edge, in the order left, right, top, bottom; p = 0 means the segment runs
    // parallel to that edge and lies wholly outside when q < 0.
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x - r.left, r.Right() - a.x, a.y - r.top, r.Bottom() - a.y};
    double t0 = 0;
    double t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        // Entering edges (p < 0) raise t0, leaving edges lower t1: a = (-10, 5), b = (10, 5)
        // against left 0 gives t = -10 / -20 = 0.5, so the start moves to (0, 5).
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return std::nullopt;
    const auto at = [&](double t) { return ChartPoint{a.x + t * dx, a.y + t * dy}; };
    // An uncut end is returned unchanged, so the == tests in Clipped match it exactly.
    return std::pair{t0 == 0 ? a : at(t0), t1 == 1 ? b : at(t1)};
}

// Evenly from `from` to `to`, the ends included.
std::vector<ChartTick> Ticks(double from, double to, int divisions) {
    std::vector<ChartTick> ticks;
    ticks.reserve(divisions + 1);
    for (int i = 0; i <= divisions; ++i)
        ticks.push_back({from + (to - from) * i / divisions, QString()});
    return ticks;
}

} // namespace

QString TimeLabelFormat() {
    return QStringLiteral("^");
}

int ValueDecimals(int fullScale) {
    // Whole-number labels when the full scale divides evenly into the value divisions, otherwise
    // one decimal for an even full scale and two for an odd one.
    return fullScale % kValueDivisions == 0 ? 0 : fullScale % 2 == 0 ? 1 : 2;
}

QString ValueLabelFormat(int fullScale) {
    return QStringLiteral("%.%1f").arg(ValueDecimals(fullScale));
}

double PlotX(AxisRange view, const ChartRect& plot, double x) {
    const double span = view.max - view.min;
    // A view of zero width puts every x at the plot's left edge instead of dividing by zero.
    return span > 0 ? plot.left + (x - view.min) / span * plot.width : plot.left;
}

double XAtPlot(AxisRange view, const ChartRect& plot, double plotX) {
    return plot.width > 0 ? view.min + (plotX - plot.left) / plot.width * (view.max - view.min)
                          : view.min;
}

TimeScale TimeScaleOf(const MonitorRecord& record) {
    // Seconds per x is the time base per division over samples per division; a triggered record
    // puts time 0 on its pre-trigger sample.
    return {record.setup.timeBaseSeconds / kSamplesPerDivision,
            record.triggered ? double(record.preTrigger) : 0.0};
}

std::optional<double> TriggerXOf(const MonitorRecord& record) {
    return record.triggered ? std::optional(double(record.preTrigger)) : std::nullopt;
}

double SecondsPerDivision(AxisRange view, const TimeScale& scale) {
    return (view.max - view.min) / kTimeDivisions * scale.secondsPerX;
}

QString DivisionText(double seconds) {
    // Three significant digits below 1000 s, six from there.
    return QString::number(seconds, 'g', seconds < 1000 ? 3 : 6);
}

namespace {

// A step of 1, 2 or 5 times a power of ten, the smallest that gives at most
// `most` steps over `span`.
double RoundStep(double span, int most) {
    // Span 7.3 over 4 steps gives rough 1.825 and power 1, so step 2; the factor keeps span 10
    // over 5 at step 2 when rounding puts rough just above 2.
    const double rough = span / most * (1 - 1e-9); // no larger step for a rounding error
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough)
            return m * power;
    return 10 * power;
}

} // namespace

ChartLayout LayOutChart(const ChartAxes& axes, const ChartRect& plot, const ChartTraces& traces) {
    ChartLayout layout;
    layout.plot = plot;
    layout.timeTicks = Ticks(plot.left, plot.Right(), kTimeDivisions);
    // Ticks run from bottom to top, so tick i is labelled i / divisions of the full scale.
    layout.valueTicks = Ticks(plot.Bottom(), plot.top, kValueDivisions);
    for (int i = 0; i <= kValueDivisions; ++i)
        layout.valueTicks[i].label = QString::number(double(axes.fullScale) * i / kValueDivisions,
                                                     'f', ValueDecimals(axes.fullScale));
    const double span = axes.time.max - axes.time.min;
    if (axes.scale.secondsPerX > 0 && span > 0) {
        const double from = axes.scale.SecondsAt(axes.time.min);
        const double to = axes.scale.SecondsAt(axes.time.max);
        const double step = RoundStep(to - from, kMostTimeLabels - 1);
        // Enough decimals to show the step: 0.05 gives ceil(1.30) = 2, a step of 2 gives 0.
        const int decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
        // Starts at the first multiple of step at or after from; the tolerances keep a label on an
        // end that rounding moved, and adding 0.0 turns -0 into 0 so no "-0.00" appears.
        for (double k = std::ceil(from / step - 1e-9); k * step <= to + step * 1e-9; ++k) {
            const double x = axes.scale.originX + k * step / axes.scale.secondsPerX;
            layout.timeLabels.push_back(
                {PlotX(axes.time, plot, x), QString::number(k * step + 0.0, 'f', decimals)});
        }
    }
    // At least 1, so a full scale of 0 does not divide by zero.
    const double fullScale = std::max(1, axes.fullScale);
    if (axes.triggerX && span > 0 && *axes.triggerX >= axes.time.min &&
        *axes.triggerX <= axes.time.max)
        layout.trigger = PlotX(axes.time, plot, *axes.triggerX);
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        ChartPolyline placed;
        placed.reserve(traces[slot].size());
        for (const ChartPoint& p : traces[slot])
            placed.push_back(
                {PlotX(axes.time, plot, p.x), plot.Bottom() - p.y / fullScale * plot.height});
        layout.traces[slot] = Clipped(placed, plot);
    }
    return layout;
}

ChartTraces TracesOf(const MonitorRecord& record) {
    ChartTraces traces;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        // Inactive slots stay empty and give no runs.
        if (!record.active[slot])
            continue;
        const int n = record.PointCount();
        traces[slot].reserve(n);
        for (int x = 0; x < n; ++x)
            traces[slot].push_back({double(x), record.PlottedPoint(slot, x)});
    }
    return traces;
}

std::vector<ChartPolyline> Clipped(const ChartPolyline& line, const ChartRect& clip) {
    std::vector<ChartPolyline> runs;
    // A single point is kept only when it lies inside.
    if (line.size() == 1) {
        if (ClipSegment(line[0], line[0], clip))
            runs.push_back(line);
        return runs;
    }
    bool joined = false; // the last segment was kept up to its end
    for (std::size_t i = 1; i < line.size(); ++i) {
        const auto part = ClipSegment(line[i - 1], line[i], clip);
        if (!part) {
            joined = false;
            continue;
        }
        // A new run starts when the previous segment was dropped or cut short, or this one begins
        // clipped; otherwise the segment extends the last run, so a middle point outside splits a
        // line into two runs.
        if (!joined || !(part->first == line[i - 1]))
            runs.push_back({part->first});
        runs.back().push_back(part->second);
        joined = part->second == line[i];
    }
    return runs;
}

AxisRange Scrolled(AxisRange view, double x, int preTrigger) {
    // The view stays put until x comes within preTrigger + 5 of its right edge, then jumps to a
    // 100-wide view ending 5 past x.
    if (x <= view.max - preTrigger - 5)
        return view;
    const double max = x + 5;
    return {max - 100, max};
}

AxisRange Zoomed(AxisRange view, int zoom, int extent) {
    // Zoom 50 over extent 1000 from min 700 gives span 500; 1200 passes the end, so the view
    // becomes 500 to 1000.
    const int span = zoom * extent / 100;
    AxisRange zoomed{view.min, view.min + span};
    if (extent < zoomed.max)
        zoomed = {double(extent - span), double(extent)};
    return zoomed;
}

AxisRange ZoomedAt(AxisRange view, int zoom, int extent, double clickX, double plotCentreX,
                   double chartWidth) {
    const int span = zoom * extent / 100;
    // Shift moves the zoom toward the click by the click's offset from the plot centre, as a share
    // of the chart width, times the shown width; half spreads the change in width over both ends.
    const int shown = int(std::trunc(view.max - view.min));
    const int shift =
        chartWidth > 0 ? int(std::trunc(shown * (clickX - plotCentreX) / chartWidth)) : 0;
    const int half = (span - shown) / 2;
    AxisRange zoomed{view.min, view.max + shift + half};
    if (extent >= zoomed.max) {
        zoomed.min = view.min + shift - half;
        if (zoomed.min < 0)
            zoomed = {0, double(span)};
    } else {
        zoomed = {double(extent - span), double(extent)};
    }
    return zoomed;
}

AxisRange Panned(AxisRange view, double shift, int extent) {
    const AxisRange moved{view.min + shift, view.max + shift};
    // A move past either end is refused, not clamped.
    return moved.min < 0 || moved.max > extent ? view : moved;
}

AxisRange ZoomedBy(AxisRange view, double factor, double anchorX, int extent) {
    const double whole = std::max(1, extent);
    // The span stays between a tenth and all of the extent, and the anchor keeps its share: view 0
    // to 100, factor 0.5, anchor 80, extent 200 give span 50, share 0.8 and view 40 to 90.
    const double span = std::clamp((view.max - view.min) * factor, whole / 10, whole);
    const double share = view.max > view.min ? (anchorX - view.min) / (view.max - view.min) : 0.5;
    const double min = std::clamp(anchorX - share * span, 0.0, whole - span);
    return {min, min + span};
}

AxisRange PannedTo(AxisRange view, double min, int extent) {
    const double span = view.max - view.min;
    // The upper bound never goes below 0, even for a view wider than the extent.
    const double from = std::clamp(min, 0.0, std::max(0.0, extent - span));
    return {from, from + span};
}

int ZoomPercent(AxisRange view, int extent) {
    // Held to 10 to 100, the same limits ZoomedBy keeps on the span.
    return extent > 0 ? std::clamp(int(std::lround((view.max - view.min) * 100 / extent)), 10, 100)
                      : 100;
}

int ZoomShown(int extent) {
    // Extent 200 gives 50.
    return extent > 0 ? int(std::lround(100.0 / extent * 100)) : 100;
}

int MarkerTop(int level, int fullScale, int plotTop, int plotHeight) {
    const double half = fullScale / 2.0;
    const int h = plotHeight / 2;
    const double centre = plotTop + h;
    // Level half sits at the plot's centre: full scale 100, top 10, height 200 give h = 100,
    // centre 110, and level 75 gives 110 - 50 - 7 = 53.
    return int(std::trunc(centre + h * (half - level) / half - kMarkerOffset));
}

int LevelAtMarker(int markerTop, int fullScale, int plotTop, int plotHeight) {
    const double half = fullScale / 2.0;
    const int h = plotHeight / 2;
    const int a = markerTop + kMarkerOffset - (plotTop + h);
    // Inverts MarkerTop: top 53 gives a = -50, trunc(-25) + 50 = 25, level 100 - 25 = 75; a plot
    // under 2 pixels high gives 0.
    return h > 0 ? int(std::trunc(fullScale - (std::trunc(a * half / h) + half))) : 0;
}

int MarkerTopInside(int markerTop, int plotTop, int plotHeight) {
    // Keeps markerTop + kMarkerOffset between the plot's top and bottom.
    return std::clamp(markerTop, plotTop - kMarkerOffset, plotTop + plotHeight - kMarkerOffset);
}

} // namespace vdk
