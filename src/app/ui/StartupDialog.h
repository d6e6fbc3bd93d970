#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vdk {

struct LineFound;
class StartupSelection;

// The start-up selection window: language, type-form, capacity and CPU
// version over the product picture. Its lists and rules are the
// StartupSelection's; the window shows them and passes the user's choices on.
class StartupDialog final : public QDialog {
    Q_OBJECT
public:
    StartupDialog(StartupSelection& selection, bool forNew, QWidget* parent = nullptr);

    // The selection has no Cancel: Escape leaves the window open rather
    // than taking the lists as they stand.
    void reject() override {}

    // While the line is detected: the line being probed, and "Skip" in
    // place of OK; the lists wait.
    void ShowProbing(const LineFound& line);
    bool SkipRequested() const { return skipRequested_; }
    // Detection over: the lists as the selection holds them now, and what
    // the detection came to.
    void ShowDetected();
    QLabel* Status() const { return status_; }
    QPushButton* SkipButton() const { return skip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fill();
    void SetStatus(const QString& text);

    StartupSelection& selection_;
    QComboBox* language_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* capacity_ = nullptr;
    QComboBox* cpu_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* skip_ = nullptr;
    QLabel* status_ = nullptr;
    bool skipRequested_ = false;
    bool forNew_ = false;
};

} // namespace vdk
