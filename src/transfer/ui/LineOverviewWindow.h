#pragma once

#include "transfer/LineSession.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vdk {

class LanguageTexts;
class UserDialogs;

// "Line Overview": the stations of the main window's line at a glance. Scan
// finds who answers (with progress and Stop); Back Up All reads each into a
// file of its own with a manifest; Compare All with… sets each against one
// parameter file; a double-click makes a station the main window's inverter.
// The work is the line session's; the window shows it and lets Stop in.
class LineOverviewWindow final : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        LineSession::Parts line;
        CommSettings settings; // the line: the main window's port and settings
        const LanguageTexts& texts;
        UserDialogs& dialogs;
        InverterIdentity current;          // the main window's selection
        TransferSession::Config runConfig; // how whole-set runs go, as the options say
        bool changedMarks = false;         // parameter files keep the changed marks
        QString backupFolder;              // below it, a folder per backup
        QByteArray fallbackEncoding;       // of parameter files without a mark
        // Makes the station the main window's inverter, by its number; one of
        // another inverter than `current` is loaded first.
        std::function<void(int station, const InverterIdentity& identity)> useStation;
    };

    LineOverviewWindow(Parts parts, QWidget* parent = nullptr);

    QLineEdit* StationsField() const { return stations_; }
    QPushButton* ScanButton() const { return scan_; }
    QPushButton* StopButton() const { return stop_; }
    QPushButton* BackUpButton() const { return backUp_; }
    QPushButton* CompareButton() const { return compare_; }
    QTableWidget* Table() const { return table_; }

    void Scan();
    // Into a new folder below the backup folder; its path.
    QString BackUpAll();
    void CompareAllWith(const QString& file);

protected:
    void reject() override;

private:
    QString Text(const char* key, const char* def) const;
    void Busy(bool on);
    void ShowRow(int row);
    bool KeepGoing(); // lets the window in; false once Stop was pressed
    void UseStation(int row);

    struct Station {
        StationFound found;
        InverterIdentity identity;
        QString state;
        QString backup; // the last backup's file
        QDateTime backedUp;
        int differences = -1; // against the last reference; -1: not compared
    };

    Parts p_;
    LineSession session_;
    QList<Station> rows_;
    bool busy_ = false;
    bool stopRequested_ = false;
    TransferRun* running_ = nullptr;
    QLineEdit* stations_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* backUp_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* close_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;
};

} // namespace vdk
