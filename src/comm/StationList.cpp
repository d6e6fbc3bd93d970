/*
 * Converts between a typed list of inverter numbers and a sorted list without duplicates, and
 * writes such a list back with consecutive runs folded into ranges.
 */
#include "comm/StationList.h"

#include <QStringList>
#include <algorithm>

namespace vdk {

namespace {

// The trimmed text must be a whole number within the station limits; empty text fails the
// conversion.
std::optional<int> Station(QStringView text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= kLowestStation && number <= kHighestStation ? std::optional(number)
                                                                       : std::nullopt;
}

} // namespace

std::optional<QList<int>> ParseStations(const QString& text) {
    QList<int> stations;
    for (const QStringView part : QStringView(text).split(u',')) {
        const qsizetype dash = part.indexOf(u'-');
        const auto first = Station(dash < 0 ? part : part.first(dash));
        const auto last = dash < 0 ? first : Station(part.sliced(dash + 1));
        // A reversed range such as "5-2", or an empty part such as the one after a trailing comma,
        // refuses the whole text.
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (int n = *first; n <= *last; ++n)
            stations.append(n);
    }
    std::sort(stations.begin(), stations.end());
    stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
    return stations;
}

QString StationsText(const QList<int>& stations) {
    QStringList parts;
    // Each pass extends j over consecutive numbers, so 1,2,3,4,7 gives "1-4" and then "7".
    for (qsizetype i = 0; i < stations.size();) {
        qsizetype j = i;
        while (j + 1 < stations.size() && stations[j + 1] == stations[j] + 1)
            ++j;
        parts.append(j == i ? QString::number(stations[i])
                            : QStringLiteral("%1-%2").arg(stations[i]).arg(stations[j]));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

} // namespace vdk
