#pragma once

#include "sim/InverterSim.h"

#include <QList>
#include <memory>
#include <vector>

namespace vdk {

class ParaDat;

// Several simulated inverters on one multi-drop line. Each is its own
// inverter, built from its own definitions, and answers only its number;
// a broadcast is taken by every station. Only one answer can travel the line
// at a time, so a request that several stations take (a broadcast, or one
// without a number) is answered by the lowest-numbered of them, where the
// protocol answers at all. A silent station has dropped off the line: it
// neither takes nor answers anything.
class SimStations final : public SimResponder {
public:
    // `line`: the settings, timing and faults the whole line shares.
    explicit SimStations(const SimOptions& line) : line_(line) {}

    // A station of number `number` (0..63, once each) of the inverter
    // `table` defines; its values differ from the shipment values in the
    // rows SeededRows names when `seeded`.
    InverterSim& Add(int number, const ParaDat& table, const QString& freqCommNo, bool seeded);
    void SetSilent(int number, bool silent);

    const SimOptions& Options() const override { return line_; }
    QByteArray Handle(QByteArrayView frame, qint64 now) override;

    InverterSim* Find(int number); // null for a number not on the line
    QList<int> Numbers() const;

    // The rows a seeded station `number` holds away from their shipment
    // value (one raw step up, or down at the high limit): three writable
    // parameters with plain limits, in places that differ from station to
    // station.
    static QList<int> SeededRows(const ParaDat& table, int number);

private:
    struct Station {
        int number;
        std::unique_ptr<InverterSim> sim;
        bool silent = false;
    };

    SimOptions line_;
    std::vector<Station> stations_; // in number order
};

} // namespace vdk
