/*
 * A modal dialog that takes the burn parameters, runs the disc checks on a worker thread, and then
 * drives a BurnJob, showing its stages, bars, times, log and outcome on five stacked pages. Events
 * carries the job's reports from its threads to the GUI thread, and Questions holds the checking
 * worker on yes/no boxes shown there. Control runs from OK through startBurn to the checker
 * thread, then checkFinished, which starts the job; after that come onState, onStage and
 * onProgress, and finally onFailed, onSucceeded or a Cancelled state that picks the end page.
 * m_deviceIdle is reset while the recorder is in use and set again when the checks do not end
 * Ready, when the finisher thread sees the job done, and in the destructor.
 */
#include "ui/burn/BurnDialog.h"

#include "burn/driver/RecorderDriverFactory.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "emulator/EmulatedDrive.h"
#include "ui/text/UiText.h"
#include "ui/window/UserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace zd::ui {

using core::StringId;

namespace {

// The values follow the order in which the constructor adds the pages to m_pages, so they serve as
// stack indices.
enum Page { ParametersPage, ProgressPage, ErrorPage, SuccessPage, CanceledPage };

constexpr char const* kSection = "BurnNow_DIALOG";
constexpr char const* kParamSection = "PARAM_DIALOG";
constexpr char const* kProgressSection = "PROGRESS_DIALOG";

// For example, 125 seconds gives "02:05". Minutes are not capped, so 6000 seconds gives "100:00".
QString minutesSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0'));
}

// The share of the whole burn that each stage stands for on the overall bar.
int overallPermille(int stage, int permille, bool normalizing)
{
    // Each stage maps to the span from bounds[stage] to bounds[stage + 1], so the stage must be 0
    // to 3. Without normalizing, stage 0 spans 0 to 0 and adds nothing.
    static constexpr int withScan[] = { 0, 300, 310, 980, 1000 };
    static constexpr int withoutScan[] = { 0, 0, 10, 970, 1000 };
    int const* bounds = normalizing ? withScan : withoutScan;
    // For example, while normalizing, stage 2 at 500 gives 310 + 670 * 500 / 1000 = 645.
    return bounds[stage] + (bounds[stage + 1] - bounds[stage]) * std::clamp(permille, 0, 1000) / 1000;
}

}

// The job's reports come from its threads; each is posted to the dialog's thread and dropped
// when the dialog is gone. Log lines go to the log window's sink at once (it posts them too).
class BurnDialog::Events final : public burn::BurnJobEvents {
public:
    // Only a raw pointer to the dialog is kept here; post guards each use of it with a QPointer.
    Events(BurnDialog* dialog, core::LogSink& log) : m_dialog(dialog), m_log(log) { }

