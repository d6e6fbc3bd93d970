/*
 * Holds the four start-up lists (language, type, CPU, capacity) and the index chosen in each.
 * Prepare fills them from the settings file and the catalogue, then either applies the remembered
 * indexes or reports that detection is due. Detect probes the usable ports and, when a line
 * answers, selects what the inverter identified. A new type refills the CPU list, and a new CPU
 * refills the capacity list, so a change higher up resets everything below it to the first entry.
 * Commit makes the selection the run's and stores the indexes, plus the line settings when
 * detection ran.
 */
#include "app/StartupSelection.h"

#include "base/UserDialogs.h"
#include "comm/SerialPort.h"
#include "data/Catalogue.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/LanguageTexts.h"

namespace vdk {

namespace {
const QString kDefault = QStringLiteral("Default");
const QString kComms = QStringLiteral("Comms");
// Default for integer reads. A key absent from the settings reads as 999, which every
// stored-selection test below treats as nothing remembered.
constexpr int kNone = 999;

// Keeps an index usable for its list: anything outside 0..size-1, negatives included, becomes 0.
// For example, 5 on a three-entry list gives 0. An empty list also gives 0, and the callers read
// through value(), which then yields an empty string.
int Bounded(int index, const QStringList& list) {
    return index >= 0 && index < list.size() ? index : 0;
}
} // namespace

StartupSelection::StartupSelection(AppPaths& paths, IniFile& settings)
    : paths_(paths), settings_(settings) {}

// Rereads the CPU versions of the selected type; an out-of-range type gives an empty name to the
// catalogue. Resets cpu and, through FillCapacities, the capacity list, since both depend on the
// type.
void StartupSelection::FillCpus() {
    cpus = Catalogue(paths_).CpuVersions(types.value(type));
    cpu = 0;
    FillCapacities();
}

// Capacities depend on both type and CPU, so they are reread whenever either changes, and the
// index restarts at the first entry.
void StartupSelection::FillCapacities() {
    capacities = Catalogue(paths_).Capacities(types.value(type), cpus.value(cpu));
    capacity = 0;
}

// Unlike the other selectors, a language change refills nothing, because no list depends on it.
void StartupSelection::SelectLanguage(int index) {
    language = Bounded(index, languages);
}

void StartupSelection::SelectType(int index) {
    // Changing the type drops the CPU and capacity choices: both lists are refilled and their
    // indexes reset to 0.
    type = Bounded(index, types);
    FillCpus();
}

void StartupSelection::SelectCpu(int index) {
    // Keeps the type but refills the capacities for the new CPU.
    cpu = Bounded(index, cpus);
    FillCapacities();
}

void StartupSelection::SelectCapacity(int index) {
    capacity = Bounded(index, capacities);
}

void StartupSelection::Open(bool forNew, Detector* detector, const QStringList& ports,
                            UserDialogs& dialogs, const QString& caption,
                            const QString& noPortText) {
    // Detection runs only when Prepare found nothing usable remembered and a detector was given.
    // With a null detector, the lists keep the first type, CPU and capacity that Prepare selected.
    if (Prepare(forNew) && detector)
        Detect(*detector, ports, dialogs, caption, noPortText);
}

bool StartupSelection::Prepare(bool forNew) {
    languages = settings_.ReadSection(QStringLiteral("Language"));
    types = Catalogue(paths_).TypeForms();
    const int langNo = settings_.ReadInteger(kDefault, QStringLiteral("LangNo"), kNone);
    const int invType = settings_.ReadInteger(kDefault, QStringLiteral("InvType"), kNone);
    const int invForm = settings_.ReadInteger(kDefault, QStringLiteral("InvForm"), kNone);
    const int invCpu = settings_.ReadInteger(kDefault, QStringLiteral("InvCpu"), kNone);
    const bool checkLang =
        settings_.ReadInteger(QStringLiteral("Options"), QStringLiteral("CheckLang"), kNone) == 1;
    const bool checkInv =
        settings_.ReadInteger(QStringLiteral("Options"), QStringLiteral("CheckInv"), kNone) == 1;

    // For New, the language is the running one. indexOf yields -1 when that name is not listed,
    // and Bounded turns it into 0. At start, LangNo counts only when CheckLang is 1 and a number
    // is stored; otherwise the locale decides.
    if (forNew)
        language = Bounded(int(languages.indexOf(paths_.Identity().Language)), languages);
    else
        language = checkLang && langNo != kNone ? Bounded(langNo, languages)
                                                : LocaleLanguage(languages, locale);

    // The remembered inverter is used only when all three indexes are stored, CheckInv is 1 and
    // detection is not forced. InvForm holds the capacity index, as Commit writes it. The order
    // type, CPU, capacity matters, since each call refills the list the next one indexes.
    if (!alwaysDetect && checkInv && invType != kNone && invForm != kNone && invCpu != kNone) {
        // Stored indexes beyond the lists fall back to the first entries.
        SelectType(invType);
        SelectCpu(invCpu);
        SelectCapacity(invForm);
        return false;
    }
    // detectionRan also tells Commit to store the line settings. Selecting the first type fills
    // the CPU and capacity lists even if detection then finds nothing.
    detectionRan = true;
    SelectType(0);
    return true;
}

void StartupSelection::Detect(Detector& detector, const QStringList& ports, UserDialogs& dialogs,
                              const QString& caption, const QString& noPortText) {
    // Kept for Commit, which stores the found port's position in this list.
    ports_ = ports;
    // A stored index of 256 or more, or none, gives no name from the list. A stored CommportName
    // wins over the indexed name.
    const int port = settings_.ReadInteger(kComms, QStringLiteral("Commport"), 256);
    const QString portName = settings_.ReadString(kComms, QStringLiteral("CommportName"),
                                                  port < 256 ? ports.value(port) : QString());
    // A remembered serial device server is no device of the system's list,
    // and is tried first like any remembered line.
    usablePorts = (NetworkAddress::Of(portName) ? QStringList{portName} : QStringList()) +
                  detector.UsablePorts(ports);
    // With no port to try, found stays empty. DetectionText then reports no usable serial port,
    // and Commit stores no line settings.
    if (usablePorts.isEmpty()) {
        dialogs.ShowMessage(Message{3, noPortText, caption, MsgIcon::Exclamation, MsgButtons::Ok});
        return;
    }
    const int baud = settings_.ReadInteger(kComms, QStringLiteral("Baudrate"), 3);
    const int parity = settings_.ReadInteger(kComms, QStringLiteral("Parity"), 1);
    const int protocol = settings_.ReadInteger(kComms, QStringLiteral("Prtocol"), 0);
    std::optional<LineFound> remembered;
    // The remembered line is handed to the detector only with a name and with baud, parity and
    // protocol indexes in 0..5, 0..2 and 0..1; otherwise the detector gets no hint.
    if (!portName.isEmpty() && baud >= 0 && baud <= 5 && parity >= 0 && parity <= 2 &&
        (protocol == 0 || protocol == 1))
        remembered = LineFound{portName, baud, parity, Protocol(protocol)};
    found = detector.Detect(usablePorts, remembered);
    skipped = detector.Skipped();
    // Nothing answered, so the first type chosen in Prepare stays.
    if (!found)
        return;
    // The identified indexes go through the same Select calls in type, CPU, capacity order, so
    // out-of-range values fall back to first entries. They are applied even when identified is
    // false.
    const Identity id = detector.Identify(*found, Catalogue(paths_));
    identified = id.identified;
    SelectType(id.typeIndex);
    SelectCpu(id.cpuIndex);
    SelectCapacity(id.capacityIndex);
}

QString StartupSelection::DetectionText() const {
    // The cases are tested in order: found and identified, found only, skipped by the user, no
    // usable port, and otherwise every usable port tried without an answer. Type and capacity are
    // joined with no separator.
    if (found && identified)
        return QStringLiteral("Found on ") + LineText(*found) + QStringLiteral("\nInverter: ") +
               types.value(type) + capacities.value(capacity) + QStringLiteral(", CPU Ver. ") +
               cpus.value(cpu);
    if (found)
        return QStringLiteral("Found on ") + LineText(*found) +
               QStringLiteral("\nThe inverter did not say what it is: choose it.");
    if (skipped)
        return QStringLiteral("Detection skipped: choose the inverter.");
    if (usablePorts.isEmpty())
        return QStringLiteral("No usable serial port.");
    return QStringLiteral("No inverter answered on ") + usablePorts.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

StartupSelection::NoPortTexts StartupSelection::NoPortTextsFor(bool forNew,
                                                               const LanguageTexts& texts) {
    const NoPortTexts defaults{QStringLiteral("Confirmation"),
                               QStringLiteral("Usable serial port is not found.")};
    // At program start no language is loaded, so the fixed defaults are returned. For New,
    // Message1 and Message3 of [General] are read, falling back to those defaults.
    if (!forNew)
        return defaults;
    const QString general = QStringLiteral("General");
    return {texts.LangText(general, QStringLiteral("Message1"), defaults.caption),
            texts.LangText(general, QStringLiteral("Message3"), defaults.text)};
}

bool StartupSelection::Commit() {
    const QString name = languages.value(language);
    // The paths change before any settings write, so the run takes the selection even when a write
    // fails. The && chain stops at the first failed write and leaves the later keys as they were.
    paths_.SelectLanguage(name);
    paths_.SelectInverter(types.value(type), cpus.value(cpu), capacities.value(capacity));
    bool ok = settings_.WriteInteger(kDefault, QStringLiteral("LangNo"), language) &&
              settings_.WriteInteger(kDefault, QStringLiteral("InvType"), type) &&
              settings_.WriteInteger(kDefault, QStringLiteral("InvForm"), capacity) &&
              settings_.WriteInteger(kDefault, QStringLiteral("InvCpu"), cpu);
    // Line settings are stored only after a detection run that had ports to try. When nothing
    // answered, the first usable port is stored with baud 3 and parity 1, the same defaults Detect
    // reads.
    if (detectionRan && !usablePorts.isEmpty()) {
        const LineFound line =
            found.value_or(LineFound{usablePorts.first(), 3, 1, Protocol::Inverter});
        ok = ok && settings_.WriteInteger(kComms, QStringLiteral("Prtocol"), int(line.protocol)) &&
             settings_.WriteInteger(kComms, QStringLiteral("Baudrate"), line.baudIndex) &&
             settings_.WriteInteger(kComms, QStringLiteral("Parity"), line.parityIndex) &&
             settings_.WriteString(kComms, QStringLiteral("CommportName"), line.portName);
        // A device server name is not in the system list, so only its name is written and the
        // stored Commport index stays as it was.
        const int index = int(ports_.indexOf(line.portName));
        if (index >= 0)
            ok = ok && settings_.WriteInteger(kComms, QStringLiteral("Commport"), index);
    }
    return ok;
}

} // namespace vdk
