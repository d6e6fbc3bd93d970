#pragma once

#include "monitor/ChartGeometry.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <array>
#include <optional>

class QPainter;

namespace vdk {

// A Qt rectangle as the chart geometry takes it.
inline ChartRect ChartRectOf(const QRectF& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

// Where a chart is drawn: a painter's device, or the shapes of a metafile.
// Lengths are in the surface's units.
class ChartSurface {
public:
    virtual ~ChartSurface() = default;
    // No outline for a pen of Qt::NoPen, no fill without `fill`.
    virtual void Rectangle(const QRectF& rect, const QPen& line, std::optional<QColor> fill) = 0;
    virtual void Polyline(const ChartPolyline& points, const QPen& pen) = 0;
    // `baseline` is the left end of the text's base line.
    virtual void Text(QPointF baseline, const QString& text, const QFont& font,
                      const QColor& colour) = 0;
};

class PainterSurface final : public ChartSurface {
public:
    explicit PainterSurface(QPainter& painter) : painter_(painter) {}
    void Rectangle(const QRectF& rect, const QPen& line, std::optional<QColor> fill) override;
    void Polyline(const ChartPolyline& points, const QPen& pen) override;
    void Text(QPointF baseline, const QString& text, const QFont& font,
              const QColor& colour) override;

private:
    QPainter& painter_;
};

// How a chart looks on one kind of output.
struct ChartLook {
    QColor plot = Qt::white;
    QPen grid{QColor(0xC0, 0xC0, 0xC0), 1};
    QPen frame{Qt::black, 1};
    QPen trigger{QColor(0x00, 0x00, 0x80), 1, Qt::DashDotLine};
    QColor labels = Qt::black;
    QFont font;
    double tickLength = 5; // of the grid lines beyond the plot, towards the labels
    double labelGap = 6;   // between the plot and its labels
    double traceWidth = 1;
    std::array<QColor, kMonitorSlots> traces{};
};

// A colour as it stays legible on white paper: light ones (pure green, cyan,
// yellow) darkened to a contrast of at least 3:1, dark ones as they are.
QColor OnPaper(const QColor& colour);

// The plot, its grid, its frame, the labels of both axes and the traces.
void PaintChart(ChartSurface& surface, const ChartLayout& layout, const ChartLook& look);

// A trace's entry in a legend: a box of its colour and its heading.
struct LegendEntry {
    QString name;
    QColor colour;
};
// The width of the widest entry, its box included.
double LegendEntryWidth(const QList<LegendEntry>& legend, const QFont& font);
// The entries from `topLeft` in `columns` columns `columnWidth` apart (0:
// the widest entry's width), a line each row; returns the height taken.
double PaintLegend(ChartSurface& surface, const QList<LegendEntry>& legend, const QFont& font,
                   const QColor& ink, QPointF topLeft, double columnWidth, int columns);

} // namespace vdk
