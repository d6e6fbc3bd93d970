#include "printing/ui/PrintableReport.h"

#include "printing/PageSetup.h"
#include "settings/FileWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace vdk {

bool JapaneseText(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

QFont PrintFont(const QString& family, const QString& size, bool japanese) {
    const PageFieldCheck points = CheckFontSize(size);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font.setFamily(family);
    if (japanese &&
        !QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Japanese)) {
        const QStringList fonts = QFontDatabase::families(QFontDatabase::Japanese);
        const auto sans = std::find_if(fonts.begin(), fonts.end(), [](const QString& f) {
            return f.contains(QLatin1String("Sans")) || f.contains(QLatin1String("Gothic"));
        });
        if (sans != fonts.end() || !fonts.isEmpty())
            font.setFamily(sans != fonts.end() ? *sans : fonts.first());
    }
    font.setPixelSize(points.Valid() ? points.shown.toInt() : 8);
    return font;
}

void PaintPageHeading(QPainter& p, const PageSetup& setup, const QString& inverter,
                      const QDateTime& made, double width, double h) {
    const QRectF line(0, 0, width, h);
    double x = width * 0.0111;
    if (setup.typeForm) {
        p.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, inverter);
        x += QFontMetricsF(p.font()).horizontalAdvance(inverter) + 6;
    }
    if (setup.comment)
        p.drawText(QRectF(x, 0, width * 0.86 - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                   setup.commentText);
    QStringList when;
    if (setup.date)
        when.append(QLocale::c().toString(made.date(), QStringLiteral("yyyy/MM/dd")));
    if (setup.time)
        when.append(QLocale::c().toString(made.time(), QStringLiteral("HH:mm")));
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, when.join(QLatin1Char(' ')));
}

void PrintableReport::PrintTo(QPagedPaintDevice& device, int dotsPerInch) const {
    QPainter painter(&device);
    for (int page = 0; page < PageCount(); ++page) {
        if (page > 0)
            device.newPage();
        Paint(painter, page, dotsPerInch);
    }
}

bool PrintableReport::WritePdf(const QString& path, QString* error) const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(Layout());
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("VDK330Q"));
        PrintTo(writer, writer.resolution());
    }
    return WriteFileAtomically(path, buffer.data(), error);
}

} // namespace vdk
