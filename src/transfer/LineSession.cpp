/*
 * Works a multi-drop line station by station through a CommLink it shares with the caller. It
 * scans station numbers, loads each station's definitions, points the link at one station and runs
 * an import (a backup into a file) or a comparison through TransferSession. The constructor saves
 * the link's settings and table pointer, and the destructor restores both, so changes made by
 * OpenStation and SetTable last only as long as the session. Load selects only on the session's
 * own copy of the paths. Static helpers turn backups and comparisons into CSV lines: a manifest
 * and a station-by-parameter difference table.
 */
#include "transfer/LineSession.h"

#include "comm/CommLink.h"
#include "data/Catalogue.h"
#include "data/DefinitionLoader.h"
#include "data/ParameterFile.h"
#include "data/ParameterValue.h"
#include "settings/FileWriter.h"
#include "settings/Messenger.h"
#include "transfer/ComparisonLines.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace vdk {

// The link's settings and table pointer are captured before any method changes them. The
// destructor hands back this same pointer.
LineSession::LineSession(Parts parts, CommSettings line)
    : p_(parts), paths_(parts.paths), line_(std::move(line)), linkWas_(parts.link.settings),
      tableWas_(parts.link.Table()) {}

LineSession::~LineSession() {
    p_.link.settings = linkWas_;
    p_.link.SetTable(tableWas_);
}

LineFound LineSession::Found() const {
    return {line_.port.portName, line_.port.baudIndex, line_.port.parityIndex, line_.protocol};
}

int LineSession::ProbeWaitMs() const {
    return Detector::ProbeWaitMs(Found());
}

QList<StationFound> LineSession::Scan(const QList<int>& stations, int probeMs,
                                      const std::function<bool(int)>& beforeStation) {
    // A new Detector is built for each scan and logs into the link's log. Identification uses a
    // Catalogue built from the session's paths.
    Detector detector(p_.port, p_.clock, &p_.link.Log());
    return detector.Scan(Found(), stations, probeMs, Catalogue(paths_), beforeStation);
}

std::optional<QString> LineSession::Load(const InverterIdentity& identity, ParaDat& table,
                                         UPara& values) {
    // Only paths_ changes here, so the caller's AppPaths keep their selection. LoadSelected gives
    // a reason when loading fails and nullopt when it succeeds.
    paths_.SelectLanguage(identity.Language);
    paths_.SelectInverter(identity.TypeForm, identity.CpuVer, identity.Capacity);
    return LoadSelected(paths_, p_.messenger, table, values);
}

bool LineSession::OpenStation(int station) {
    // Each call starts again from the line's settings, so nothing of the previously opened station
    // carries over except the fields set just below.
    p_.link.settings = line_;
    p_.link.settings.appendNo = true;
    p_.link.settings.douhou = false;
    p_.link.settings.id = station;
    // A return of 0 from OpenPort counts as opened.
    return p_.link.OpenPort() == 0;
}

StationBackup LineSession::BackUp(int station, const InverterIdentity& identity,
                                  TransferSession::Config config, const QString& folder,
                                  const QDateTime& when, bool changedMarks,
                                  const std::function<void(TransferRun&)>& started) {
    StationBackup b;
    b.station = station;
    b.identity = identity.Named();
    // A load failure ends the backup before the port is touched, with no file written.
    if (const auto error = Load(identity, table_, values_)) {
        b.error = *error;
        return b;
    }
    // The link must read by this station's table before the port opens and the run is prepared.
    p_.link.SetTable(&table_);
    if (!OpenStation(station)) {
        b.error = QStringLiteral("cannot open the port %1").arg(line_.port.portName);
        return b;
    }
    // Whatever mode the caller's config carries, a backup is always an import, and it runs with
    // the station's type-form.
    config.mode = TransferMode::Import;
    config.typeForm = identity.TypeForm;
    TransferSession transfer(table_, values_, p_.link, p_.messenger, p_.pump, config);
    if (!transfer.Prepare()) {
        b.error = QStringLiteral("the inverter does not answer");
        return b;
    }
    // The callback gets the run before Execute, so it can follow progress or stop the run.
    if (started)
        started(transfer.Run());
    transfer.Execute();
    const TransferRun::Outcome& o = transfer.Outcome();
    const QString path = QDir(folder).filePath(BackupName(identity, station, when));
    QString error;
    // The file is written even after an aborted or erroneous run. The read, notRead and whole
    // fields tell how complete it is.
    if (!QDir().mkpath(folder) ||
        !WriteParameterFile(path, table_, values_, identity, changedMarks, &error)) {
        b.error = QStringLiteral("cannot write %1: %2").arg(path, error);
        return b;
    }
    b.file = path;
    b.read = o.done;
    b.notRead = values_.CountFailedReads();
    // whole is true only for a run that was not aborted and had zero errors.
    b.whole = !o.aborted && o.errors == 0;
    return b;
}

