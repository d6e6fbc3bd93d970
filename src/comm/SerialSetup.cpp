/*
 * Holds the serial setup dialog's state as texts and flags. Load fills each field's text from
 * stored settings and a system port list, and the window edits those texts through SetText, Select
 * and Step. Settings reads the texts back into a CommSettings, keeping the loaded value for any
 * field that fails its check. Check normalizes one field and sets a failure flag that stays set;
 * TryClose checks every field in use and clears that flag, so a failure seen while editing blocks
 * the next close once.
 */
#include "comm/SerialSetup.h"

#include "comm/SerialPort.h"
#include "settings/MessageIds.h"

#include <QFileInfo>
#include <algorithm>

namespace vdk {

namespace {} // namespace

// The position in this list is the stored baud index, so index 3 is the 9,600 entry. Index
// compares texts exactly, so the leading spaces are part of each item.
const QStringList& SerialSetup::BaudItems() {
    static const QStringList items{QStringLiteral("   1,200"), QStringLiteral("   2,400"),
                                   QStringLiteral("   4,800"), QStringLiteral("   9,600"),
                                   QStringLiteral(" 19,200"),  QStringLiteral(" 38,400")};
    return items;
}

SerialSetup::SerialSetup(QStringList parityItems) : parityItems_(std::move(parityItems)) {}

SerialSetup::Range SerialSetup::RangeOf(Field field) {
    // The inverter number wraps within 0..kMaxId, and the delay clamps between kMinDelay and
    // kMaxDelay.
    return field == IdField ? Range{0, CommSettings::kMaxId, true}
                            : Range{CommSettings::kMinDelay, CommSettings::kMaxDelay, false};
}

void SerialSetup::Load(const CommSettings& settings, const QStringList& systemPorts) {
    loaded_ = settings;
    systemPorts_ = systemPorts;
    ports_ = systemPorts;
    const QString& remembered = settings.port.portName;
    // Appended so that a device the system no longer lists stays selectable and passes Check as a
    // list item.
    if (!remembered.isEmpty() && !ports_.contains(remembered))
        ports_.append(remembered);
    protocol_ = settings.protocol;
    douhou_ = settings.douhou;
    // A file with both flags on loads with Broadcast on and the number off, so the two stay
    // exclusive.
    appendNo_ = settings.appendNo && !douhou_;
    texts_[IdField] = QString::number(settings.id);
    texts_[DelayField] = QString::number(settings.delay);
    // An index beyond the system's list falls back to its first device.
    texts_[PortField] = remembered.isEmpty()
                            ? systemPorts.value(settings.port.portIndex, systemPorts.value(0))
                            : remembered;
    texts_[BaudField] = BaudItems().value(settings.port.baudIndex);
    texts_[ParityField] = parityItems_.value(settings.port.parityIndex);
    failed_ = false;
}

int SerialSetup::NumberOr(Field field, int fallback) const {
    const Range r = RangeOf(field);
    const FieldCheck c = CheckNumberField(texts_[field], r.low, r.high);
    // Only text that is not a number falls back; any other outcome of CheckNumberField gives its
    // value.
    return c.result == FieldCheck::NotANumber ? fallback : c.value;
}

int SerialSetup::IndexOr(Field field, int fallback) const {
    return CheckListField(texts_[field], Items(field)).value_or(fallback);
}

CommSettings SerialSetup::Settings() const {
    CommSettings c = loaded_; // stop bits and byte size are changed in the file only
    c.protocol = protocol_;
    c.appendNo = appendNo_;
    c.douhou = douhou_;
    c.id = NumberOr(IdField, loaded_.id);
    c.delay = NumberOr(DelayField, loaded_.delay);
    c.port.baudIndex = IndexOr(BaudField, loaded_.port.baudIndex);
    c.port.parityIndex = IndexOr(ParityField, loaded_.port.parityIndex);
    const QString port = texts_[PortField].trimmed();
    if (!port.isEmpty()) {
        // The index keeps its meaning as an entry of the system's list; a
        // device the list does not hold is found by its name alone.
        c.port.portName = port;
        // For example, with a system list of COM1 and COM3, typing COM3 stores index 1, while a
        // typed path or network address keeps the loaded index.
        const int listed = int(systemPorts_.indexOf(port));
        if (listed >= 0)
            c.port.portIndex = listed;
    }
    c.FollowPortName();
    return c;
}

void SerialSetup::SetAppendNo(bool on) {
    appendNo_ = on;
    if (on)
        douhou_ = false;
}

void SerialSetup::SetDouhou(bool on) {
    douhou_ = on;
    if (on)
        appendNo_ = false;
}

QStringList SerialSetup::Items(Field field) const {
    switch (field) {
    case PortField:
        return ports_;
    case BaudField:
        return BaudItems();
    case ParityField:
        return parityItems_;
    default:
        return {};
    }
}

// For a wrapping range 0..63 the span is 64. Stepping 63 by +1 gives 64, and (64 % 64 + 64) % 64
// is 0. Stepping 0 by -1 gives (-1 % 64 + 64) % 64, which is 63; the added span is needed because
// C++ keeps the sign of a negative remainder.
void SerialSetup::Step(Field field, int steps) {
    const Range r = RangeOf(field);
    const int value = NumberOr(field, r.low) + steps;
    const int span = r.high - r.low + 1;
    texts_[field] = QString::number(r.wraps ? r.low + ((value - r.low) % span + span) % span
                                            : std::clamp(value, r.low, r.high));
}

SerialSetup::Problem SerialSetup::Check(Field field) {
    int message = 0;
    if (field == IdField || field == DelayField) {
        const Range r = RangeOf(field);
        const FieldCheck c = CheckNumberField(texts_[field], r.low, r.high);
        if (c.result != FieldCheck::NotANumber)
            texts_[field] = QString::number(c.value);
        message = c.Message();
    } else if (const auto index = CheckListField(texts_[field], Items(field))) {
        texts_[field] = Items(field)[*index];
    } else {
        const QString typed = texts_[field].trimmed();
        // An existing device, or a serial device server on the network.
        if (field == PortField && !typed.isEmpty() &&
            (QFileInfo::exists(typed) || NetworkAddress::Of(typed)))
            texts_[field] = typed;
        else
            message = kMsgDataError;
    }
    // The flag stays set across fields until TryClose reads and clears it.
    if (message != 0)
        failed_ = true;
    return {message, field};
}

SerialSetup::Verdict SerialSetup::TryClose() {
    Verdict verdict;
    // Fields are visited in enum order, and the loop ends at the first problem.
    for (int f = 0; f < FieldCount && !verdict.problem; ++f)
        // A disabled number field is not in use; its text cannot hold the
        // dialog open where the user cannot reach it.
        if (f != IdField || appendNo_)
            verdict.problem = Check(Field(f));
    verdict.mayClose = !failed_;
    failed_ = false;
    return verdict;
}

} // namespace vdk
