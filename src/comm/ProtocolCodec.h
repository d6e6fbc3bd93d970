#pragma once

#include "comm/FrameCodec.h"
#include "comm/LineLog.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace vdk {

// Everything that differs between the protocols on the line, in one place
// per protocol: the exchange, the detector, the line log and the simulator's
// receiver ask the codec of the line's protocol and never branch on it.
class ProtocolCodec {
public:
    virtual ~ProtocolCodec() = default;

    // Its name in the line log and on the command line, and in words.
    virtual QString Name() const = 0;
    virtual QString Title() const = 0;

    virtual QByteArray Encode(const Request& request) const = 0;
    // The length of the reply to `request`.
    virtual int ReplyLength(const Request& request) const = 0;
    // Whether `bytes` can begin the reply to `request`: a late answer to an
    // earlier request cannot.
    virtual bool BeginsReply(const Request& request, QByteArrayView bytes) const = 0;
    // A refusal in place of the reply: whether `bytes` can begin one, and its
    // length; a protocol without refusals has length 0 and begins none.
    virtual bool BeginsRefusal(const Request& request, QByteArrayView bytes) const = 0;
    virtual int RefusalLength() const = 0;
    // Whether the first `n` bytes of `reply` are a frame whose check holds,
    // and what the log says when it does not.
    virtual bool Check(QByteArrayView reply, int n) const = 0;
    virtual LineVerdict CheckFailure() const = 0;
    // The value of a checked reply; nothing for a reply that answers no
    // request of ours.
    virtual std::optional<quint32> Decode(const QByteArray& reply,
                                          const Request& request) const = 0;
    // The ten data bytes of a panel block reply of `n` bytes.
    QByteArray PanelData(const QByteArray& reply, int n) const;
    // Whether `bytes` hold, anywhere, a whole reply frame to any request.
    virtual bool HoldsReply(QByteArrayView bytes) const = 0;

    // Frames end in a silent interval of the line, which the next request
    // waits out and which ends a frame a receiver has not completed.
    virtual bool SilenceEndsFrames() const = 0;
    // A read's reply names its register: without that, a second frame on its
    // heels leaves open which request it answers.
    virtual bool ReadReplyNamesRegister() const = 0;
    // The reply time-out of the panel block for the link's time-out.
    virtual int PanelTimeout(int timeoutMs) const = 0;
    // Parameters of four bytes go as four bytes on the wire.
    virtual bool CarriesFourBytes() const = 0;

    // The line log's address when no inverter number is set, and its name of
    // a command.
    virtual QString DefaultAddress() const = 0;
    virtual QString CommandName(char command) const = 0;

    // The simulator's receiver: the length of a request that would start at
    // `start` (0 when more bytes are needed to tell, -1 when none can start
    // there).
    virtual qsizetype RequestLength(QByteArrayView bytes, qsizetype start) const = 0;

protected:
    virtual int CheckBytes() const = 0;
};

// The codec of `protocol`.
const ProtocolCodec& CodecOf(Protocol protocol);

} // namespace vdk
