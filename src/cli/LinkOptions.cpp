/*
 * Turns the command line's link options into CommSettings. LinkOptionList declares the options,
 * and LinkSettingsFrom lays each given option over stored settings, stopping at the first bad
 * value with a message in error. ApplyLogOptions turns the line log's recording on or off and can
 * echo each record to stderr.
 */
#include "cli/LinkOptions.h"

#include "comm/LineLog.h"
#include "comm/ProtocolCodec.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace vdk {

namespace {
// The position in this list is the parity index stored in the port settings: none 0, even 1, odd
// 2.
const QStringList kParities{QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd")};
} // namespace

QList<QCommandLineOption> LinkOptionList() {
    QCommandLineOption noLog(QStringLiteral("no-line-log"), QString());
    noLog.setFlags(QCommandLineOption::HiddenFromHelp);
    return {{QStringLiteral("port"), QString(), QStringLiteral("PATH")},
            {QStringLiteral("baud"), QString(), QStringLiteral("N")},
            {QStringLiteral("parity"), QString(), QStringLiteral("P")},
            {QStringLiteral("protocol"), QString(), QStringLiteral("P")},
            {QStringLiteral("id"), QString(), QStringLiteral("N")},
            {QStringLiteral("broadcast"), QString()},
            {QStringLiteral("timeout"), QString(), QStringLiteral("MS")},
            {QStringLiteral("trace"), QString()},
            noLog};
}

void ApplyLogOptions(const QCommandLineParser& parser, LineLog& log, QTextStream& err) {
    // Recording is on unless --no-line-log was given.
    log.SetRecording(!parser.isSet(QStringLiteral("no-line-log")));
    if (parser.isSet(QStringLiteral("trace")))
        log.OnRecorded([&err](const LineRecord& r) { err << LineLog::Text(r) << Qt::endl; });
}

std::optional<CommSettings> LinkSettingsFrom(const QCommandLineParser& parser, CommSettings c,
                                             QString& error) {
    const auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };
    const auto bad = [&](const QString& text) {
        error = text;
        return std::nullopt;
    };
    if (parser.isSet(QStringLiteral("port"))) {
        // An empty name (an unset variable in a script) must not reach the
        // port layer, which would take the system's first device for it.
        if (value("port").trimmed().isEmpty())
            return bad(QStringLiteral("--port needs a device path, for example /dev/ttyUSB0"));
        c.port.portName = value("port");
        c.port.portIndex = PortSettings::kNameOnly;
    }
    if (parser.isSet(QStringLiteral("baud"))) {
        int index = -1;
        // Tries the six baud indices by decimal text: "9600" matches the index whose rate is 9600,
        // while "9600.0" or "09600" matches none.
        for (int i = 0; i < 6; ++i)
            if (QString::number(BaudRateOf(i)) == value("baud"))
                index = i;
        if (index < 0)
            return bad(QStringLiteral("--baud takes 1200, 2400, 4800, 9600, 19200 or 38400"));
        c.port.baudIndex = index;
    }
    if (parser.isSet(QStringLiteral("parity"))) {
        // The match ignores case, so "Even" gives index 1.
        const int index = int(kParities.indexOf(value("parity").toLower()));
        if (index < 0)
            return bad(QStringLiteral("--parity takes none, even or odd"));
        c.port.parityIndex = index;
    }
    if (parser.isSet(QStringLiteral("protocol"))) {
        const QString name = value("protocol").toLower();
        // A protocol is matched by its codec's name in lower case.
        const auto* named = std::find_if(std::begin(kProtocols), std::end(kProtocols),
                                         [&](Protocol p) { return CodecOf(p).Name() == name; });
        if (named == std::end(kProtocols))
            return bad(QStringLiteral("--protocol takes inverter or modbus"));
        c.protocol = *named;
    }
    if (parser.isSet(QStringLiteral("id")) && parser.isSet(QStringLiteral("broadcast")))
        return bad(QStringLiteral("--id and --broadcast exclude each other"));
    if (parser.isSet(QStringLiteral("id"))) {
        const FieldCheck id = CheckNumberField(value("id"), 0, CommSettings::kMaxId);
        // The dot check rejects values such as "5.0" even when the number check accepts them.
        if (id.result != FieldCheck::Ok || value("id").contains(QLatin1Char('.')))
            return bad(QStringLiteral("--id takes a whole number from 0 to 63"));
        c.id = id.value;
        // An id means addressed frames with the station number, which rules out broadcast.
        c.appendNo = true;
        c.douhou = false;
    }
    if (parser.isSet(QStringLiteral("broadcast"))) {
        c.douhou = true;
        c.appendNo = false;
    }
    if (parser.isSet(QStringLiteral("timeout"))) {
        const FieldCheck t =
            CheckNumberField(value("timeout"), CommSettings::kMinDelay, CommSettings::kMaxDelay);
        if (t.result != FieldCheck::Ok)
            return bad(QStringLiteral("--timeout takes milliseconds from 30 to 5000"));
        c.delay = t.value;
    }
    // Called once, after every option has been applied.
    c.FollowPortName();
    return c;
}

} // namespace vdk
