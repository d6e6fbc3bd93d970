/*
 * Loads an inverter type's monitor items, units, alarm and trip names from its Info.ini sections
 * and turns item values, alarm words and trip codes into text. Items come from the language's item
 * section and are paired by position with the keys and values of the unit section; alarm and trip
 * names come from their own language sections.
 */
#include "monitor/MonitorCatalogue.h"

#include "monitor/MonitorChannel.h"
#include "settings/IniFile.h"

namespace vdk {

QString MonitorItem::Heading() const {
    // A unit of "(-)" counts as none: name "Speed" with unit "(rpm)" heads as "Speed(rpm)".
    return unit.isEmpty() || unit == QLatin1String("(-)") ? name : name + unit;
}

QString MonitorItem::Format(quint32 word, double value, int decimals, bool decimalComma) const {
    switch (kind) {
    case Kind::Bit:
        return QString::fromLatin1(BitOf(word, bit) ? "ON" : "OFF");
    case Kind::Value:
        break;
    }
    return DisplayText(value, decimals, decimalComma);
}

MonitorCatalogue MonitorCatalogue::Load(const IniFile& info, const QString& typeForm,
                                        const QString& langCode) {
    MonitorCatalogue c;
    // Language code "EN" gives " (EN)", added to the item, alarm and trip section names but not to
    // the unit section's.
    const QString lang = QStringLiteral(" (") + langCode + QLatin1Char(')');
    const QString itemSection = typeForm + QStringLiteral(" Monitor") + lang;
    const QStringList keys = info.ReadSection(itemSection);
    const QString unitSection = typeForm + QStringLiteral(" Monitor Unit");
    const QStringList unitKeys = info.ReadSection(unitSection);
    const QStringList unitValues = info.ReadSectionValues(unitSection);
    for (qsizetype k = 0; k < keys.size(); ++k) {
        MonitorItem item;
        item.key = keys[k];
        item.comNo = item.key.left(4);
        // A fifth character "-" marks a bit item: "FD01-02" reads bit 2 of FD01; unreadable bit
        // digits give bit 0.
        if (item.key.mid(4, 1) == QLatin1String("-")) {
            bool ok = false;
            const int bit = item.key.mid(5, 2).toInt(&ok);
            item.kind = MonitorItem::Kind::Bit;
            item.bit = ok ? bit : 0;
        }
        // An item without a name reads "99".
        item.name = info.ReadString(itemSection, item.key, QStringLiteral("99"));
        // The unit key without its first two characters is the normal unit; the unit entry's value
        // is the alternative unit.
        item.unit = unitKeys.value(k).mid(2);
        const QString alt = unitValues.value(k);
        item.altUnit = alt.isEmpty() ? QStringLiteral("(-)") : alt;
        // Only "(A)" and "(V)" map to a rated-based change; every other named unit falls to Other.
        item.unitChange =
            item.altUnit == QLatin1String("(-)")   ? MonitorItem::UnitChange::None
            : item.altUnit == QLatin1String("(A)") ? MonitorItem::UnitChange::RatedCurrent
            : item.altUnit == QLatin1String("(V)") ? MonitorItem::UnitChange::RatedVoltage
                                                   : MonitorItem::UnitChange::Other;
        c.items.append(item);
    }
    c.alarmNames = info.ReadSectionValues(typeForm + QStringLiteral(" Alarm") + lang);
    const QString tripSection = typeForm + QStringLiteral(" Trip") + lang;
    c.tripKeys = info.ReadSection(tripSection);
    c.tripNames = info.ReadSectionValues(tripSection);
    return c;
}

std::optional<int> MonitorCatalogue::IndexOfKey(const QString& key) const {
    // Case-insensitive; the first match wins.
    for (qsizetype k = 0; k < items.size(); ++k)
        if (items[k].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(k);
    return std::nullopt;
}

QString MonitorCatalogue::AlarmText(quint32 word) const {
    QStringList names;
    // Only bits 0 to 15 are looked at: word 5 lists the names of bits 0 and 2, joined by ", ".
    for (int bit = 0; bit < 16; ++bit)
        if ((word >> bit & 1) && bit < alarmNames.size())
            names.append(alarmNames[bit]);
    return names.join(QStringLiteral(", "));
}

QString MonitorCatalogue::TripText(qint64 code) const {
    if (code <= 0)
        return QString();
    // The list's first entry stands for "no trip": never a trip's text.
    const qsizetype at = TripIndex(code);
    // Index 0 and an unknown code both fall back to the code's number.
    return at > 0 ? tripNames.value(at) : QString::number(code);
}

QString MonitorCatalogue::TripName(qint64 code) const {
    const qsizetype at = TripIndex(code);
    // Unlike TripText, index 0 gives its name, and a code of 0 or below is still looked up.
    return at >= 0 ? tripNames.value(at) : QString::number(code);
}

} // namespace vdk