    void stateChanged(burn::BurnState state) override { post([state](BurnDialog& d) { d.onState(state); }); }
    void stageChanged(burn::BurnStage stage) override { post([stage](BurnDialog& d) { d.onStage(stage); }); }
    void scanProgress(std::uint64_t n, std::uint64_t d) override { progress(burn::permille(n, d)); }
    void trackProgress(std::uint64_t n, std::uint64_t d) override { progress(burn::permille(n, d)); }
    // Negative counts are raised to zero before the unsigned conversion, so they cannot wrap to
    // huge values.
    void leadInProgress(long n, long d) override { progress(burn::permille(std::uint64_t(std::max(n, 0L)), std::uint64_t(std::max(d, 0L)))); }
    void closingProgress(long n, long d) override { progress(burn::permille(std::uint64_t(std::max(n, 0L)), std::uint64_t(std::max(d, 0L)))); }
    // Flushing shows a full bar and please-wait an empty one, each labelled with the text; the
    // next onProgress brings back the percent format.
    void flushingCache() override { text(uiString(StringId::FlushingCache), 1000); }
    void pleaseWait() override { text(uiString(StringId::PleaseWait), 0); }
    void logLine(std::string const& line, bool error) override
    {
        if (error)
            m_log.logError(line);
        else
            m_log.log(line);
        // The sink gets the line at once on the job's thread, while the view gets a trimmed copy.
        // onFailed compares against these trimmed copies.
        QString shown = qs(core::text::trim(line));
        post([shown, error](BurnDialog& d) { d.appendLog(shown, error); });
    }
    void failed(std::string const& failure) override
    {
        QString shown = qs(failure);
        post([shown](BurnDialog& d) { d.onFailed(shown); });
    }
    void succeeded(std::string const& headline, std::string const& details) override
    {
        // The strings are converted here so that the posted lambda owns its copies and does not
        // refer to the caller's std::strings.
        QString h = qs(headline), t = qs(details);
        post([h, t](BurnDialog& d) { d.onSucceeded(h, t); });
    }

private:
    void progress(int permille)
    {
        post([permille](BurnDialog& d) { d.onProgress(permille); });
    }
    void text(QString const& shown, int bar)
    {
        post([shown, bar](BurnDialog& d) { d.onText(shown, bar); });
    }
    template<typename F>
    void post(F what)
    {
        // A queued call on qApp runs on the GUI thread later. If the dialog has been destroyed by
        // then, the QPointer is null and the report is dropped.
        QPointer<BurnDialog> dialog = m_dialog;
        QMetaObject::invokeMethod(qApp, [dialog, what] {
            if (dialog)
                what(*dialog);
        }, Qt::QueuedConnection);
    }

    BurnDialog* m_dialog;
    core::LogSink& m_log;
};

// The disc checks run on a worker; their questions are message boxes on the dialog's thread,
// which the worker waits for. Retry on the emulated recorder puts a blank disc into it first,
// since nobody can put one in by hand.
class BurnDialog::Questions final : public burn::BurnQuestions {
public:
    explicit Questions(BurnDialog* dialog) : m_dialog(dialog) { }

    bool retryNotReady() override { return retry(StringId::DriveNotReadyInsertBlankDisc); }
    bool retryWrittenDisc() override { return retry(StringId::InsertBlankDisc); }
    bool overBurn() override { return ask(StringId::OverBurnQuestion); }

private:
    bool ask(StringId id)
    {
        bool answer = false;
        // A blocking queued call makes the worker wait until the box has been answered on the
        // dialog's thread, which is why answer can be captured by reference. Made from the
        // dialog's own thread, it would deadlock.
        QMetaObject::invokeMethod(m_dialog, [this, id, &answer] {
            answer = m_dialog->m_messages.askYesNo(uiString(id));
        }, Qt::BlockingQueuedConnection);
        return answer;
    }
    bool retry(StringId id)
    {
        if (!ask(id))
            return false;
        // On the emulated recorder, the answer is whether a blank disc could be inserted; on a
        // real recorder, a yes is simply passed on.
        if (auto const& emulated = m_dialog->m_request.emulated)
            return emulated->insertBlankDisc().ok();
        return true;
    }

    BurnDialog* m_dialog;
};

