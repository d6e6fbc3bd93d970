/*
 * Writes monitor records as the stored ".mon" form or a CSV table, and reads both ".mon" forms
 * back. ParseMonitorFile splits the bytes into lines and picks ParseCurrent when the first line is
 * "###", else ParseEarlier for the five-channel form; each checks its set-up lines through
 * IntegerField, NumberField and ReadSlotFields, then ReadRows takes the sample rows, and
 * ParseCurrent rebuilds the trigger's time line with ReadTimeLine. A failure returns nothing and
 * leaves the 1-based file line in *badLine. MonitorFileBytes writes what ParseCurrent reads, and
 * the save helpers tie extensions to 1-based filter indexes.
 */
#include "monitor/MonitorFile.h"

#include "data/FieldSplitter.h"
#include "monitor/MonitorCatalogue.h"
#include "monitor/MonitorChannel.h"
#include "settings/LanguageTexts.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"

#include <algorithm>
#include <cmath>

namespace vdk {

namespace {

// Rows are written with CRLF; ParseMonitorFile takes LF-only lines as well.
const QString kEol = QStringLiteral("\r\n");
// Samples are taken while no more than 1250 are held, so a record keeps at most 1251, indexes 0 to
// 1250.
constexpr int kLastSample = 1250;
constexpr int kCurrentDataLine = 16; // Data1 of the current form
// An exclusive bound on row indexes: the current form checks at most 1482 rows, indexes 19 to
// 1500.
constexpr int kLastCurrentLine = 1501;
constexpr int kEarlierSlots = 5;
// Earlier rows run from index 6 up to 500: at most 495 rows.
constexpr int kLastEarlierLine = 501;
// After the rows and an empty line, where the stored form's readers no
// longer look: the trigger's place and the start time.
const QString kTriggerLine = QStringLiteral("Trigger");
const QString kStartLine = QStringLiteral("Start");

// A head field followed by the ten cells, joined by `s`.
QString Joined(const QString& head, const std::array<QString, kMonitorSlots>& cells, QChar s) {
    QStringList fields{head};
    for (const QString& cell : cells)
        fields.append(cell);
    return fields.join(s);
}

template <typename T, typename F>
std::array<QString, kMonitorSlots> Cells(const std::array<T, kMonitorSlots>& values, F text) {
    std::array<QString, kMonitorSlots> cells;
    for (int i = 0; i < kMonitorSlots; ++i)
        cells[i] = text(values[i]);
    return cells;
}

// A whole number from a file's field; an empty field takes `empty`.
std::optional<int> IntegerField(const QString& field, int empty) {
    const QString text = field.trimmed();
    if (text.isEmpty())
        return empty;
    bool ok = false;
    const double x = text.toDouble(&ok);
    // Fractions are cut toward zero: "12.7" gives 12, "-3.5" gives -3; text, infinities and
    // magnitudes past 1e9 fail.
    if (!ok || !std::isfinite(x) || std::abs(x) > 1e9)
        return std::nullopt;
    return int(std::trunc(x));
}

std::optional<double> NumberField(const QString& field) {
    bool ok = false;
    const double x = field.trimmed().toDouble(&ok);
    // An empty or missing field fails too, as it does not parse.
    return ok && std::isfinite(x) ? std::optional(x) : std::nullopt;
}

// The time label's number ("0.5" or "0.5(s/div)").
std::optional<double> LeadingNumber(const QString& text) {
    QString number = text.trimmed();
    const qsizetype unit = number.indexOf(QLatin1Char('('));
    // "0.5(s/div)" is cut to "0.5".
    if (unit >= 0)
        number.truncate(unit);
    return NumberField(number);
}

// The data rows from line `first` (0-based) up to the first empty line, at
// most up to `last` lines: the time and `slots` values each.
bool ReadRows(const QStringList& lines, int first, int last, int slots, MonitorRecord& record,
              int* badLine) {
    // The bound is exclusive, and the first empty line ends the rows, which is where the lines
    // written after them begin.
    for (int i = first; i < std::min<int>(lines.size(), last); ++i) {
        if (lines[i].trimmed().isEmpty())
            break;
        const QStringList fields = SplitFields(lines[i]);
        std::optional<double> time = NumberField(fields.value(0));
        std::array<double, kMonitorSlots> values{};
        bool ok = time.has_value(); // a missing field is no number
        for (int slot = 0; ok && slot < slots; ++slot) {
            const std::optional<double> v = NumberField(fields.value(slot + 1));
            ok = v.has_value();
            values[slot] = v.value_or(0);
        }
        if (!ok) {
            *badLine = i + 1;
            return false;
        }
        // Rows past the sample limit are still parsed, so a damaged one fails the load, but they
        // are not stored.
        if (record.SampleCount() > kLastSample)
            continue; // checked, not taken
        // Times are rounded to whole milliseconds.
        record.elapsedMs.append(qint64(std::llround(*time)));
        for (int slot = 0; slot < kMonitorSlots; ++slot)
            record.values[slot].append(record.active[slot] ? values[slot] : 0.0);
    }
    return true;
}

// The fields of the four set-up lines (item, multiplier x 10, offset,
// selection) from line `first` (0-based); a missing line has none.
using SlotFields = std::array<QStringList, 4>;
SlotFields SlotFieldsOf(const QStringList& lines, int first) {
    SlotFields fields;
    for (int k = 0; k < 4; ++k)
        fields[k] = SplitFields(lines.value(first + k));
    return fields;
}

// The set-up of `slots` channels from the four set-up lines, the first of
// them line `firstLine` (from 1); false at a damaged one.
bool ReadSlotFields(const SlotFields& fields, int firstLine, int slots, int itemCount,
                    MonitorRecordSetup& setup, int* badLine) {
    for (int slot = 0; slot < slots; ++slot) {
        // Empty cells take the defaults: item 0, multiplier 10 (1.0), offset 0, not selected.
        const std::optional<int> item = IntegerField(fields[0].value(slot + 1), 0);
        const std::optional<int> multiplier = IntegerField(fields[1].value(slot + 1), 10);
        const std::optional<int> offset = IntegerField(fields[2].value(slot + 1), 0);
        const std::optional<int> selected = IntegerField(fields[3].value(slot + 1), 0);
        // The first failing field names its line, item to selection at 0 to 3 after firstLine; a
        // multiplier outside 1 to 100 fails as well.
        const int bad = !item                                                 ? 0
                        : !multiplier || *multiplier < 1 || *multiplier > 100 ? 1
                        : !offset                                             ? 2
                        : !selected                                           ? 3
                                                                              : -1;
        if (bad >= 0) {
            *badLine = firstLine + bad;
            return false;
        }
        // An item outside the catalogue falls back to item 0 and the offset is clamped to 0 to
        // 500; neither fails the load.
        setup.item[slot] = *item >= 0 && *item < itemCount ? *item : 0;
        setup.multiplier[slot] = *multiplier;
        setup.offset[slot] = std::clamp(*offset, 0, 500);
        setup.selected[slot] = *selected != 0;
    }
    return true;
}

// The record's one time line. A triggered record's rows count the held part
// from its own start and the rest from the trigger; the lines after the rows
// say where the trigger is and when the record started. A file without them
// shows the trigger where the time starts again, one sample after the last
// one held.
void ReadTimeLine(const QStringList& lines, MonitorRecord& record) {
    // The first empty line after Data4 ends the rows; the Trigger and Start lines are looked for
    // only after it, and not at all when there is none.
    const qsizetype end = lines.indexOf(QString(), kCurrentDataLine + 3);
    std::optional<qint64> heldOrigin;
    for (qsizetype i = end + 1; end > 0 && i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(','));
        if (f.value(0) == kTriggerLine && f.size() == 4) {
            bool ok[3] = {};
            const int held = f[1].toInt(&ok[0]);
            const int triggered = f[2].toInt(&ok[1]);
            const qint64 origin = f[3].toLongLong(&ok[2]);
            // A Trigger line is taken only with three whole numbers and a held count inside the
            // record; otherwise it is ignored.
            if (ok[0] && ok[1] && ok[2] && held >= 0 && held < record.SampleCount()) {
                record.preTrigger = held;
                record.triggered = triggered != 0;
                heldOrigin = origin;
            }
        } else if (f.value(0) == kStartLine && f.size() == 2) {
            record.start = QDateTime::fromString(f[1], Qt::ISODateWithMs);
        }
    }
    // With no usable Trigger line but a trigger in use, the held part ends where the time first
    // drops and the trigger comes one sample interval after the last held time: times 0, 100, 200,
    // then 0, 100 with a 100 ms interval give preTrigger 3 and origin 300.
    if (!heldOrigin && record.setup.trigger.use) {
        record.triggered = true;
        for (int x = 1; x < record.SampleCount() && record.preTrigger == 0; ++x)
            if (record.elapsedMs[x] < record.elapsedMs[x - 1])
                record.preTrigger = x;
        if (record.preTrigger > 0)
            heldOrigin = record.elapsedMs[record.preTrigger - 1] +
                         std::llround(SampleIntervalMs(record.setup.timeBaseSeconds));
    }
    // The held samples are moved before the trigger: with origin 300, held times 0, 100, 200
    // become -300, -200, -100.
    for (int x = 0; heldOrigin && x < record.preTrigger; ++x)
        record.elapsedMs[x] -= *heldOrigin;
}

std::optional<MonitorFile> ParseCurrent(const QStringList& lines, int itemCount, int* badLine) {
    MonitorFile file;
    file.inverter = {lines.value(1), lines.value(2), lines.value(3)};
    MonitorRecordSetup& setup = file.record.setup;
    // Lines 5 to 15 are numbers, each in the range its control takes: the
    // flags 0 or 1, the full scale, the trigger's source and slope indexes,
    // level and delay, and the error count.
    static const std::array<std::pair<int, int>, 16> kRanges{{{0, 0},
                                                              {0, 0},
                                                              {0, 0},
                                                              {0, 0},
                                                              {0, 0},
                                                              {0, 1},
                                                              {0, 1},
                                                              {0, 1},
                                                              {100, 500},
                                                              {0, 0},
                                                              {0, kMonitorSlots - 1},
                                                              {0, 2},
                                                              {0, 500},
                                                              {0, 100},
                                                              {0, 1},
                                                              {0, kLastSample + 1}}};
    // Indexed by the 1-based file line; entries 0 to 4 and 9 are never filled.
    std::array<int, 16> n{};
    for (int line = 5; line <= 15; ++line) {
        if (line == 9)
            continue;
        // An empty line reads 0, which fits only ranges that start at 0; the full scale line must
        // hold 100 to 500.
        const std::optional<int> x = IntegerField(lines.value(line - 1), 0);
        if (!x || *x < kRanges[line].first || *x > kRanges[line].second) {
            *badLine = line;
            return std::nullopt;
        }
        n[line] = *x;
    }
    const std::optional<double> timeBase = LeadingNumber(lines.value(8));
    if (!timeBase || *timeBase <= 0) {
        *badLine = 9;
        return std::nullopt;
    }
    setup.alarm = n[5] != 0;
    setup.trip = n[6] != 0;
    setup.stopAtTrip = n[7] != 0;
    setup.fullScale = n[8];
    setup.timeBaseSeconds = *timeBase;
    setup.trigger = {n[10], n[11], n[12], n[13], n[14] != 0};
    file.record.errors = n[15];
    const SlotFields fields = SlotFieldsOf(lines, kCurrentDataLine - 1);
    // Each Data line needs exactly eleven fields, its "DataN" name first.
    for (int k = 0; k < 4; ++k)
        if (fields[k].size() != kMonitorSlots + 1 ||
            fields[k][0] != QStringLiteral("Data%1").arg(k + 1)) {
            *badLine = kCurrentDataLine + k;
            return std::nullopt;
        }
    if (!ReadSlotFields(fields, kCurrentDataLine, kMonitorSlots, itemCount, setup, badLine))
        return std::nullopt;
    // Slots handed to the alarm and trip reads (CH10, then CH9) were not
    // recorded, whatever their ticks say.
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        file.record.active[slot] = setup.selected[slot] && slot < setup.UsableSlots();
    // Rows start at index 19, right after Data4.
    if (!ReadRows(lines, kCurrentDataLine + 3, kLastCurrentLine, kMonitorSlots, file.record,
                  badLine))
        return std::nullopt;
    ReadTimeLine(lines, file.record);
    return file;
}

// Five channels: lines 3 to 6 hold the set-up, the full scale in CH1's
// multiplier column and the time base in milliseconds in the fourth line's
// time column.
std::optional<MonitorFile> ParseEarlier(const QStringList& lines, int itemCount, int* badLine) {
    MonitorFile file;
    file.earlier = true;
    // The earlier form has two inverter lines and no cpuVer.
    file.inverter = {lines.value(0), lines.value(1), QString()};
    MonitorRecordSetup& setup = file.record.setup;
    SlotFields fields = SlotFieldsOf(lines, 2);
    // A line without CH1's column would move every column after it.
    QStringList& scale = fields[1];
    const std::optional<int> fullScale =
        scale.size() < 2 ? std::nullopt : IntegerField(scale.value(1), 100);
    if (!fullScale) {
        *badLine = 4;
        return std::nullopt;
    }
    const std::optional<double> timeBaseMs = NumberField(fields[3].value(0));
    if (!timeBaseMs || *timeBaseMs <= 0) {
        *badLine = 6;
        return std::nullopt;
    }
    // CH1's multiplier is 1.0; its column held the full scale.
    scale.replace(1, QStringLiteral("10"));
    // Without that replacement, a full scale such as 500 would fail the 1-to-100 multiplier check.
    if (!ReadSlotFields(fields, 3, kEarlierSlots, itemCount, setup, badLine))
        return std::nullopt;
    // Full scales out of range are clamped rather than refused: 50 becomes 100.
    setup.fullScale = std::clamp(*fullScale, 100, 500);
    setup.timeBaseSeconds = *timeBaseMs / 1000;
    // The five slots the form lacks get the item numbered as their slot where the catalogue has
    // it, and multiplier 1.0.
    for (int slot = kEarlierSlots; slot < kMonitorSlots; ++slot) {
        setup.item[slot] = slot < itemCount ? slot : 0;
        setup.multiplier[slot] = 10;
    }
    file.record.active = setup.selected;
    if (!ReadRows(lines, 6, kLastEarlierLine, kEarlierSlots, file.record, badLine))
        return std::nullopt;
    return file;
}

} // namespace

