/*
 * Draws a chart layout onto a ChartSurface, so the same drawing code serves a QPainter through
 * PainterSurface and any other surface that takes rectangles, polylines and texts. PaintChart
 * draws in a fixed order: plot fill, grid ticks, frame, axis labels, traces, then the trigger
 * line, so later shapes lie over earlier ones. PaintLegend places its entries row by row in
 * columns and uses LegendEntryWidth as its column step when none is given. OnPaper darkens a
 * colour in repeated steps until it reaches 3:1 contrast against white.
 */
#include "monitor/ui/ChartPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace vdk {

void PainterSurface::Rectangle(const QRectF& rect, const QPen& line, std::optional<QColor> fill) {
    // The fill goes first so that the outline drawn afterwards stays on top of it.
    if (fill)
        painter_.fillRect(rect, *fill);
    if (line.style() == Qt::NoPen)
        return;
    painter_.setPen(line);
    // Without NoBrush, drawRect would also fill with whatever brush the painter last held,
    // covering the fill or leaving a rectangle meant as an outline filled.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(rect);
}

void PainterSurface::Polyline(const ChartPolyline& points, const QPen& pen) {
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const ChartPoint& p : points)
        polygon.append(QPointF(p.x, p.y));
    painter_.setPen(pen);
    painter_.drawPolyline(polygon);
}

void PainterSurface::Text(QPointF baseline, const QString& text, const QFont& font,
                          const QColor& colour) {
    painter_.setFont(font);
    painter_.setPen(colour);
    painter_.drawText(baseline, text);
}

namespace {

// Relative luminance, as contrast ratios are reckoned.
double Luminance(const QColor& c) {
    const auto linear = [](double v) {
        // Linearises one sRGB channel given from 0 to 1, before the weighted sum.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

QColor OnPaper(const QColor& colour) {
    // The contrast with white is (1 + 0.05) / (L + 0.05); for 3:1, L may be at most 1.05 / 3 -
    // 0.05 = 0.30.
    constexpr double kMostLuminance = 1.05 / 3 - 0.05; // 3:1 against white
    QColor c = colour.toRgb();
    // Each pass divides the colour's value by 1.1, so pale colours such as yellow take several
    // passes, while colours already at 0.30 or below come back unchanged.
    while (Luminance(c) > kMostLuminance)
        c = c.darker(110);
    return c;
}

namespace {
constexpr double kLegendGap = 6; // between a colour box and its text
} // namespace

double LegendEntryWidth(const QList<LegendEntry>& legend, const QFont& font) {
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const LegendEntry& entry : legend)
        widest = std::max(widest, fm.horizontalAdvance(entry.name));
    // The box is ceil(ascent) wide, then the gap, then the widest name; an empty legend still
    // gives ceil(ascent) + 6.
    return std::ceil(fm.ascent()) + kLegendGap + widest;
}

// Each colour box a line's ascent wide, beside its text's line.
double PaintLegend(ChartSurface& surface, const QList<LegendEntry>& legend, const QFont& font,
                   const QColor& ink, QPointF topLeft, double columnWidth, int columns) {
    const QFontMetricsF fm(font);
    const double box = std::ceil(fm.ascent());
    const double step = columnWidth > 0 ? columnWidth : LegendEntryWidth(legend, font);
    // At least one column, so the modulo and division below never divide by zero.
    columns = std::max(1, columns);
    for (qsizetype i = 0; i < legend.size(); ++i) {
        // Entries run row by row: with 2 columns, entry 3 sits in column 1 of row 1.
        const QPointF at =
            topLeft + QPointF(double(i % columns) * step, double(i / columns) * fm.lineSpacing());
        // The square box is centred vertically in the line's height.
        surface.Rectangle(QRectF(at.x(), at.y() + (fm.height() - box) / 2, box, box),
                          QPen(legend[i].colour), legend[i].colour);
        surface.Text(at + QPointF(box + kLegendGap, fm.ascent()), legend[i].name, font, ink);
    }
    // Rows by rounding up: 5 entries in 2 columns take 3 lines; an empty legend takes 0.
    return double((legend.size() + columns - 1) / columns) * fm.lineSpacing();
}

void PaintChart(ChartSurface& surface, const ChartLayout& layout, const ChartLook& look) {
    const ChartRect& plot = layout.plot;
    const QRectF area(plot.left, plot.top, plot.width, plot.height);
    // Fill only; the frame is drawn after the grid, so the grid lines end under it.
    surface.Rectangle(area, Qt::NoPen, look.plot);
    // Each time tick runs from the plot's top down past its bottom by tickLength, towards the time
    // labels.
    for (const ChartTick& tick : layout.timeTicks)
        surface.Polyline({{tick.at, plot.top}, {tick.at, plot.Bottom() + look.tickLength}},
                         look.grid);
    for (const ChartTick& tick : layout.valueTicks)
        surface.Polyline({{plot.left - look.tickLength, tick.at}, {plot.Right(), tick.at}},
                         look.grid);
    surface.Rectangle(area, look.frame, std::nullopt);

    const QFontMetricsF fm(look.font);
    for (const ChartTick& label : layout.timeLabels)
        surface.Text({label.at - fm.horizontalAdvance(label.label) / 2,
                      plot.Bottom() + look.labelGap + fm.ascent()},
                     label.label, look.font, look.labels);
    for (const ChartTick& tick : layout.valueTicks)
        surface.Text({plot.left - look.labelGap - fm.horizontalAdvance(tick.label),
                      tick.at + (fm.ascent() - fm.descent()) / 2},
                     tick.label, look.font, look.labels);

    // Traces come after grid and frame so they are never hidden by them; a slot may hold several
    // separate runs.
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        for (const ChartPolyline& run : layout.traces[slot])
            surface.Polyline(run, QPen(look.traces[slot], look.traceWidth));
    // The trigger line goes last, over the traces.
    if (layout.trigger)
        surface.Polyline({{*layout.trigger, plot.top}, {*layout.trigger, plot.Bottom()}},
                         look.trigger);
}

} // namespace vdk
