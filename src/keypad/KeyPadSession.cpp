/*
 * Drives an emulated operator panel over the communication link. RunLoop polls until Close or
 * ToggleFcMode clears the polling flag: each cycle reads the panel block, renders its display text
 * and lamps for the current phase, pumps UI events and then sends the keys clicked meanwhile on a
 * base word that KeyWord derives from the cycle's elapsed time. Up and Down are held keys:
 * pressing turns the key mode on, the key word repeats every cycle until release, and then a
 * release word and key mode off follow. FC mode stops polling so the user can type a frequency of
 * up to four digits; FcEnter checks it against live limits, writes it and blinks to confirm. Every
 * visible change is reported through the observer's changed callback.
 */
#include "keypad/KeyPadSession.h"

#include "base/Clock.h"
#include "base/EventPump.h"
#include "comm/CommLink.h"
#include "data/ParaDat.h"
#include "data/ParameterValue.h"
#include "data/UPara.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <algorithm>
#include <utility>

namespace vdk {

namespace {
const QString kKeyWord = QStringLiteral("FA11");
const QString kKeyMode = QStringLiteral("FA10");
const QString kBlank = QStringLiteral("    ");
const QString kFc = QStringLiteral("fc  ");
const QString kComError = QStringLiteral("coMe");
// The decimal point is merged into a digit character, so it never takes one of the four places.
constexpr int kMaxDigits = 4;
// Each blink is two frames, entry then "fc  ", so a confirmation shows six frames.
constexpr int kBlinks = 3;

// `values` with the parameters that the limits of `row` link to as the
// inverter holds them; false, with `unreadable` named, when a read failed.
bool ReadLinkedLimits(CommLink& link, int row, UPara& values, QString& unreadable) {
    const ParaDat& table = *link.Table();
    for (const auto& [index, text] : {std::pair{HIndex, High}, std::pair{LIndex, Low}}) {
        // "0" in the index column means this side has no linked limit.
        if (table.At(row, index) == QLatin1String("0"))
            continue;
        const int linked = table.FindRow(table.At(row, text));
        if (linked < 0 || linked >= values.Count())
            continue; // no limit
        const TransactResult read = link.Transact(linked, QString(), u"R");
        if (!read.ok()) {
            unreadable = table.At(linked, ComNo);
            return false;
        }
        // The live value goes into the copy the caller passed, so the range check uses what the
        // inverter holds now.
        values.At(linked, UPara::Value) = RawText(double(link.RawOf(linked, read.value, values)));
    }
    return true;
}

} // namespace

FrequencyCommand PrepareFrequency(CommLink& link, const UPara& values, const QString& freqCommNo,
                                  const QString& text, bool decimalComma) {
    FrequencyCommand command;
    const ParaDat* table = link.Table();
    // A missing table or a "-" number both give row -1 and the empty-entry message.
    command.row = !table || freqCommNo == QLatin1String("-") ? -1 : table->FindRow(freqCommNo);
    if (command.row < 0) {
        command.message = kMsgEmptyEntry;
        return command;
    }
    const Entry entry = ConvertEntry(*table, values, command.row, text, decimalComma);
    // Hex entries are refused as data errors, as are any entries ConvertEntry did not accept.
    if (entry.status != Entry::Ok || entry.hex) {
        command.message = kMsgDataError;
        return command;
    }
    // A copy, so live limit values never overwrite the caller's values.
    UPara inverter = values;
    if (!ReadLinkedLimits(link, command.row, inverter, command.unreadable)) {
        command.message = kMsgNoLink;
        return command;
    }
    const RangeCheck range = CheckRange(*table, inverter, command.row, entry.raw);
    // An out-of-range or unreadable limit sets a message and the limit, leaving raw empty; only
    // without a message does raw carry the value to write.
    if (range.clamped || range.unreadable) {
        command.message = kMsgClamped;
        command.limit = range.value;
    } else {
        command.raw = RawText(range.value);
    }
    return command;
}

const char* KeyPadSession::KeyName(Key key) {
    // Indexed by Key, so the order must match the enum's values.
    static const char* const kNames[KeyCount] = {"RUN", "STOP", "UP", "DOWN", "MON", "ENT"};
    return kNames[key];
}

// Case-insensitive, e.g. "mon" gives Mon; unknown names give nullopt.
std::optional<KeyPadSession::Key> KeyPadSession::KeyNamed(const QString& name) {
    for (int k = 0; k < KeyCount; ++k)
        if (name.compare(QLatin1String(KeyName(Key(k))), Qt::CaseInsensitive) == 0)
            return Key(k);
    return std::nullopt;
}

KeyPadSession::KeyPadSession(CommLink& link, Clock& clock, EventPump& pump, Messenger& messenger,
                             UPara& values, Config config)
    : link_(link), clock_(clock), pump_(pump), messenger_(messenger), values_(values),
      config_(std::move(config)) {}

void KeyPadSession::Changed() {
    if (observer_.changed)
        observer_.changed();
}

// Blocks until polling ends; returns false without looping when a loop or FC mode is active or the
// link check fails, the last case also closing through the observer.
bool KeyPadSession::RunLoop() {
    // One loop at a time, and none under FC mode.
    if (looping_ || polling_ || fcMode_)
        return false;
    if (!link_.CommunicationCheck()) {
        messenger_.Show(kMsgNoLink, MsgIcon::Exclamation);
        if (observer_.close)
            observer_.close();
        return false;
    }
    looping_ = polling_ = keysVisible_ = true;
    if (observer_.phaseTimer)
        observer_.phaseTimer(true);
    Changed();
    BeginCycles();
    while (polling_)
        Cycle();
    // A key still down, or the key mode still on, would leave the inverter
    // in the middle of a key press.
    ReleaseHeldKeys();
    lamps_ = 0;
    // After ToggleFcMode ended the loop, fcMode_ is already set, so "fc  " stays shown.
    display_ = fcMode_ ? kFc : kBlank;
    if (observer_.phaseTimer)
        observer_.phaseTimer(false);
    keysVisible_ = false;
    looping_ = false;
    Changed();
    link_.CommunicationCheck();
    return true;
}

void KeyPadSession::BeginCycles() {
    cycleStart_ = clock_.Milliseconds();
}

void KeyPadSession::Cycle() {
    const qint64 now = clock_.Milliseconds();
    // E.g. a start at 1000 ms and now 1050 ms give a 50 ms cycle for KeyWord.
    lastCycleMs_ = now - cycleStart_;
    const int base = KeyWord(double(lastCycleMs_), 1);
    cycleStart_ = now;
    block_ = link_.ReadPanel();
    ShowPanel();
    // Press, Release, Close and the FC commands run from inside this call.
    pump_.ProcessEvents();
    // Keys clicked meanwhile go out on this cycle's base, even when the
    // click also ended the polling (a STOP before closing must be sent).
    for (int k = 0; k < KeyCount; ++k)
        SendKey(Key(k), base);
}

void KeyPadSession::SendKey(Key key, int base) {
    // With base 1 the word is the key's own code.
    int word = base - 1 + kCodes[key];
    if (key == Up || key == Down) {
        // A cycle of 4 to 7 ms would make a held key's word its release word.
        if (word == kUpRelease || word == kDownRelease)
            word += 256;
        // Still pressed: the word is sent each cycle. Released but still held: the release word
        // goes once, then key mode off.
        if (pending_[key]) {
            if (!Write(kKeyWord, word))
                KeyFailed(key);
        } else if (held_[key]) {
            held_[key] = false;
            const bool sent = Write(kKeyWord, key == Up ? kUpRelease : kDownRelease);
            // Key mode off is written first and even when the release word failed.
            if (!(Write(kKeyMode, 0) && sent))
                KeyFailed(key);
        }
        return;
    }
    if (!pending_[key])
        return;
    // Cleared before sending, so a failed key is reported once, not retried.
    pending_[key] = false;
    if (link_.SendKeyWord(word))
        return;
    keyModeOn_ = true; // the key mode may still be on: the loop's end writes it off again
    KeyFailed(key);
}

bool KeyPadSession::Write(const QString& number, int value) {
    // Only a successful key mode write updates keyModeOn_, so ReleaseHeldKeys still knows to
    // switch it off after a failure.
    const bool ok = link_.WriteRam(number, value);
    if (number == kKeyMode && ok)
        keyModeOn_ = value == 1;
    return ok;
}

// A key the inverter did not confirm is never passed over silently: the panel
// shows "coMe" until a read succeeds again, and the user is told which key.
void KeyPadSession::KeyFailed(Key key) {
    failedKeys_.append(key);
    // With no block, ShowPanel alternates "coMe" and blank by phase until the next read succeeds.
    block_.reset();
    if (!fcMode_) // the entry stays on the display
        ShowPanel();
    messenger_.ShowText(kMsgKeyNotSent,
                        messenger_.Text(kMsgKeyNotSent) + QLatin1Char(' ') +
                            QLatin1String(KeyName(key)),
                        MsgIcon::Exclamation);
}

void KeyPadSession::ReleaseHeldKeys() {
    for (Key key : {Up, Down}) {
        // Clearing pending first makes SendKey take the release branch for each held key.
        pending_[key] = false;
        if (held_[key])
            SendKey(key, 1);
    }
    // A key whose failure was told already is not told again.
    if (keyModeOn_ && !Write(kKeyMode, 0) &&
        (failedKeys_.isEmpty() || failedKeys_.back() != lastKey_))
        KeyFailed(lastKey_);
}

bool KeyPadSession::KeyUsable(Key key) const {
    // In FC mode only Run, Stop and Mon work unless the polling keys are visible.
    return keysVisible_ || (fcMode_ && (key == Run || key == Stop || key == Mon));
}

void KeyPadSession::Press(Key key) {
    if (!link_.MayWrite() || (fcMode_ && !KeyUsable(key)))
        return;
    lastKey_ = key;
    Write(kKeyWord, 0);
    pending_[key] = true;
    if (key == Up || key == Down) {
        held_[key] = true;
        Write(kKeyMode, 1);
    }
    // No loop runs in FC mode, so the key is sent at once with the last measured cycle time.
    if (fcMode_)
        SendKey(key, KeyWord(double(lastCycleMs_), 1));
}

void KeyPadSession::Release(Key key) {
    // Other keys are one-shot and need no release.
    if (key == Up || key == Down)
        pending_[key] = false;
}

void KeyPadSession::TogglePhase() {
    phase_ = phase_ == PanelPhase::A ? PanelPhase::B : PanelPhase::A;
    // Redraws only while polling, so an FC entry on the display is not overwritten.
    if (polling_)
        ShowPanel();
}

void KeyPadSession::ShowPanel() {
    if (!block_) {
        display_ = phase_ == PanelPhase::A ? kComError : kBlank;
        lamps_ = 0;
    } else {
        const PanelFrame frame = FrameOf(*block_, phase_);
        display_ = frame.text;
        lamps_ = frame.lamps;
    }
    Changed();
}

void KeyPadSession::Close() {
    // The loop ends after the current cycle, which still sends keys clicked before closing.
    polling_ = false;
    fcMode_ = false;
    entry_.clear();
    pointSet_ = false;
    display_ = kBlank;
    lamps_ = 0;
    Changed();
}

void KeyPadSession::ToggleFcMode() {
    if (fcMode_) {
        FcEscape();
        return;
    }
    // Ending polling makes RunLoop return, leaving restart to LeaveFcMode's observer call.
    polling_ = false;
    fcMode_ = true;
    entry_.clear();
    pointSet_ = false;
    lamps_ = 0;
    ShowEntry();
}

void KeyPadSession::LeaveFcMode() {
    fcMode_ = false;
    entry_.clear();
    pointSet_ = false;
    display_ = kBlank;
    Changed();
    if (observer_.startLoopLater)
        observer_.startLoopLater();
}

void KeyPadSession::ShowEntry() {
    // E.g. an entry "12" shows as "12  ".
    display_ = entry_.isEmpty() ? kFc : entry_.leftJustified(kMaxDigits);
    Changed();
}

void KeyPadSession::FcDigit(QChar digit) {
    if (!fcMode_ || !digit.isDigit() || entry_.size() >= kMaxDigits)
        return;
    entry_.append(digit);
    ShowEntry();
}

void KeyPadSession::FcPoint() {
    if (!fcMode_ || pointSet_)
        return;
    if (entry_.isEmpty() || !entry_.back().isDigit()) {
        messenger_.Show(kMsgDataError, MsgIcon::Exclamation);
        return;
    }
    // E.g. "12" becomes "1" followed by a pointed "2".
    entry_.back() = WithPoint(entry_.back());
    pointSet_ = true;
    ShowEntry();
}

void KeyPadSession::FcBackspace() {
    if (!fcMode_ || entry_.isEmpty())
        return;
    // Backspace first removes only the point, then the digit on the next press.
    if (const QChar digit = WithoutPoint(entry_.back()); !digit.isNull()) {
        entry_.back() = digit;
        pointSet_ = false;
    } else {
        entry_.chop(1);
    }
    if (entry_.isEmpty())
        pointSet_ = false;
    ShowEntry();
}

void KeyPadSession::FcDelete() {
    if (!fcMode_)
        return;
    entry_.clear();
    pointSet_ = false;
    ShowEntry();
}

void KeyPadSession::FcEscape() {
    if (fcMode_)
        LeaveFcMode();
}

void KeyPadSession::FcEnter() {
    if (!fcMode_ || entry_.isEmpty() || !link_.MayWrite())
        return;
    QString text;
    // A pointed character expands to digit plus separator, e.g. "1", pointed "2", "5" give "12.5"
    // or "12,5".
    for (const QChar c : std::as_const(entry_)) {
        const QChar digit = WithoutPoint(c);
        text += digit.isNull() ? QString(c)
                               : QString(digit) + QLatin1Char(config_.decimalComma ? ',' : '.');
    }
    const FrequencyCommand command =
        PrepareFrequency(link_, values_, config_.freqCommNo, text, config_.decimalComma);
    if (command.message != 0) {
        messenger_.Show(command.message, MsgIcon::Exclamation);
        return;
    }
    // "W" when the EEPROM option is set, otherwise "P".
    if (!link_.Transact(command.row, command.raw, config_.eeprom() ? u"W" : u"P").ok()) {
        messenger_.Show(kMsgNoLink, MsgIcon::Exclamation); // the entry stays for another try
        return;
    }
    // The entry and "fc  " take turns three times to confirm the write.
    const QString shown = entry_.leftJustified(kMaxDigits);
    for (int i = 0; i < kBlinks; ++i) {
        for (const QString& state : {shown, kFc}) {
            display_ = state;
            Changed();
            // Each frame is held for ledMs while events keep pumping, so Escape can arrive.
            WaitPumping(clock_, pump_, clock_.Milliseconds() + config_.ledMs());
        }
    }
    if (fcMode_) // Escape may have ended it meanwhile
        LeaveFcMode();
}

} // namespace vdk