// m_events and m_questions are given this pointer now and are used only once a job and its checks
// exist.
BurnDialog::BurnDialog(BurnRequest request, core::Settings& settings, UserMessages& messages, core::LogSink& log, core::Event& deviceIdle, QWidget* parent)
    : QDialog(parent)
    , m_request(std::move(request))
    , m_settings(settings)
    , m_messages(messages)
    , m_log(log)
    , m_deviceIdle(deviceIdle)
    , m_events(std::make_unique<Events>(this, log))
    , m_questions(std::make_unique<Questions>(this))
    , m_pages(new QStackedWidget)
{
    m_title = uiText(kSection, "Title", QStringLiteral("Burning Audio CD"));
    setWindowTitle(m_title);
    setModal(true);

    // The order here must match the Page enum.
    m_pages->addWidget(makeParametersPage());
    m_pages->addWidget(makeProgressPage());
    m_pages->addWidget(makeEndPage(m_errorHeadline, m_errorDetails));
    m_pages->addWidget(makeEndPage(m_successHeadline, m_successDetails));
    m_pages->addWidget(makeEndPage(m_canceledHeadline, m_canceledDetails));
    // The success headline is not set here; it comes from the job through onSucceeded.
    m_errorHeadline->setText(uiText(kSection, "ErrorHeadline", QStringLiteral("An error occured during processing.")));
    m_canceledHeadline->setText(uiText(kSection, "CanceledHeadline", QStringLiteral("The progress was canceled!")));
    m_openFolder = new QPushButton(uiText(kSection, "OpenFolder", QStringLiteral("Open Image &Folder")));
    m_openFolder->setObjectName(QStringLiteral("openFolder"));
    m_openFolder->hide();
    // An end page holds the headline, the details and a stretch, so index 2 places the button
    // under the details and above the stretch.
    static_cast<QVBoxLayout*>(m_pages->widget(SuccessPage)->layout())->insertWidget(2, m_openFolder, 0, Qt::AlignLeft);
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        // Set only after a real write to the emulated recorder has produced an image.
        if (m_imageCue)
            QDesktopServices::openUrl(QUrl::fromLocalFile(qs(m_imageCue->parent_path().string())));
    });

    auto* buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(uiText(kSection, "1", QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(uiText(kSection, "2", QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_ok->setDefault(true);
    // OK starts the burn on the parameters page and closes the dialog on any later page; only a
    // successful job closes it as Accepted.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_state == burn::BurnState::Parameters)
            startBurn();
        else
            done(m_state == burn::BurnState::Success ? QDialog::Accepted : QDialog::Rejected);
    });
    connect(m_cancel, &QPushButton::clicked, this, &BurnDialog::cancelBurn);

    auto* layout = new QVBoxLayout(this);
    auto* recorder = new QLabel(m_request.recorderName);
    recorder->setObjectName(QStringLiteral("recorder"));
    layout->addWidget(recorder);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    resize(520, 420);

    // Refreshes the times twice a second; updateTimes does nothing except on the progress page.
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &BurnDialog::updateTimes);
    clock->start(500);
}

BurnDialog::~BurnDialog()
{
    // The job's threads end before the driver and the events they use go.
    m_checker.join();
    // Cancelling first lets the job's threads stop, so the finisher's wait below can return.
    if (m_job)
        m_job->cancel();
    // After this join, no thread uses m_job any longer, so it can be released, and the recorder is
    // marked idle in every case.
    m_finisher.join();
    m_job.reset();
    m_deviceIdle.set();
}

