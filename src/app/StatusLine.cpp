/*
 * Builds the status bar texts as one list, indexed by the field constants: line, address,
 * inverter, link state, table view, and the changed and unwritten counts. Each text comes from the
 * run's language file by section and key, with an English default when the key is missing. List
 * entries are read under keys built from a prefix and index+1. For example, parity index 1 reads
 * ParityItems2, with the default "Even".
 */
#include "app/StatusLine.h"

#include "comm/CommSettings.h"
#include "data/UPara.h"
#include "settings/AppPaths.h"
#include "settings/LanguageTexts.h"

namespace vdk {

QStringList StatusLine::Fields(const CommSettings& comms, const InverterIdentity& id,
                               CommIndicator::Image link, ParameterTable::Mode view,
                               const UPara& values, const LanguageTexts& texts) {
    // item takes its default by position, so its index must lie within the defaults it is given.
    const auto text = [&texts](const char* section, const QString& key, const char* def) {
        return texts.LangText(QLatin1String(section), key, QString::fromUtf8(def));
    };
    const auto item = [&](const char* section, const char* prefix, int index,
                          std::initializer_list<const char*> defaults) {
        return text(section, QLatin1String(prefix) + QString::number(index + 1),
                    defaults.begin()[index]);
    };
    // Starts with FieldCount empty strings, so each field can be assigned by its constant in any
    // order.
    QStringList fields(FieldCount);
    const QString port = comms.port.portName.isEmpty()
                             ? text("Main", QStringLiteral("Status1"), "No port")
                             : comms.port.portName;
    // The baud rate shown is the number BaudRateOf derives from the stored index.
    fields[Line] = port + QStringLiteral("  ") + QString::number(BaudRateOf(comms.port.baudIndex)) +
                   QStringLiteral(" bps  ") +
                   item("RS232C", "ParityItems", comms.port.parityIndex, {"Non", "Even", "Odd"});
    // In broadcast mode (douhou) no inverter number is shown.
    const QString number = comms.douhou
                               ? text("RS232C", QStringLiteral("Check12"), "Broadcast")
                               : text("RS232C", QStringLiteral("Label1"), "Inverter number") +
                                     QLatin1Char(' ') + QString::number(comms.id);
    fields[Address] =
        item("RS232C", "ProtocolItems", int(comms.protocol), {"KESTRAN Inverter", "MODBUS-RTU"}) +
        QStringLiteral(", ") + number;
    fields[Inverter] = id.Named();
    // The link image is shifted by one before the key is built. Image value 0 reads Status2, with
    // the default "No link"; Status1 is the "No port" text used above.
    fields[Link] = item("Main", "Status", 1 + int(link), {"No port", "No link", "Linked", "Busy"});
    switch (view) {
    case ParameterTable::Mode::All:
        fields[View] = text("Main", QStringLiteral("Menu2d"), "All Parameters");
        break;
    case ParameterTable::Mode::Changed:
        fields[View] = text("Main", QStringLiteral("Menu29"), "'Changed' Only");
        break;
    case ParameterTable::Mode::Quick:
        fields[View] = text("Main", QStringLiteral("Menu2k"), "Quick");
        break;
    case ParameterTable::Mode::Blind:
        fields[View] = text("Main", QStringLiteral("Menu2c"), "Blind");
        break;
    }
    // The count of values marked as not read is added to the view field only when it is not zero.
    if (const int unread = values.CountMarked(UPara::CommErrIndex))
        fields[View] += QStringLiteral("  ") +
                        text("Main", QStringLiteral("Status7"), "Not read: %1").arg(unread);
    // The changed and not-written counts are shown even when they are 0.
    fields[Changed] = text("Main", QStringLiteral("Status5"), "Changed: %1")
                          .arg(values.CountMarked(UPara::ChangeIndex));
    fields[Unwritten] = text("Main", QStringLiteral("Status6"), "Not written: %1")
                            .arg(values.CountMarked(UPara::WriteIndex));
    return fields;
}

} // namespace vdk