QByteArray MonitorFileBytes(const MonitorRecord& record, const MonitorFileInverter& inverter) {
    const MonitorRecordSetup& s = record.setup;
    const QChar comma = QLatin1Char(',');
    const auto number = [](int n) { return QString::number(n); };
    // The order is the one ParseCurrent reads: flags and the trigger's use as 0 or 1, the time
    // base with six significant digits.
    QStringList lines{QStringLiteral("###"),
                      inverter.typeForm,
                      inverter.capacity,
                      inverter.cpuVer,
                      number(s.alarm),
                      number(s.trip),
                      number(s.stopAtTrip),
                      number(s.fullScale),
                      QString::number(s.timeBaseSeconds, 'g', 6),
                      number(s.trigger.source),
                      number(s.trigger.slope),
                      number(s.trigger.level),
                      number(s.trigger.delay),
                      number(s.trigger.use),
                      number(record.errors),
                      Joined(QStringLiteral("Data1"), Cells(s.item, number), comma),
                      Joined(QStringLiteral("Data2"), Cells(s.multiplier, number), comma),
                      Joined(QStringLiteral("Data3"), Cells(s.offset, number), comma),
                      Joined(QStringLiteral("Data4"), Cells(s.selected, number), comma)};
    // The held part of a triggered record counts from its first sample, as
    // the stored form has it; the lines after the rows keep the time line.
    const qint64 heldOrigin = record.preTrigger > 0 ? record.elapsedMs.value(0) : 0;
    for (int x = 0; x < record.SampleCount(); ++x) {
        std::array<QString, kMonitorSlots> cells;
        for (int slot = 0; slot < kMonitorSlots; ++slot)
            cells[slot] =
                QString::number(record.active[slot] ? record.values[slot][x] : 0.0, 'f', 6);
        // Held times are shifted back to count from the first sample: -300, -200, -100 are written
        // as 0, 100, 200, with 300 in the Trigger line.
        const qint64 time = record.elapsedMs[x] - (x < record.preTrigger ? heldOrigin : 0);
        lines.append(Joined(QString::number(time), cells, comma));
    }
    // The empty line ends the rows for ReadRows and marks where ReadTimeLine starts looking.
    if (s.trigger.use || record.start.isValid())
        lines.append(QString());
    if (s.trigger.use)
        lines.append(QStringList{kTriggerLine, number(record.preTrigger), number(record.triggered),
                                 QString::number(-heldOrigin)}
                         .join(comma));
    if (record.start.isValid())
        lines.append(kStartLine + comma + record.start.toString(Qt::ISODateWithMs));
    return (lines.join(kEol) + kEol).toUtf8();
}

