#include "sim/RequestParser.h"

#include "comm/ProtocolCodec.h"

namespace vdk {

namespace {

// The longest frame either protocol has (MODBUS function 16 with 255 data
// bytes); older pending bytes cannot belong to a frame any more.
constexpr qsizetype kLongestFrame = 9 + 255;

} // namespace

qsizetype RequestParser::FrameLength(Protocol protocol, QByteArrayView bytes, qsizetype start) {
    return CodecOf(protocol).RequestLength(bytes, start);
}

bool RequestParser::IsFrame(Protocol protocol, QByteArrayView frame) {
    return !frame.isEmpty() && FrameLength(protocol, frame, 0) == frame.size() &&
           CodecOf(protocol).Check(frame, int(frame.size()));
}

QList<QByteArray> RequestParser::Feed(QByteArrayView bytes) {
    pending_.append(bytes);
    if (pending_.size() > kLongestFrame)
        pending_.remove(0, pending_.size() - kLongestFrame);
    QList<QByteArray> frames;
    for (;;) {
        // A complete frame anywhere wins over an incomplete one before it:
        // that one was cut short, or it would overlap the complete one.
        qsizetype firstIncomplete = -1;
        qsizetype found = -1;
        qsizetype length = 0;
        for (qsizetype start = 0; start < pending_.size() && found < 0; ++start) {
            length = FrameLength(protocol_, pending_, start);
            if (length < 0)
                continue;
            if (length == 0 || start + length > pending_.size()) {
                if (firstIncomplete < 0)
                    firstIncomplete = start;
            } else if (IsFrame(protocol_, QByteArrayView(pending_).sliced(start, length))) {
                found = start;
            }
        }
        if (found < 0) {
            pending_.remove(0, firstIncomplete < 0 ? pending_.size() : firstIncomplete);
            return frames;
        }
        frames.append(pending_.sliced(found, length));
        pending_.remove(0, found + length);
    }
}

} // namespace vdk
