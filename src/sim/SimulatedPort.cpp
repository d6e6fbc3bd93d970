/*
 * Carries a master's request frames to a SimResponder and queues each reply byte with the clock
 * time it arrives, so reads see only bytes whose time has come. SendFrame drops bytes already due,
 * records the turnaround, checks the port settings, runs the frame through the parser, and
 * schedules each reply after latency, any late delay and character time. WaitingCount, ReadWaiting
 * and WaitForBytes read that queue against the clock.
 */
#include "sim/SimulatedPort.h"

#include "comm/ProtocolCodec.h"

#include <algorithm>
#include <utility>

namespace vdk {

namespace {
constexpr int kEightDataBits = 1;
} // namespace

SimulatedPort::SimulatedPort(SimResponder& sim, Clock& clock)
    : sim_(sim), clock_(clock), parser_(sim.Options().protocol), faults_(sim.Options()) {}

int SimulatedPort::OpenPort(const PortSettings& settings) {
    ClosePort();
    if (settings.portName.startsWith(QLatin1String("absent")))
        return 1;
    settings_ = settings;
    open_ = true;
    return 0;
}

void SimulatedPort::ClosePort() {
    open_ = false;
    input_.clear();
}

bool SimulatedPort::LineMatches() const {
    const SimOptions& o = sim_.Options();
    // byteSizeIndex 1 is the 8-data-bit setting; any other data width keeps the inverter silent.
    return settings_.baudIndex == o.baudIndex && settings_.parityIndex == o.parityIndex &&
           settings_.stopBitsIndex == o.stopBitsIndex && settings_.byteSizeIndex == kEightDataBits;
}

qint64 SimulatedPort::CharacterEnd(qint64 start, qint64 n) const {
    const SimOptions& o = sim_.Options();
    return start + (o.wireTiming ? LineMilliseconds(o, double(n)) : 0);
}

void SimulatedPort::SendFrame(const QByteArray& frame) {
    // The purge empties the input queue; a late reply still on the wire
    // arrives after it, as on a real line.
    const qint64 now = clock_.Milliseconds();
    while (!input_.empty() && input_.front().at <= now)
        input_.pop_front();
    // Only a reply that has fully arrived counts. Milliseconds are scaled to microseconds: a reply
    // ending at 120 ms and a request at 123400 µs give 3400.
    if (keepTurnarounds_ && replyEnd_ >= 0 && replyEnd_ <= now)
        turnarounds_.push_back(clock_.Microseconds() - replyEnd_ * 1000);
    replyEnd_ = -1;
    if (!open_)
        return;
    ++rtsRaised_;
    if (!LineMatches())
        return;
    held_.append(frame);
    if (outage_)
        return;
    QList<QByteArray> requests;
    // Requests held during an outage reach the parser in order, ahead of this one, and held_ is
    // left empty.
    for (const QByteArray& sent : std::exchange(held_, {})) {
        requests += parser_.Feed(sent);
        if (CodecOf(sim_.Options().protocol).SilenceEndsFrames())
            parser_.Reset(); // the master's silence after the frame ends it
    }
    // Characters on the line so far, counted from the start of the request.
    qint64 characters = frame.size();
    for (const QByteArray& request : requests) {
        ++requestsSeen_;
        QByteArray reply = sim_.Handle(request, now);
        lastFault_ = faults_.Inject(reply);
        const qint64 start = now + sim_.Options().latencyMs +
                             (lastFault_ == SimFault::Late ? sim_.Options().lateDelayMs : 0);
        // Counting on from the request's size, for an 8-byte request the first reply byte ends at
        // character 9. Without wire timing, every byte is due at start.
        for (char byte : reply) {
            // Nothing overtakes a byte already on its way.
            const qint64 at = CharacterEnd(start, ++characters);
            input_.push_back({input_.empty() ? at : std::max(at, input_.back().at), byte});
        }
        if (!reply.isEmpty())
            replyEnd_ = input_.back().at;
    }
}

int SimulatedPort::WaitingCount() {
    const qint64 now = clock_.Milliseconds();
    return int(std::count_if(input_.begin(), input_.end(),
                             [now](const Arrival& a) { return a.at <= now; }));
}

QByteArray SimulatedPort::ReadWaiting() {
    const int count = std::min(WaitingCount(), kReceiveBufferSize);
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes.append(input_.front().byte);
        input_.pop_front();
    }
    return bytes;
}

int SimulatedPort::WaitForBytes(int count, qint64 deadline) {
    if (WaitingCount() < count) {
        // If the count-th byte arrives by the deadline, sleep just until it; otherwise sleep one
        // millisecond past the deadline, so the caller sees it has passed.
        const bool inTime =
            count >= 1 && count <= int(input_.size()) && input_[count - 1].at <= deadline;
        clock_.SleepUntil(inTime ? input_[count - 1].at : deadline + 1);
    }
    return WaitingCount();
}

} // namespace vdk