MonitorFileLoad LoadMonitorFile(const QString& path, int itemCount) {
    MonitorFileLoad load;
    QByteArray bytes;
    load.readError = ReadFileBytes(path, bytes, kMaxMonitorFileBytes, &load.reason);
    // Parsing runs only after a read with no error; otherwise mon stays empty and readError tells
    // why.
    if (load.readError == FileReadError::None)
        load.mon = ParseMonitorFile(bytes, itemCount, &load.badLine);
    return load;
}

std::optional<MonitorFile> ParseMonitorFile(const QByteArray& bytes, int itemCount, int* badLine) {
    // Lines are split on LF and a trailing CR is dropped, so CRLF and LF files read alike.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    *badLine = 0;
    // "###" in the first line marks the current form; anything else is taken as the earlier one.
    std::optional<MonitorFile> file = lines.value(0) == QLatin1String("###")
                                          ? ParseCurrent(lines, itemCount, badLine)
                                          : ParseEarlier(lines, itemCount, badLine);
    if (file)
        file->record.kind = MonitorRecord::Kind::File;
    return file;
}

QByteArray MonitorCsvTable(const MonitorRecord& record, const QString& inverter,
                           const QStringList& itemHeadings, const MonitorTableTexts& texts,
                           bool decimalComma) {
    const MonitorRecordSetup& s = record.setup;
    // With a decimal comma the separator is ";" and numbers use a comma, as in the continuous CSV.
    const QChar separator = QLatin1Char(decimalComma ? ';' : ',');
    const auto general = [&](double x) {
        // Multipliers keep up to seven significant digits.
        QString text = QString::number(x, 'g', 7);
        return decimalComma ? text.replace(QLatin1Char('.'), QLatin1Char(',')) : text;
    };
    std::array<QString, kMonitorSlots> names, multipliers, channels;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        const QString name = itemHeadings.value(slot);
        names[slot] = name.isEmpty() ? QStringLiteral("-") : name;
        multipliers[slot] = general(s.Multiplier(slot));
        channels[slot] = QStringLiteral("(CH%1)").arg(slot + 1);
    }
    // Seven header lines: inverter, start time, item names, multipliers, offsets, the time label
    // over the channel names, and the error count.
    QStringList lines{
        inverter,
        StartText(record.start),
        Joined(texts.title, names, separator),
        Joined(texts.multiplier, multipliers, separator),
        Joined(texts.offset, Cells(s.offset, [](int o) { return QString::number(o); }), separator),
        Joined(texts.time, channels, separator),
        texts.errors + QString::number(record.errors)};
    for (int x = 0; x < record.SampleCount(); ++x) {
        QStringList cells;
        for (int slot = 0; slot < kMonitorSlots; ++slot)
            cells.append(
                ContinuousCell(record.active[slot] ? record.values[slot][x] : 0.0, separator));
        // The rows match the continuous CSV's: elapsed milliseconds, then ten cells.
        lines.append(ContinuousRow(record.elapsedMs[x], cells, separator));
    }
    return (lines.join(kEol) + kEol).toUtf8();
}