QWidget* BurnDialog::makeParametersPage()
{
    auto* page = new QWidget;
    m_simulate = new QRadioButton(uiText(kParamSection, "1001", QStringLiteral("&Simulate")));
    m_write = new QRadioButton(uiText(kParamSection, "1002", QStringLiteral("&Write CD")));
    m_simulate->setObjectName(QStringLiteral("simulate"));
    m_write->setObjectName(QStringLiteral("write"));
    (m_settings.simulate ? m_simulate : m_write)->setChecked(true);
    m_speed = new QComboBox;
    m_speed->setObjectName(QStringLiteral("speed"));
    m_speed->addItems({ QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("4x"), QStringLiteral("8x"), QStringLiteral("12x"),
        uiText(kParamSection, "Max", QStringLiteral("Maximum")) });
    // The six entries are indices 0 to 5, so a stored value outside that range falls to 1x or
    // Maximum.
    m_speed->setCurrentIndex(std::clamp(m_settings.burnSpeed, 0, 5));
    m_normalize = new QCheckBox(uiText(kParamSection, "1003", QStringLiteral("&Normalize")));
    m_normalize->setObjectName(QStringLiteral("normalize"));
    m_normalize->setChecked(m_settings.normalize);
    // CD-TEXT: offered for a recorder that writes it, or when forced; ticked from the setting
    // only for a recorder that writes it.
    bool const capable = m_request.recorder.cdTextCapable;
    m_cdText = new QCheckBox(uiText(kParamSection, "1004", QStringLiteral("Write CD &Text On CD")));
    m_cdText->setObjectName(QStringLiteral("cdText"));
    m_cdText->setEnabled(capable || m_settings.forceCdText);
    // For example, with no CD-TEXT support and forcing on, the box is enabled but starts unticked.
    m_cdText->setChecked(capable && m_settings.writeCdText);
    m_burnProof = new QCheckBox(uiText(kParamSection, "1005", QStringLiteral("&BURN-Proof (buffer under-run protection)")));
    m_burnProof->setObjectName(QStringLiteral("burnProof"));
    m_burnProof->setChecked(m_settings.burnProof);
    m_rawMode = new QCheckBox(uiText(kParamSection, "1006", QStringLiteral("&Raw mode (the program writes the sub-channel)")));
    m_rawMode->setObjectName(QStringLiteral("rawMode"));
    // Raw mode follows the recorder choice. startBurn reads the box to pick the driver kind for
    // this burn only, and storeParameters does not save it.
    m_rawMode->setChecked(m_request.recorder.kind == scsi::RecorderDriverKind::Raw);

    auto* mode = new QGroupBox(uiText(kParamSection, "1000", QStringLiteral("Action")));
    auto* modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(m_simulate);
    modeLayout->addWidget(m_write);
    auto* form = new QFormLayout;
    form->addRow(uiText(kParamSection, "1010", QStringLiteral("Speed:")), m_speed);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(mode);
    layout->addLayout(form);
    for (QWidget* box : { static_cast<QWidget*>(m_normalize), static_cast<QWidget*>(m_cdText), static_cast<QWidget*>(m_burnProof), static_cast<QWidget*>(m_rawMode) })
        layout->addWidget(box);
    layout->addStretch(1);
    return page;
}

QWidget* BurnDialog::makeProgressPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // For an MMC recorder, the table-of-contents stage is labelled as sending the cue sheet.
    QString const tocText = m_request.recorder.kind == scsi::RecorderDriverKind::Mmc
        ? uiString(StringId::SendingCueSheet)
        : uiText(kProgressSection, "1102", QStringLiteral("Writing table of content"));
    QString const names[] = {
        uiText(kProgressSection, "1101", QStringLiteral("Normalizing audio data")),
        tocText,
        uiText(kProgressSection, "1103", QStringLiteral("Burning track data")),
        uiText(kProgressSection, "1104", QStringLiteral("Closing CD")),
    };
    for (int i = 0; i < 4; ++i) {
        m_stageLabels[i] = new QLabel(names[i]);
        // The plain name is kept in a property so that onStage can put a fresh mark in front of it
        // without marks piling up.
        m_stageLabels[i]->setProperty("stageName", names[i]);
        layout->addWidget(m_stageLabels[i]);
    }
    m_stageBar = new QProgressBar;
    m_stageBar->setRange(0, 1000);
    m_stageBar->setFormat(QStringLiteral("%p%"));
    m_totalBar = new QProgressBar;
    m_totalBar->setRange(0, 1000);
    m_totalBar->setFormat(QStringLiteral("%p%"));
    m_times = new QLabel;
    m_logView = new QPlainTextEdit;
    m_logView->setReadOnly(true);
    // Only the newest 500 lines are kept.
    m_logView->setMaximumBlockCount(500);
    auto* form = new QFormLayout;
    form->addRow(uiText(kProgressSection, "1110", QStringLiteral("Stage:")), m_stageBar);
    form->addRow(uiText(kProgressSection, "1111", QStringLiteral("Total:")), m_totalBar);
    layout->addLayout(form);
    layout->addWidget(m_times);
    layout->addWidget(m_logView, 1);
    return page;
}

// The label pointers are passed by reference so that the caller's members point at this page's
// headline and details.
QWidget* BurnDialog::makeEndPage(QLabel*& headline, QLabel*& details)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    headline = new QLabel;
    QFont bold = headline->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    headline->setFont(bold);
    headline->setWordWrap(true);
    details = new QLabel;
    details->setWordWrap(true);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(headline);
    layout->addWidget(details);
    layout->addStretch(1);
    return page;
}

