#pragma once

#include "comm/CommSettings.h"
#include "comm/Detector.h"
#include "data/ParaDat.h"
#include "data/UPara.h"
#include "settings/AppPaths.h"
#include "transfer/TransferSession.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vdk {

class Catalogue;
class Clock;
class CommLink;
class EventPump;
class Messenger;
class SerialPort;

// One station's whole-set import into a file.
struct StationBackup {
    int station = 0;
    QString identity; // "QM40-2004 (CPU Ver.2.10)"; empty: it did not answer
    QString file;     // the path written; empty when none was
    int read = 0;
    int notRead = 0;
    bool whole = false; // every parameter read
    QString error;      // why nothing was written
};

// One station compared with a reference set.
struct StationComparison {
    int station = 0;
    bool compared = false;                    // it answered and is of the reference's type-form
    bool otherInverter = false;               // the reference is a set of another inverter
    QStringList report;                       // the comparison layout
    QList<std::pair<int, QString>> differing; // row, the inverter's raw value
    bool failed = false;                      // a difference, an error, or a run that stopped
};

// A multi-drop line of inverters, each reached by its own number: who is on
// it, and whole-set runs station by station, each on the station's own
// definitions. The line overview window and the command line both work a
// line through it. The caller's selection is left alone (the session works
// on a copy of the paths), and the link is given back as it was found.
class LineSession {
public:
    struct Parts {
        const AppPaths& paths;
        Messenger& messenger;
        SerialPort& port;
        Clock& clock;
        CommLink& link;
        EventPump& pump;
    };

    LineSession(Parts parts, CommSettings line);
    ~LineSession();
    LineSession(const LineSession&) = delete;
    LineSession& operator=(const LineSession&) = delete;

    const CommSettings& Line() const { return line_; }
    // How long a scan waits for one station on this line.
    int ProbeWaitMs() const;

    // Every number of `stations` once, `probeMs` long each (see
    // Detector::ProbeWaitMs); `beforeStation` hears each number first and
    // may end the scan. The inverters that answered, identified.
    QList<StationFound> Scan(const QList<int>& stations, int probeMs,
                             const std::function<bool(int)>& beforeStation = {});

    // Loads the definitions and shipment values of `identity` into `table`
    // and `values`; the reason when they cannot be.
    std::optional<QString> Load(const InverterIdentity& identity, ParaDat& table, UPara& values);

    // Points the link at station `station` of the line and opens the port.
    bool OpenStation(int station);

    // A whole-set import of `station` (of `identity`) into `folder`, named
    // by identity, number and `when`. `config` is the run as the caller's
    // options make it; `started` hears the run before it starts (progress,
    // Stop, going on after silence).
    StationBackup BackUp(int station, const InverterIdentity& identity,
                         TransferSession::Config config, const QString& folder,
                         const QDateTime& when, bool changedMarks,
                         const std::function<void(TransferRun&)>& started = {});

    // `station` compared with `reference` (values of `table`, whose
    // selection is the reference's).
    StationComparison Compare(int station, ParaDat& table, const UPara& reference,
                              TransferSession::Config config,
                              const std::function<void(TransferRun&)>& started = {});

    // `station` (of `identity`) compared with the parameter file `file`, read
    // as the station's own: a file of another inverter is refused
    // (otherInverter) and nothing is compared.
    StationComparison CompareWithFile(int station, const InverterIdentity& identity,
                                      const QString& file, const QByteArray& fallbackEncoding,
                                      TransferSession::Config config,
                                      const std::function<void(TransferRun&)>& started = {});

    // Writes the manifest of `backups` into `folder`; the reason when it cannot.
    static std::optional<QString> WriteManifest(const QString& folder,
                                                const QList<StationBackup>& backups);
    // Lines as a CSV file keeps them, CRLF after each.
    static QByteArray CsvFile(const QStringList& lines);

    // The file a backup of `station` of `identity` taken at `when` is named.
    static QString BackupName(const InverterIdentity& identity, int station, const QDateTime& when);
    // The manifest of a backup: a header and a line per station.
    static QStringList Manifest(const QList<StationBackup>& backups);
    // A station-by-parameter table of the differences: the titles of the
    // rows that differ somewhere, the inverters' values in display units.
    static QStringList DifferenceTable(const ParaDat& table,
                                       const QList<StationComparison>& comparisons);

private:
    LineFound Found() const;

    Parts p_;
    AppPaths paths_; // follows the station being worked on
    CommSettings line_;
    CommSettings linkWas_; // the link as the session found it
    const ParaDat* tableWas_;
    ParaDat table_; // the station being backed up
    UPara values_;
};

} // namespace vdk
