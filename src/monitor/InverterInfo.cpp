/*
 * Builds the inverter information read-out and the trip data that can follow it. InfoList::Read
 * takes the labels and communication numbers of the language file's [InverterInfo] section;
 * ReadInverterInfo opens the maintenance access and reads one value per entry after the two titles
 * through ReadText, which turns a missing channel into "-" and a failed read into "Err." counted
 * in the report. AppendTripData retitles the same report and adds every monitor item, and
 * InformationReport loads the monitor and type catalogues and runs both in that order.
 */
#include "monitor/InverterInfo.h"

#include "comm/CommLink.h"
#include "data/Catalogue.h"
#include "data/ParaDat.h"
#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorChannel.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/LanguageTexts.h"

#include <algorithm>

namespace vdk {

namespace {

const QString kSection = QStringLiteral("InverterInfo");
const QString kAbsent = QStringLiteral("-");
const QString kFailed = QStringLiteral("Err.");

// Whole numbers without decimals, others with up to 15 significant digits.
QString General(double value) {
    return QString::number(value, 'g', 15);
}

// A name looked up by its code; "Err" when the catalogue has none.
QString Named(const QString& name) {
    return name.isEmpty() ? QStringLiteral("Err") : name;
}

// The text of one read: "-" when the data do not define the number, "Err."
// when the inverter gave no answer (counted in `report`), else what `shown`
// makes of the reply.
template <typename Shown>
QString ReadText(const InfoSources& s, const MonitorChannel& channel, InfoReport& report,
                 Shown shown) {
    if (channel.row < 0)
        return kAbsent;
    const auto reply = ReadReply(s.link, s.values, channel);
    if (!reply) {
        ++report.failedReads;
        return kFailed;
    }
    // The value handed on is the raw reply divided by the channel's scale; `shown` also gets the
    // reply itself for codes and words.
    return shown(*reply, double(reply->raw) / channel.scale);
}

// Whether `comNo` is one of `numbers`, in either letter case.
bool IsOneOf(const QString& comNo, std::initializer_list<const char*> numbers) {
    return std::any_of(numbers.begin(), numbers.end(), [&](const char* number) {
        return comNo.compare(QLatin1String(number), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

InfoList InfoList::Read(const LanguageTexts& texts) {
    InfoList list;
    list.labels = texts.LangKeys(kSection);
    for (const QString& label : std::as_const(list.labels))
        list.comNos.append(texts.LangText(kSection, label, kAbsent));
    return list;
}

std::optional<InfoReport> ReadInverterInfo(const InfoSources& s, const InfoList& list,
                                           const Catalogue& inverters) {
    if (list.Empty())
        return std::nullopt;
    InfoReport report{{list.InfoTitle()}};
    QStringList& lines = report.lines;
    s.link.OpenMaintenanceAccess();
    QString typeName; // as the last type-form line showed it
    // Entries 0 and 1 are the titles, so reads start at entry 2.
    for (qsizetype i = 2; i < list.labels.size(); ++i) {
        const QString& label = list.labels[i];
        if (label.startsWith(QLatin1String("cr"))) {
            lines.append(QString());
            continue;
        }
        const QString n = list.comNos.value(i);
        const MonitorChannel channel = MonitorChannel::For(s.table, n, -1);
        const QString text = ReadText(s, channel, report, [&](const ChannelReply& reply, double v) {
            if (IsOneOf(n, {"FB07"}))
                return Named(inverters.TypeFormOf(General(v)));
            // The capacity is looked up with the type-form text of the latest FB07 line, so an
            // FB05 entry before any FB07 entry looks it up with an empty name.
            if (IsOneOf(n, {"FB05"}))
                return Named(inverters.CapacityOf(typeName, General(v)));
            if (IsOneOf(n, {"FE10", "FE11", "FE12", "FE13"}))
                return s.monitor.TripName(reply.raw);
            // Shown a hundred times larger: 0.25 shows as "25".
            if (IsOneOf(n, {"FE14"}))
                return General(v * 100);
            if (IsOneOf(n, {"FE08"})) // as the catalogue names it: 210 is "2.10"
                return QString::number(reply.raw / 100.0, 'f', 2);
            return DisplayText(v, channel.decimals, s.decimalComma);
        });
        // Kept as shown, "-", "Err." or "Err" included, for a capacity lookup further down the
        // list.
        if (IsOneOf(n, {"FB07"}))
            typeName = text;
        // The label and the text are joined with nothing between them.
        lines.append(label + text);
    }
    return report;
}

void AppendTripData(InfoReport& report, const InfoSources& s, const InfoList& list) {
    QStringList& lines = report.lines;
    // The information title in the first line gives way to the trip title; an empty report gets
    // the title as its first line.
    if (lines.isEmpty())
        lines.append(list.TripTitle());
    else
        lines.first() = list.TripTitle();
    lines.append(QString());
    for (const MonitorItem& item : s.monitor.items) {
        const MonitorChannel channel = MonitorChannel::For(s.table, item);
        const QString text = ReadText(s, channel, report, [&](const ChannelReply& reply, double v) {
            return item.Format(reply.word, v, channel.decimals, s.decimalComma);
        });
        lines.append(item.name + QStringLiteral(" : ") + text);
    }
}

std::optional<InfoReport> InformationReport(CommLink& link, const ParaDat& table,
                                            const UPara& values, const AppPaths& paths,
                                            const LanguageTexts& texts, bool decimalComma,
                                            bool tripData) {
    const InverterIdentity& id = paths.Identity();
    const MonitorCatalogue monitor =
        MonitorCatalogue::Load(IniFile(paths.InfoIni), id.TypeForm, id.LangCode);
    const InfoSources sources{link, table, values, monitor, decimalComma};
    const InfoList list = InfoList::Read(texts);
    auto report = ReadInverterInfo(sources, list, Catalogue(paths));
    // Trip data are added only to a report that exists, never for an empty list.
    if (report && tripData)
        AppendTripData(*report, sources, list);
    return report;
}

} // namespace vdk