void BurnDialog::storeParameters()
{
    m_settings.simulate = m_simulate->isChecked();
    m_settings.burnSpeed = m_speed->currentIndex();
    m_settings.normalize = m_normalize->isChecked();
    // The setting is saved as ticked only for a recorder that writes CD-TEXT, so a forced tick on
    // another recorder is not kept.
    m_settings.writeCdText = m_request.recorder.cdTextCapable && m_cdText->isChecked();
    m_settings.burnProof = m_burnProof->isChecked();
}

void BurnDialog::startBurn()
{
    // Ignores a second OK while a burn is set up or while the checks run.
    if (m_state != burn::BurnState::Parameters || m_checking)
        return;
    storeParameters();
    // Kept for this burn so that the title and the image step follow the mode it started with,
    // even if the setting changes.
    m_simulating = m_settings.simulate;

    scsi::RecorderChoice choice = m_request.recorder;
    choice.kind = m_rawMode->isChecked() ? scsi::RecorderDriverKind::Raw : scsi::RecorderDriverKind::Mmc;
    // The old job holds a reference to the old driver, so the job is released before the driver is
    // replaced.
    m_job.reset();
    m_driver = burn::createRecorderDriver(choice, m_request.transport);
    if (!m_driver) {
        m_messages.inform(uiString(StringId::RecorderDriverCreationFailed), UserMessages::Icon::Error);
        return;
    }
    burn::BurnSettings options;
    options.simulate = m_settings.simulate;
    options.speedIndex = m_settings.burnSpeed;
    options.normalize = m_settings.normalize;
    options.levels = { m_settings.normalizeOnlyOutsideLimits, m_settings.normalizeRatio, m_settings.maxRatio, m_settings.minRatio };
    options.burnProof = m_settings.burnProof;
    options.checkBufferCapacity = m_settings.checkBufferCapacity;
    // A forced box writes CD-TEXT for this burn even where the setting is not kept.
    options.writeCdText = m_cdText->isEnabled() && m_cdText->isChecked();
    options.forceCdText = m_settings.forceCdText;
    options.resyncLimit = m_settings.mp3DecoderWatchDog;
    options.albumTitle = m_settings.albumTitle;
    options.albumArtist = m_settings.albumArtist;
    m_job = std::make_unique<burn::BurnJob>(*m_driver, m_request.tracks, options, *m_events);

    // Short tracks matter only in raw mode. The first problem found is shown, the job is dropped
    // and the dialog stays on the parameters page.
    for (std::string problem : { m_job->trackCountProblem(), choice.kind == scsi::RecorderDriverKind::Raw ? m_job->shortTrackProblem() : std::string() }) {
        if (!problem.empty()) {
            m_messages.inform(qs(problem), UserMessages::Icon::Error);
            m_job.reset();
            return;
        }
    }

    // Marks the recorder busy and blocks OK until checkFinished runs.
    m_checking = true;
    m_ok->setEnabled(false);
    m_deviceIdle.reset();
    // The result is copied into a queued call, so checkFinished always runs on the dialog's
    // thread.
    m_checker.start([this](core::Event const&) {
        auto result = m_job->checkDisc(*m_questions);
        QMetaObject::invokeMethod(this, [this, result] { checkFinished(result); }, Qt::QueuedConnection);
    });
}

void BurnDialog::checkFinished(burn::DiscCheckResult result)
{
    // The worker has posted its result as its last step, so this join waits only for it to return.
    m_checker.join();
    m_checking = false;
    m_ok->setEnabled(true);
    // Any outcome other than Ready frees the recorder again. Only Failed shows a message; the
    // others return to the parameters without a word.
    if (result.outcome != burn::DiscCheckResult::Outcome::Ready) {
        m_deviceIdle.set();
        if (result.outcome == burn::DiscCheckResult::Outcome::Failed)
            m_messages.inform(qs(result.text), UserMessages::Icon::Error);
        emit checksEnded(false);
        return; // back to the parameters
    }
    if (m_simulating)
        setWindowTitle(QStringLiteral("%1 [%2]").arg(m_title, uiString(StringId::SimulationLabel)));
    m_pages->setCurrentIndex(ProgressPage);
    m_ok->setEnabled(false);
    // Both clocks start before the job does, so the elapsed time covers the whole job.
    m_started.start();
    m_stageStarted.start();
    m_job->start();
    // The first stage is shown at once instead of waiting for the job's report: Normalizing when
    // normalizing, otherwise the table of contents.
    onStage(m_settings.normalize ? burn::BurnStage::Normalizing : burn::BurnStage::TableOfContents);
    emit checksEnded(true);
}