MonitorTableTexts MonitorTableTextsOf(const Messenger& messenger) {
    const auto text = [&](const char* key, const char* def) {
        return messenger.Texts().LangText(QStringLiteral("PrintMon"), QLatin1String(key),
                                          QLatin1String(def));
    };
    // The first three labels fall back to English texts when the PrintMon section lacks them.
    return {text("Label3", "Monitoring"), text("Label4", "Multi."), text("Label5", "Offset"),
            messenger.Text(kMsgTimeLabel), messenger.Text(kMsgErrorCount)};
}

QStringList RecordItemHeadings(const MonitorRecord& record, const MonitorCatalogue& catalogue) {
    QStringList headings;
    for (int slot = 0; slot < kMonitorSlots; ++slot) {
        const int item = record.setup.item[slot];
        // An inactive slot or an item the catalogue lacks gives an empty heading, which the CSV
        // writes as "-".
        headings.append(record.active[slot] && item < catalogue.items.size()
                            ? catalogue.items[item].Heading()
                            : QString());
    }
    return headings;
}

std::optional<QByteArray> MonitorDataBytes(const QString& path, const MonitorRecord& record,
                                           const MonitorFileInverter& inverter,
                                           const QStringList& itemHeadings,
                                           const MonitorTableTexts& texts, bool decimalComma) {
    // The suffix after the last dot decides, in any letter case; a name without a dot is compared
    // whole.
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("mon"))
        return MonitorFileBytes(record, inverter);
    if (suffix == QLatin1String("csv"))
        return MonitorCsvTable(record, inverter.typeForm + inverter.capacity, itemHeadings, texts,
                               decimalComma);
    // Any other suffix gives nothing: no data bytes are made for it.
    return std::nullopt;
}

