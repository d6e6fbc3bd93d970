/*
 * Runs several simulated inverters on one line, kept in a vector sorted by number. Each request
 * goes to every station that is not silent, and the first non-empty reply is returned; because of
 * the sorted order, that is the lowest-numbered answering station's reply. Add builds each station
 * from the shared line options with its own id. When seeded, it also moves the rows that
 * SeededRows picks one raw step away from their shipment value.
 */
#include "sim/SimStations.h"

#include "data/ParaDat.h"
#include "data/ParameterValue.h"

#include <algorithm>

namespace vdk {

namespace {

// A limit or default given as a number, not by reference to another row.
std::optional<qint32> Plain(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

QList<int> SimStations::SeededRows(const ParaDat& table, int number) {
    QList<int> candidates;
    for (int row = 0; row <= table.NormalLastRow() && row < table.Count(); ++row) {
        const auto low = Plain(table.At(row, Low));
        const auto high = Plain(table.At(row, High));
        const auto shipped = Plain(table.ResolveDefault(table.At(row, ComNo)).value_or(QString()));
        // A row qualifies only when it is writable, neither limit index is "1", both limits and
        // the resolved shipment value are plain numbers, and low is below high.
        if (!table.WriteProtected(row) && table.At(row, LIndex) != QLatin1String("1") &&
            table.At(row, HIndex) != QLatin1String("1") && low && high && shipped && *low < *high)
            candidates.append(row);
    }
    QList<int> rows;
    for (int j = 0; j < 3 && !candidates.isEmpty(); ++j) {
        // The stride of 5 per station and 17 per pick spreads the picks. With 40 candidates,
        // station 3 takes indexes 15, 32 and 9 (49 % 40). Colliding indexes are skipped, so fewer
        // than three rows can come back.
        const int row = candidates[(number * 5 + j * 17) % candidates.size()];
        if (!rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

InverterSim& SimStations::Add(int number, const ParaDat& table, const QString& freqCommNo,
                              bool seeded) {
    SimOptions own = line_;
    own.id = number;
    auto sim = std::make_unique<InverterSim>(table, own, freqCommNo);
    if (seeded)
        for (const int row : SeededRows(table, number)) {
            const QString& comNo = table.At(row, ComNo);
            const qint32 shipped = *Plain(table.ResolveDefault(comNo).value_or(QString()));
            const qint32 high = *Plain(table.At(row, High));
            // One step up unless that would pass the high limit: shipped 50 with high 100 stores
            // 51, and shipped 100 with high 100 stores 99.
            sim->SetStored(comNo, shipped < high ? shipped + 1 : shipped - 1);
        }
    const auto at = std::lower_bound(stations_.begin(), stations_.end(), number,
                                     [](const Station& s, int n) { return s.number < n; });
    return *stations_.insert(at, Station{number, std::move(sim)})->sim;
}

void SimStations::SetSilent(int number, bool silent) {
    for (Station& s : stations_)
        if (s.number == number)
            s.silent = silent;
}

QByteArray SimStations::Handle(QByteArrayView frame, qint64 now) {
    QByteArray answer;
    for (Station& s : stations_) {
        if (s.silent)
            continue;
        // Each station hears the frame and decides by its number whether it
        // is meant; the first answer holds the line.
        QByteArray reply = s.sim->Handle(frame, now);
        if (answer.isEmpty())
            answer = std::move(reply);
    }
    return answer;
}

InverterSim* SimStations::Find(int number) {
    for (Station& s : stations_)
        if (s.number == number)
            return s.sim.get();
    return nullptr;
}

QList<int> SimStations::Numbers() const {
    QList<int> numbers;
    for (const Station& s : stations_)
        numbers.append(s.number);
    return numbers;
}

} // namespace vdk