void BurnDialog::onState(burn::BurnState state)
{
    m_state = state;
    if (state == burn::BurnState::Burning) {
        // The scan results belong to the layout from now on, whatever happens later.
        m_request.tracks = m_job->tracks();
    }
    // Listeners see the state before any end page appears.
    emit stateChanged(int(state));
    // Error and success pages are shown by onFailed and onSucceeded; only the cancelled page comes
    // from the state itself.
    if (state == burn::BurnState::Cancelled)
        showEnd(CanceledPage);
    // The recorder is free once every thread of the job, the eject included, is done.
    if (state == burn::BurnState::Error || state == burn::BurnState::Success || state == burn::BurnState::Cancelled)
        freeRecorderWhenDone();
}

void BurnDialog::freeRecorderWhenDone()
{
    // The recorder is free once every thread of the job, the eject included, is done. Started
    // by the cancel itself too, so a shut-down that waits for the recorder need not wait for the
    // window's events.
    if (!m_finisher.started()) {
        // The started check means that the calls from onState and from cancelBurn together run at
        // most one finisher.
        m_finisher.start([this](core::Event const&) {
            // The wait blocks the finisher thread, not the GUI.
            m_job->wait();
            m_deviceIdle.set();
        });
    }
}

void BurnDialog::onStage(burn::BurnStage stage)
{
    m_stage = int(stage);
    m_permille = 0;
    m_stageStarted.restart();
    // For example, with m_stage 2, labels 0 and 1 get a tick, label 2 an arrow and bold text, and
    // label 3 only spaces.
    for (int i = 0; i < 4; ++i) {
        QString name = m_stageLabels[i]->property("stageName").toString();
        // Done stages are ticked, the current one is marked and bold, later ones wait.
        QString mark = i < m_stage ? QStringLiteral("\u2713 ") : i == m_stage ? QStringLiteral("\u25B6 ") : QStringLiteral("    ");
        m_stageLabels[i]->setText(mark + name);
        QFont font = m_stageLabels[i]->font();
        font.setBold(i == m_stage);
        m_stageLabels[i]->setFont(font);
    }
    // Clears both bars for the new stage and reports progressChanged with zero.
    onProgress(0);
    updateTimes();
}

void BurnDialog::onProgress(int permille)
{
    m_permille = permille;
    // Puts back the percent format that onText may have replaced with a message.
    m_stageBar->setFormat(QStringLiteral("%p%"));
    m_stageBar->setValue(permille);
    // This uses the same normalize setting that the job was given, so the stage spans match the
    // stages that actually run.
    m_totalBar->setValue(overallPermille(m_stage, permille, m_settings.normalize));
    emit progressChanged(m_stage, permille);
}

void BurnDialog::onText(QString const& text, int barValue)
{
    // The text becomes the bar's format, so it is shown in place of the percentage.
    m_stageBar->setValue(barValue);
    m_stageBar->setFormat(text);
}

void BurnDialog::appendLog(QString const& line, bool error)
{
    m_logView->appendPlainText(line);
    // Error lines are gathered for the details of a later failure.
    if (error)
        m_errorLines << line;
}

