/*
 * Finds the port, baud rate, parity and protocol an inverter answers on, and reads its identity
 * codes against the catalogue. Detect probes a remembered line, then every combination on each
 * usable port; each probe opens the port and reads 0000 through Exchange, and a failed read is
 * followed by a truncated frame. Once beforeProbe refuses, skipped_ stays set and each later probe
 * in that Detect returns false. Identify and Scan open one line, set the addressing and time-out
 * that Ask uses, and call IdentifyOpen, which opens maintenance access and turns FB07, FE08, FB05
 * or FB58 replies into catalogue indexes.
 */
#include "comm/Detector.h"

#include "base/Clock.h"
#include "comm/CommLink.h"
#include "comm/ProtocolCodec.h"
#include "comm/SerialPort.h"
#include "data/Catalogue.h"

#include <algorithm>
#include <cmath>

namespace vdk {

namespace {
const QString kTypeWithFb58 = QStringLiteral("65");

int IndexOfCode(const QStringList& codes, const QString& code) {
    return int(codes.indexOf(code));
}
} // namespace

// Built once: 3 parities, in the order 1, 2, 0 of LineText's table, times baud indexes 3 to 5
// times every protocol. The port name stays empty for Detect to fill.
const QList<LineFound>& Detector::Combinations() {
    static const QList<LineFound> combinations = [] {
        QList<LineFound> list;
        for (int parity : {1, 2, 0})
            for (int baud : {3, 4, 5})
                for (Protocol protocol : kProtocols)
                    list.append({QString(), baud, parity, protocol});
        return list;
    }();
    return combinations;
}

// A port counts as usable when it opens or is already open; each is closed again, and only its
// name is set, the rest keeping PortSettings defaults.
QStringList Detector::UsablePorts(const QStringList& candidates) {
    QStringList usable;
    for (const QString& name : candidates) {
        PortSettings settings;
        settings.portIndex = PortSettings::kNameOnly;
        settings.portName = name;
        if (port_.OpenPort(settings) == 0 || port_.IsOpen())
            usable.append(name);
        port_.ClosePort();
    }
    return usable;
}

// baudIndex_ is kept so Ask's silent interval matches the line; stop bits and byte size keep their
// defaults.
bool Detector::Open(const LineFound& line) {
    PortSettings settings;
    settings.portIndex = PortSettings::kNameOnly;
    settings.portName = line.portName;
    settings.baudIndex = line.baudIndex;
    settings.parityIndex = line.parityIndex;
    baudIndex_ = line.baudIndex;
    return port_.OpenPort(settings) == 0;
}

// The reply's low 16 bits are taken as signed: 0xFFFF gives -1.
std::optional<qint16> Detector::Ask(Protocol protocol, const QString& comNo, char command,
                                    const QString& value) {
    const Request request{comNo, false, command, value, addressing_};
    const ExchangeResult r =
        Exchange(port_, clock_, protocol, request, timeoutMs_, SilentIntervalUs(baudIndex_), log_);
    if (!r.ok)
        return std::nullopt;
    return qint16(quint16(r.value));
}

bool Detector::Probe(const LineFound& line) {
    // The callback is asked before every probe until it first refuses.
    if (!skipped_ && beforeProbe && !beforeProbe(line))
        skipped_ = true;
    if (skipped_ || !Open(line))
        return false;
    // The test is on the optional, so a reply whose value is 0 still counts as found.
    if (Ask(line.protocol, QStringLiteral("0000")))
        return true;
    // The same read once more without its first byte, outcome ignored: it
    // clears a receiver that took the first attempt for the tail of a frame.
    const Request request{QStringLiteral("0000"), false, 'R', QString(), Addressing{}};
    const ProtocolCodec& codec = CodecOf(line.protocol);
    port_.SendFrame(codec.Encode(request).mid(1));
    const int n = codec.ReplyLength(request);
    // The wait is for a whole reply's length within the probe time-out; the bytes are not read or
    // checked.
    port_.WaitForBytes(n, clock_.Milliseconds() + kProbeTimeoutMs);
    port_.ReleaseLine();
    return false;
}

std::optional<LineFound> Detector::Detect(const QStringList& usable,
                                          const std::optional<LineFound>& remembered) {
    // Order: the remembered line exactly, then every combination on its port, then each usable
    // port in list order. A find or a skip ends the search; a skip returns nothing.
    skipped_ = false;
    const auto tryPort = [&](const QString& name) -> std::optional<LineFound> {
        for (LineFound line : Combinations()) {
            line.portName = name;
            if (Probe(line))
                return line;
            if (skipped_)
                break;
        }
        return std::nullopt;
    };
    if (remembered && usable.contains(remembered->portName)) {
        if (Probe(*remembered))
            return remembered;
        if (const auto found = tryPort(remembered->portName); found || skipped_)
            return found;
    }
    for (const QString& name : usable)
        if (const auto found = tryPort(name); found || skipped_)
            return found;
    return std::nullopt;
}

// An index outside a catalogue list gives an empty string through value(); the last field is the
// language's first three characters.
InverterIdentity IdentityOf(const Identity& identity, const Catalogue& c, const QString& language) {
    const QString type = c.TypeForms().value(identity.typeIndex);
    const QString cpu = c.CpuVersions(type).value(identity.cpuIndex);
    return {type, c.Capacities(type, cpu).value(identity.capacityIndex), cpu, language,
            language.left(3)};
}

QString LineText(const LineFound& line) {
    // The parity index is clamped to 0..2 so the table is never read outside its bounds.
    static const char* const parities[] = {"no parity", "even parity", "odd parity"};
    return QStringLiteral("%1: %2 baud, %3, %4")
        .arg(line.portName)
        .arg(BaudRateOf(line.baudIndex))
        .arg(QLatin1String(parities[std::clamp(line.parityIndex, 0, 2)]),
             CodecOf(line.protocol).Title());
}

// Resets to unnumbered addressing and the probe time-out, which a Scan may have left changed.
Identity Detector::Identify(const LineFound& line, const Catalogue& c) {
    addressing_ = Addressing{};
    timeoutMs_ = kProbeTimeoutMs;
    if (!Open(line))
        return Identity{};
    return IdentifyOpen(line.protocol, c);
}

int Detector::ProbeWaitMs(const LineFound& line) {
    // A numbered read and its reply, the longer of the two protocols.
    constexpr int kCharacters = 9 + 9;
    // At 9600 baud a character takes 11 × 1000 / 9600 ≈ 1.146 ms. So 2 × 18 × 1.146 ≈ 41.25, which
    // rounds up to 42 ms plus kReplyDelayMs.
    const double characterMs = 11.0 * 1000.0 / BaudRateOf(line.baudIndex);
    return int(std::ceil(2 * kCharacters * characterMs)) + kReplyDelayMs;
}

QList<StationFound> Detector::Scan(const LineFound& line, const QList<int>& stations, int probeMs,
                                   const Catalogue& c,
                                   const std::function<bool(int)>& beforeStation) {
    QList<StationFound> found;
    if (!Open(line))
        return found;
    // Stations get the short probeMs; only those that answer get the full time-out for their
    // identity, and a false from beforeStation stops the scan.
    for (const int n : stations) {
        if (beforeStation && !beforeStation(n))
            break;
        addressing_ = Addressing{Addressing::Number, n};
        timeoutMs_ = probeMs;
        if (!Ask(line.protocol, QStringLiteral("0000")))
            continue;
        // Present: it has shown it answers; its identity gets the usual time.
        timeoutMs_ = kProbeTimeoutMs;
        found.append({n, IdentifyOpen(line.protocol, c)});
    }
    // Restored so later Ask calls go out unnumbered with the usual time-out.
    addressing_ = Addressing{};
    timeoutMs_ = kProbeTimeoutMs;
    return found;
}

Identity Detector::IdentifyOpen(Protocol p, const Catalogue& c) {
    // The outcome is ignored; the reads below simply fail when access was not granted.
    Ask(p, kMaintenanceAccess, 'P', kMaintenanceCode);

    const QStringList types = c.TypeForms();
    QStringList typeCodes;
    for (const QString& t : types)
        typeCodes.append(c.TypeNumber(t));
    // FE08 is read again on each call; no reply reads as 0, and a code the catalogue lacks gives
    // index 0.
    const auto cpuIndexOf = [&](const QString& type) {
        QStringList codes;
        for (const QString& cpu : c.CpuVersions(type))
            codes.append(c.CpuCode(type, cpu));
        const auto fe08 = Ask(p, QStringLiteral("FE08"));
        return std::max(0, IndexOfCode(codes, QString::number(fe08.value_or(0))));
    };
    // -1 when there is no reply or the code is not among the catalogue's capacities for that type
    // and CPU.
    const auto capacityIndexOf = [&](const QString& type, int cpuIndex, const QString& comNo) {
        QStringList codes;
        for (const QString& cap : c.Capacities(type, c.CpuVersions(type).value(cpuIndex)))
            codes.append(c.CapacityCode(type, cap));
        const auto code = Ask(p, comNo);
        return code ? IndexOfCode(codes, QString::number(*code)) : -1;
    };
    // The inverters that report their type as 65 on FB05 and their capacity on FB58.
    const auto typeFromFb05 = [&](int cpuIndex) {
        const auto fb05 = Ask(p, QStringLiteral("FB05"));
        const int t65 = IndexOfCode(typeCodes, kTypeWithFb58);
        if (!fb05 || QString::number(*fb05) != kTypeWithFb58 || t65 < 0)
            return Identity{};
        const QString type = types[t65];
        const int cpu = cpuIndex >= 0 ? cpuIndex : cpuIndexOf(type);
        return Identity{t65, cpu, std::max(0, capacityIndexOf(type, cpu, QStringLiteral("FB58"))),
                        true};
    };

    std::optional<qint16> fb07;
    // FB07 gets up to three attempts before falling back to FB05.
    for (int attempt = 0; attempt < 3 && !fb07; ++attempt)
        fb07 = Ask(p, QStringLiteral("FB07"));
    if (!fb07)
        return typeFromFb05(-1);
    const int typeIndex = IndexOfCode(typeCodes, QString::number(*fb07));
    // An inverter that reports 0 on FB07 tells its type on FB05 instead.
    if (typeIndex < 0)
        return *fb07 == 0 ? typeFromFb05(-1) : Identity{};
    const QString type = types[typeIndex];
    const int cpuIndex = cpuIndexOf(type);
    const int capacityIndex = capacityIndexOf(type, cpuIndex, QStringLiteral("FB05"));
    // A type that FB07 names but whose FB05 capacity is unknown gets capacity index 0 when FB07 is
    // nonzero. With FB07 zero, the FB05 type-65 path is tried with the CPU index already found.
    if (capacityIndex >= 0)
        return Identity{typeIndex, cpuIndex, capacityIndex, true};
    if (*fb07 != 0)
        return Identity{typeIndex, cpuIndex, 0, true};
    return typeFromFb05(cpuIndex);
}

} // namespace vdk