QStringList MonitorSaveExtensions(bool picturesOnly) {
    static const QStringList pictures{QStringLiteral("bmp"), QStringLiteral("jpg"),
                                      QStringLiteral("wmf"), QStringLiteral("png"),
                                      QStringLiteral("svg")};
    // Data formats come first, so with them mon is filter 1 and csv filter 2.
    return picturesOnly ? pictures
                        : QStringList{QStringLiteral("mon"), QStringLiteral("csv")} + pictures;
}

int MonitorSaveFilter(const QString& lastName, bool picturesOnly) {
    const qsizetype dot = lastName.lastIndexOf(QLatin1Char('.'));
    const qsizetype entry =
        dot < 0 ? -1 : MonitorSaveExtensions(picturesOnly).indexOf(lastName.mid(dot + 1).toLower());
    // A 1-based filter index: "run.CSV" with the full list gives 2; no dot or an unknown extension
    // gives 1.
    return entry < 0 ? 1 : int(entry) + 1;
}

QString MonitorSaveName(const QString& chosen, int filterIndex, bool picturesOnly) {
    const QStringList extensions = MonitorSaveExtensions(picturesOnly);
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A known extension is kept as chosen; otherwise the filter's extension is added, the first
    // one for an index out of range: "run" with filter 2 becomes "run.csv", and "run.txt" with
    // filter 1 becomes "run.txt.mon".
    if (dot >= 0 && extensions.contains(chosen.mid(dot + 1).toLower()))
        return chosen;
    return chosen + QLatin1Char('.') + extensions.value(filterIndex - 1, extensions.first());
}

} // namespace vdk
