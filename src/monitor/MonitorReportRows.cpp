/*
 * Builds the content of the printed monitor report from a record. MonitorReportOf looks up the
 * captions and column labels through the messenger. It resolves each slot's catalogue item for its
 * name, heading and decimals. It then hands these to MonitorReportSummary for the trigger and
 * timing lines and to MonitorReportRows for the per-slot table. The record, view and colours are
 * stored unchanged.
 */
#include "monitor/MonitorReportRows.h"

#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorChannel.h"
#include "settings/LanguageTexts.h"
#include "settings/Messenger.h"

#include <algorithm>

namespace vdk {

QList<MonitorReportRow> MonitorReportRows(const MonitorRecord& record, const QStringList& itemNames,
                                          const std::array<int, kMonitorSlots>& decimals,
                                          int usableSlots, bool decimalComma) {
    const MonitorRecordSetup& s = record.setup;
    QList<MonitorReportRow> rows;
    // Slots past kMonitorSlots never appear even when `usableSlots` is larger, and a zero or
    // negative `usableSlots` yields no rows.
    for (int slot = 0; slot < std::min(usableSlots, kMonitorSlots); ++slot) {
        // The channel number counts from 1, and the multiplier shows one decimal, so 2 becomes
        // "2.0". A name list shorter than the slot gives an empty title. The four value columns
        // start as "-".
        MonitorReportRow row{QString::number(slot + 1),
                             s.selected[slot] ? QStringLiteral("ON") : QStringLiteral("OFF"),
                             itemNames.value(slot),
                             QString::number(s.Multiplier(slot), 'f', 1),
                             QString::number(s.offset[slot]),
                             QStringLiteral("-"),
                             QStringLiteral("-"),
                             QStringLiteral("-"),
                             QStringLiteral("-")};
        const QList<double>& v = record.values[slot];
        // An inactive slot, or one with no samples, keeps its dashes.
        if (record.active[slot] && !v.isEmpty()) {
            const auto text = [&](double x) {
                return DisplayText(x, decimals[slot], decimalComma);
            };
            // Min and max come from the values as stored; start and stop are the first and last by
            // sampling order.
            const auto [low, high] = std::minmax_element(v.begin(), v.end());
            row.min = text(*low);
            row.max = text(*high);
            row.start = text(v.first());
            row.stop = text(v.last());
        }
        rows.append(row);
    }
    return rows;
}

QList<QPair<QString, QString>> MonitorReportSummary(const MonitorRecord& record, AxisRange view,
                                                    int zoom, const MonitorSummaryTexts& texts) {
    const TriggerSettings& t = record.setup.trigger;
    const bool triggered = record.triggered;
    const QString none = QStringLiteral("-");
    // The source shows as "CH" with the 1-based source, so source 0 becomes "CH1". Otherwise it
    // shows the not-triggered text when the record never triggered, else "-". The delay shows only
    // for a triggered record at zoom 100, because the delay column is printed only for the
    // unzoomed view.
    return {{texts.time, DivisionText(SecondsPerDivision(view, TimeScaleOf(record))) +
                             QStringLiteral("(s/div)")},
            {texts.zoom, QString::number(zoom) + QStringLiteral("(%)")},
            {texts.source, triggered                 ? QStringLiteral("CH%1").arg(t.source + 1)
                           : record.NeverTriggered() ? texts.notTriggered
                                                     : none},
            {texts.level, triggered ? QString::number(t.level) : none},
            {texts.slope, triggered ? texts.slopes.value(t.slope) : none},
            {texts.delay, triggered && zoom == 100 ? QString::number(t.delay) : none},
            {texts.start, StartText(record.start)}};
}

MonitorReportContent MonitorReportOf(const MonitorRecord& record, AxisRange view, int zoom,
                                     const std::array<quint32, kMonitorSlots>& colours,
                                     int usableSlots, const MonitorCatalogue& catalogue,
                                     const ParaDat& table, const Messenger& messenger,
                                     bool decimalComma) {
    const auto text = [&](const char* section, const char* key, const char* def) {
        return messenger.Texts().LangText(QLatin1String(section), QLatin1String(key),
                                          QLatin1String(def));
    };
    MonitorReportContent content;
    content.record = record;
    content.view = view;
    content.colours = colours;
    content.summary =
        MonitorReportSummary(record, view, zoom,
                             {text("Monitor", "Label22", "Time"),
                              text("Monitor", "Label24", "Zoom"),
                              text("Monitor", "Label81", "Trigger Sourse"),
                              text("Monitor", "Label83", "Trigger Level"),
                              text("Monitor", "Label82", "Trigger Slope"),
                              text("Monitor", "Label84", "Trigger Delay"),
                              text("Monitor", "LabelB", "Start"),
                              text("Monitor", "LabelC", "Not triggered"),
                              {text("Monitor", "Item71", "Up"), text("Monitor", "Item72", "Down"),
                               text("Monitor", "Item73", "Both")}});
    // "CH" is a fixed label; the remaining column labels come from the PrintMon section in the
    // order the rows fill them.
    content.columns = QStringList{QStringLiteral("CH")};
    const char* columns[][2] = {{"Label2", "Monitor"}, {"Label3", "Title"}, {"Label4", "Multi."},
                                {"Label5", "Offset"},  {"Label6", "Min."},  {"Label7", "Max."},
                                {"Label8", "Start"},   {"Label9", "Stop"}};
    for (const auto& [key, def] : columns)
        content.columns.append(text("PrintMon", key, def));
    QStringList names;
    std::array<int, kMonitorSlots> decimals{};
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        // An item index outside the catalogue gives a default-constructed item through
        // QList::value rather than failing.
        const MonitorItem item = catalogue.items.value(record.setup.item[slot]);
        names.append(item.name);
        // Only recorded slots get a legend heading; the others stay empty.
        if (record.active[slot])
            content.headings[slot] = item.Heading();
        // Decimals are taken for every slot, since the row builder indexes them by slot regardless
        // of activity.
        decimals[slot] = MonitorChannel::For(table, item).decimals;
    }
    content.rows = MonitorReportRows(record, names, decimals, usableSlots, decimalComma);
    return content;
}

} // namespace vdk
