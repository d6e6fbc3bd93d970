#pragma once

#include "monitor/MonitorRun.h"
#include "settings/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vdk {

class Messenger;
class MonitorCatalogue;

// The inverter a monitor file was recorded on.
struct MonitorFileInverter {
    QString typeForm, capacity, cpuVer;
};

// A monitor file (.mon): the inverter, the set-up, the trigger and the
// unscaled values of every sample, one line each.
QByteArray MonitorFileBytes(const MonitorRecord& record, const MonitorFileInverter& inverter);

struct MonitorFile {
    MonitorFileInverter inverter;
    MonitorRecord record;
    bool earlier = false; // the five-channel form: no CPU version, no trigger
};
// Reads a monitor file of either form, all of it before anything is taken:
// nothing when a line is damaged, `badLine` then names the first one (from
// 1). Item indexes beyond `itemCount` become 0; rows after sample 1250 are
// not taken.
std::optional<MonitorFile> ParseMonitorFile(const QByteArray& bytes, int itemCount, int* badLine);

// A monitor file holds at most 1250 samples of ten values: far below this.
constexpr qint64 kMaxMonitorFileBytes = 1024 * 1024;

// A monitor file from disk, read through the size-checked reader: the file,
// or why not: it could not be read (`readError`, with the system's `reason`
// when it would not open), or it is damaged at `badLine`.
struct MonitorFileLoad {
    std::optional<MonitorFile> mon;
    FileReadError readError = FileReadError::None;
    QString reason;
    int badLine = 0;
};
MonitorFileLoad LoadMonitorFile(const QString& path, int itemCount);

// The labels of a record's CSV table, in the run's language.
struct MonitorTableTexts {
    QString title, multiplier, offset; // the first column of the header lines
    QString time;                      // the time column
    QString errors;                    // before the error count
};
// The labels in the run's language: [PrintMon] Label3 to Label5, messages
// 56 and 85.
MonitorTableTexts MonitorTableTextsOf(const Messenger& messenger);
// The item heading (name and unit) of each slot that has values, else an
// empty text.
QStringList RecordItemHeadings(const MonitorRecord& record, const MonitorCatalogue& catalogue);

// The CSV table of a finished record: the header lines (inverter, start,
// item headings with "-" for a free slot, multipliers, offsets, channels,
// error count), then a row per sample of the unscaled values on the record's
// time line; ";" and decimal commas in a decimal-comma language.
QByteArray MonitorCsvTable(const MonitorRecord& record, const QString& inverter,
                           const QStringList& itemHeadings, const MonitorTableTexts& texts,
                           bool decimalComma);

// A record as the data file its name asks for: a monitor file (.mon) or
// its CSV table (.csv); nothing for any other extension.
std::optional<QByteArray> MonitorDataBytes(const QString& path, const MonitorRecord& record,
                                           const MonitorFileInverter& inverter,
                                           const QStringList& itemHeadings,
                                           const MonitorTableTexts& texts, bool decimalComma);

// The save dialog of a record: every form, or after a continuous run only
// pictures. Its filter entries in order, from the language's list with PNG
// and SVG added; the entry preset by the last name chosen; and the chosen
// name completed with the chosen entry's extension when it has none of the
// dialog's.
QStringList MonitorSaveExtensions(bool picturesOnly);
int MonitorSaveFilter(const QString& lastName, bool picturesOnly);
QString MonitorSaveName(const QString& chosen, int filterIndex, bool picturesOnly);

} // namespace vdk
