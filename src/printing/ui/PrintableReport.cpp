/*
 * Printing helpers shared by the report views, and the output paths of PrintableReport.
 * JapaneseText, JapaneseFamily and PrintFont pick a font able to draw Japanese names;
 * PaintPageHeading draws the top row of each page. PrintTo drives Paint over every page of any
 * paged device, and WritePdf uses it with a QPdfWriter writing into memory before the bytes go to
 * the file.
 */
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
#include <QRegularExpression>
#include <algorithm>

namespace vdk {

bool JapaneseText(const QString& text) {
    // Any character from U+3000 upward counts, which covers CJK punctuation, kana, kanji and
    // full-width forms.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

QString JapaneseFamily(const QStringList& families, bool fixedPitch) {
    // A font made for Japanese draws its kana and kanji in Japanese forms;
    // the Chinese and Korean cuts of a pan-CJK family draw some otherwise.
    const auto score = [fixedPitch](const QString& f) {
        // For fixedPitch false, "Noto Sans CJK JP" scores 8 + 4 + 2 + 1 = 15, while "Noto Sans CJK
        // SC" scores 0 + 0 + 2 + 1 = 3.
        const bool otherCut = f.contains(QRegularExpression(QStringLiteral("\\b(SC|TC|HK|KR)\\b")));
        const bool japanese =
            f.endsWith(QLatin1String(" JP")) || f.contains(QLatin1String("Gothic")) ||
            f.startsWith(QLatin1String("IPA")) || f.startsWith(QLatin1String("Takao"));
        // A Japanese "Gothic" is fixed-pitch but for its "P" (proportional) cut.
        const bool mono =
            f.contains(QLatin1String("Mono")) ||
            (f.contains(QLatin1String("Gothic")) && !f.contains(QLatin1String("PGothic")));
        const bool sans = f.contains(QLatin1String("Sans")) || f.contains(QLatin1String("Gothic"));
        return (otherCut ? 0 : 8) + (japanese ? 4 : 0) + (mono == fixedPitch ? 2 : 0) +
               (sans ? 1 : 0);
    };
    // Of equal scores the first family wins; an empty list gives an empty name.
    const auto best =
        std::max_element(families.begin(), families.end(),
                         [&](const QString& a, const QString& b) { return score(a) < score(b); });
    return best != families.end() ? *best : QString();
}

QFont PrintFont(const QString& family, const QString& size, bool japanese, bool fixedPitch) {
    const PageFieldCheck points = CheckFontSize(size);
    // Starts from the system font, taking the stored family only when it is installed.
    QFont font = QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont
                                                      : QFontDatabase::GeneralFont);
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font.setFamily(family);
    // Another family is sought only when the current one lacks the Japanese writing system; when
    // none is found the current one stays.
    if (japanese &&
        !QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Japanese)) {
        const QString chosen =
            JapaneseFamily(QFontDatabase::families(QFontDatabase::Japanese), fixedPitch);
        if (!chosen.isEmpty())
            font.setFamily(chosen);
    }
    // The size goes in as pixels, which are points under the report's point-scaled painter; a
    // rejected size falls back to 8.
    font.setPixelSize(points.Valid() ? points.shown.toInt() : 8);
    return font;
}

void PaintPageHeading(QPainter& p, const PageSetup& setup, const QString& inverter,
                      const QDateTime& made, double width, double h) {
    const QRectF line(0, 0, width, h);
    // The type-form starts 1.11 % of the width in; the comment follows 6 points after its text.
    double x = width * 0.0111;
    if (setup.typeForm) {
        p.drawText(line.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, inverter);
        x += QFontMetricsF(p.font()).horizontalAdvance(inverter) + 6;
    }
    // The comment is clipped at 86 % of the width, leaving the right end for the date and time.
    if (setup.comment)
        p.drawText(QRectF(x, 0, width * 0.86 - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                   setup.commentText);
    QStringList when;
    if (setup.date)
        when.append(QLocale::c().toString(made.date(), QStringLiteral("yyyy/MM/dd")));
    if (setup.time)
        when.append(QLocale::c().toString(made.time(), QStringLiteral("HH:mm")));
    // Right-aligned; with both date and time off an empty text is drawn.
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, when.join(QLatin1Char(' ')));
}

void PrintableReport::PrintTo(QPagedPaintDevice& device, int dotsPerInch) const {
    QPainter painter(&device);
    for (int page = 0; page < PageCount(); ++page) {
        // A new page only before pages after the first, so the output never opens with a blank
        // sheet.
        if (page > 0)
            device.newPage();
        Paint(painter, page, dotsPerInch);
    }
}

bool PrintableReport::WritePdf(const QString& path, QString* error) const {
    // The PDF is built in memory and reaches the file only once painting is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(Layout());
        // Pages are painted at 300 dots an inch, so Paint scales each point by 300 / 72.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("VDK330Q"));
        PrintTo(writer, writer.resolution());
    }
    // The result and any error text come from WriteFileAtomically.
    return WriteFileAtomically(path, buffer.data(), error);
}

} // namespace vdk