void BurnDialog::onFailed(QString const& text)
{
    m_failure = text;
    // The drive's own words (its sense lines) follow the step that failed.
    QStringList driveLines = m_errorLines;
    // Lines equal to the failure text are dropped so that it is not repeated. For example, "Write
    // failed" with the error lines "Write failed" and "Sense: …" gives "Write failed", a blank
    // line, then "Sense: …".
    driveLines.removeAll(text.trimmed());
    m_errorDetails->setText(driveLines.isEmpty() ? text : text + QStringLiteral("\n\n") + driveLines.join('\n'));
    m_log.logError(utf8(text));
    showEnd(ErrorPage);
}

void BurnDialog::onSucceeded(QString const& headline, QString const& details)
{
    m_successHeadline->setText(headline);
    QString text = details;
    // Only a real write to the emulated recorder leaves an image. Its cue path is saved in the
    // settings and the Open Folder button appears.
    if (m_request.emulated && !m_simulating) {
        if (auto image = m_request.emulated->lastRecordedImage()) {
            m_imageCue = image->cue;
            m_settings.imageDisc = image->cue.string();
            text += QStringLiteral("\n\n") + uiText(kSection, "ImageWritten", QStringLiteral("The disc image was written to:")) + QStringLiteral("\n") + qs(image->cue.string());
            m_openFolder->show();
        }
    }
    m_successDetails->setText(text);
    showEnd(SuccessPage);
}

void BurnDialog::showEnd(int page)
{
    m_pages->setCurrentIndex(page);
    // The page is turned back into the state it stands for: success, error, and otherwise
    // cancelled.
    emit endShown(int(page == SuccessPage ? burn::BurnState::Success : page == ErrorPage ? burn::BurnState::Error : burn::BurnState::Cancelled));
    // OK is shown only on the success page, and Cancel becomes Close on every end page.
    m_ok->setEnabled(true);
    m_ok->setVisible(page == SuccessPage);
    m_cancel->setText(uiString(StringId::CloseButton));
    updateTimes();
}

void BurnDialog::updateTimes()
{
    // Outside the progress page nothing changes, so the last times stay frozen on an end page.
    if (!m_started.isValid() || m_pages->currentIndex() != ProgressPage)
        return;
    qint64 const elapsed = m_started.elapsed() / 1000;
    QString text = uiText(kProgressSection, "Elapsed", QStringLiteral("Time elapsed: %1")).arg(minutesSeconds(elapsed));
    if (m_permille > 0 && m_permille < 1000) {
        qint64 const inStage = m_stageStarted.elapsed();
        // Milliseconds in the stage are scaled by the part left and turned into seconds. For
        // example, 30000 ms at 250 gives 30000 * 750 / 250 / 1000 = 90 s, shown as "01:30". The
        // range check above keeps the divisor from being zero.
        qint64 const remaining = inStage * (1000 - m_permille) / m_permille / 1000;
        text += QStringLiteral("    ") + uiText(kProgressSection, "Remaining", QStringLiteral("Stage remaining: %1")).arg(minutesSeconds(remaining));
    }
    m_times->setText(text);
}

void BurnDialog::cancelBurn()
{
    if (m_checking)
        return; // the checks end on their own; their questions offer Cancel
    // With no job yet, this counts as the parameters state.
    burn::BurnState const jobState = m_job ? m_job->state() : burn::BurnState::Parameters;
    bool const running = jobState == burn::BurnState::Scanning || jobState == burn::BurnState::Burning;
    // On the progress page, a running job is cancelled and its finisher started. Whether it runs
    // or not, the dialog stays open until the end page arrives.
    if (m_pages->currentIndex() == ProgressPage) {
        if (running) {
            m_job->cancel();
            freeRecorderWhenDone();
        }
        // The job's end page follows its last report; until then there is nothing to close.
        return;
    }
    // On the parameters page or an end page, Cancel closes the dialog, as Accepted only after
    // success.
    if (jobState == burn::BurnState::Success)
        accept();
    else
        QDialog::reject();
}

// Routing through cancelBurn means Escape during a burn cancels the job instead of closing the
// dialog under it.
void BurnDialog::reject()
{
    // Escape and the window's close button act as the Cancel button.
    cancelBurn();
}

}
