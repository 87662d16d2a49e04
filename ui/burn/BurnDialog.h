#pragma once

#include "burn/job/BurnJob.h"
#include "core/log/LogLine.h"
#include "core/settings/Settings.h"
#include "core/sync/Worker.h"
#include "scsi/identify/RecorderIdentification.h"

#include <QDialog>
#include <QElapsedTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace zd::emulator {
class EmulatedDrive;
}
namespace zd::scsi {
class Transport;
}

namespace zd::ui {

class UserMessages;

// What a burn needs from the main window: the recorder's transport and driver choice, and the
// tracks of the layout.
struct BurnRequest {
    scsi::Transport* transport { nullptr };
    scsi::RecorderChoice recorder;
    QString recorderName;
    // The emulated recorder, when it is the one selected: Retry puts a blank disc into it, and
    // the success page names the image it wrote.
    std::shared_ptr<emulator::EmulatedDrive> emulated;
    std::vector<burn::BurnTrack> tracks;
};

// The "Burning Audio CD" dialog: the parameters page, then the checks of the disc (on a worker:
// the window never waits on the drive), the progress page while the burn job normalizes, writes
// and closes the disc, and the success, error or canceled page. Cancel works in every state;
// after a failure or a cancel while writing the job ejects the disc.
class BurnDialog : public QDialog {
    Q_OBJECT
public:
    BurnDialog(BurnRequest request, core::Settings& settings, UserMessages& messages, core::LogSink& log, core::Event& deviceIdle, QWidget* parent = nullptr);
    ~BurnDialog() override;

    // The OK button: takes the parameters, checks the disc and starts the burn.
    void startBurn();
    // The Cancel button: cancels a check or a burn, or closes the dialog.
    void cancelBurn();

    burn::BurnState state() const { return m_state; }
    bool checking() const { return m_checking; }
    // The tracks with their normalization results, once the burn has begun writing.
    std::vector<burn::BurnTrack> const& tracks() const { return m_request.tracks; }
    // The CUE sheet of the image the emulated recorder wrote, after a successful burn.
    std::optional<std::filesystem::path> const& imageCue() const { return m_imageCue; }
    QString failureText() const { return m_failure; }
    int stagePermille() const { return m_permille; }
    // The stage of the progress page: its index in normalizing, table of contents, track data,
    // closing.
    int currentStage() const { return m_stage; }

signals:
    // The disc checks have ended: the burn started, or the parameters are shown again.
    void checksEnded(bool burnStarted);
    void stateChanged(int state);
    // The success, error or canceled page is shown (its state): the dialog may be closed.
    void endShown(int state);
    void progressChanged(int stage, int permille);

protected:
    void reject() override;

private:
    class Events;
    class Questions;

    QWidget* makeParametersPage();
    QWidget* makeProgressPage();
    QWidget* makeEndPage(QLabel*& headline, QLabel*& details);
    void storeParameters();
    void checkFinished(burn::DiscCheckResult result);
    void onState(burn::BurnState state);
    void freeRecorderWhenDone();
    void onStage(burn::BurnStage stage);
    void onProgress(int permille);
    void onText(QString const& text, int barValue);
    void appendLog(QString const& line, bool error);
    void onFailed(QString const& text);
    void onSucceeded(QString const& headline, QString const& details);
    void showEnd(int page);
    void updateTimes();

    BurnRequest m_request;
    core::Settings& m_settings;
    UserMessages& m_messages;
    core::LogSink& m_log;
    core::Event& m_deviceIdle;

    std::unique_ptr<Events> m_events;
    std::unique_ptr<Questions> m_questions;
    std::unique_ptr<burn::RecorderDriver> m_driver;
    std::unique_ptr<burn::BurnJob> m_job;
    core::Worker m_checker;  // the disc checks
    core::Worker m_finisher; // waits for the job's last thread, then frees the recorder

    burn::BurnState m_state { burn::BurnState::Parameters };
    bool m_checking { false };
    bool m_simulating { false };
    int m_stage { 0 };
    int m_permille { 0 };
    QString m_failure;
    QStringList m_errorLines; // the log's error lines of this burn
    std::optional<std::filesystem::path> m_imageCue;
    QElapsedTimer m_started;
    QElapsedTimer m_stageStarted;
    QString m_title;

    QStackedWidget* m_pages;
    QRadioButton* m_simulate;
    QRadioButton* m_write;
    QComboBox* m_speed;
    QCheckBox* m_normalize;
    QCheckBox* m_cdText;
    QCheckBox* m_burnProof;
    QCheckBox* m_rawMode;
    QLabel* m_stageLabels[4];
    QProgressBar* m_stageBar;
    QProgressBar* m_totalBar;
    QLabel* m_times;
    QPlainTextEdit* m_logView;
    QLabel* m_errorHeadline;
    QLabel* m_errorDetails;
    QLabel* m_successHeadline;
    QLabel* m_successDetails;
    QPushButton* m_openFolder;
    QLabel* m_canceledHeadline;
    QLabel* m_canceledDetails;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}