StationComparison LineSession::Compare(int station, ParaDat& table, const UPara& reference,
                                       TransferSession::Config config,
                                       const std::function<void(TransferRun&)>& started) {
    StationComparison c;
    c.station = station;
    // failed starts out true, so each early return reports a failure with compared left false.
    c.failed = true;
    // The reference is copied into values_ because the transfer works on values it can change.
    values_ = reference;
    p_.link.SetTable(&table);
    if (!OpenStation(station))
        return c;
    config.mode = TransferMode::Compare;
    TransferSession transfer(table, values_, p_.link, p_.messenger, p_.pump, config);
    if (!transfer.Prepare())
        return c;
    if (started)
        started(transfer.Run());
    transfer.Execute();
    const TransferRun::Outcome& o = transfer.Outcome();
    c.compared = true;
    c.report = transfer.Report().lines;
    c.differing = o.differing;
    // Any difference counts as a failure, not just errors and aborted runs.
    c.failed = o.aborted || o.errors > 0 || o.differences > 0;
    return c;
}

StationComparison LineSession::CompareWithFile(int station, const InverterIdentity& identity,
                                               const QString& file,
                                               const QByteArray& fallbackEncoding,
                                               TransferSession::Config config,
                                               const std::function<void(TransferRun&)>& started) {
    StationComparison refused;
    refused.station = station;
    refused.failed = true;
    // The station's own table, which the link reads by while the run goes on.
    UPara reference;
    if (Load(identity, table_, reference))
        return refused;
    // Read without a question: a file of another inverter is refused.
    SilentDialogs silent;
    Messenger quiet(p_.messenger.Texts(), silent);
    // The read uses a Messenger with silent dialogs, so no question is asked. Any outcome other
    // than Taken is reported as otherInverter, and nothing is compared.
    if (ReadParameterFile(file, table_, reference, identity, fallbackEncoding, quiet).outcome !=
        ReadOutcome::Taken) {
        refused.otherInverter = true;
        return refused;
    }
    // Passing table_ means the comparison reads by the table that the file was just read against.
    return Compare(station, table_, reference, std::move(config), started);
}

std::optional<QString> LineSession::WriteManifest(const QString& folder,
                                                  const QList<StationBackup>& backups) {
    // The manifest always has the same name, so a second write into the same folder replaces it.
    const QString path = QDir(folder).filePath(QStringLiteral("manifest.csv"));
    QString error;
    if (!QDir().mkpath(folder) || !WriteFileAtomically(path, CsvFile(Manifest(backups)), &error))
        return path + QStringLiteral(": ") + error;
    return std::nullopt;
}

QByteArray LineSession::CsvFile(const QStringList& lines) {
    // Every line ends in CRLF, the last one included: {"a","b"} becomes "a\r\nb\r\n", encoded as
    // UTF-8.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QString LineSession::BackupName(const InverterIdentity& identity, int station,
                                const QDateTime& when) {
    // The station number is zero-padded to two digits: 7 gives "_07_", while 123 stays "_123_".
    return identity.TypeForm + identity.Capacity +
           QStringLiteral("_%1_").arg(station, 2, 10, QLatin1Char('0')) +
           when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".vdk");
}

QStringList LineSession::Manifest(const QList<StationBackup>& backups) {
    QStringList lines{QStringLiteral("station,identity,file,read,not read")};
    for (const StationBackup& b : backups)
        lines.append(QStringLiteral("%1,%2,%3,%4,%5")
                         .arg(b.station)
                         .arg(b.identity, QFileInfo(b.file).fileName())
                         .arg(b.read)
                         .arg(b.notRead));
    return lines;
}

QStringList LineSession::DifferenceTable(const ParaDat& table,
                                         const QList<StationComparison>& comparisons) {
    // Each row that differs at any station appears once, whichever station listed it first.
    QList<int> columns; // rows that differ at some station, in table order
    for (const StationComparison& c : comparisons)
        for (const auto& [row, inverter] : c.differing)
            if (!columns.contains(row))
                columns.append(row);
    // Sorting puts the columns in ascending table-row order, whatever order the stations reported
    // them in.
    std::sort(columns.begin(), columns.end());
    QStringList header{QStringLiteral("station")};
    for (const int row : std::as_const(columns))
        header.append(ReportTitle(table, row));
    QStringList lines{header.join(QLatin1Char(','))};
    for (const StationComparison& c : comparisons) {
        // A station that was not compared gets no line, though its number may still appear
        // elsewhere in the caller's results.
        if (!c.compared)
            continue;
        QHash<int, QString> values;
        for (const auto& [row, inverter] : c.differing)
            values.insert(row, inverter);
        QStringList cells{QString::number(c.station)};
        for (const int row : std::as_const(columns))
            cells.append(values.contains(row)
                             ? ScaledText(table, row, values[row].toDouble(), false).trimmed()
                             : QString());
        lines.append(cells.join(QLatin1Char(',')));
    }
    return lines;
}

} // namespace vdk
