#include "core/app/Application.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/mmc/MmcCodes.h"
#include "support/Run.h"
#include "support/TempDir.h"
#include "support/WavFile.h"
#include "ui/burn/BurnDialog.h"
#include "ui/burn/CdTextDialog.h"
#include "ui/support/QtPrint.h"
#include "ui/support/RecordingMessages.h"
#include "ui/support/UiWait.h"
#include "ui/window/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;
using ui::CommandId;

namespace {

// A main window over its own folder whose emulated recorder writes into images/, with a layout
// of a WAV and an MP3 file (the MP3 made by lame when it is installed).
class WindowBurn : public ::testing::Test {
protected:
    void SetUp() override
    {
        files.clear();
        startup = std::make_unique<core::Startup>(core::startUp(core::AppPaths::forDirectory(dir.path())));
        startup->settings.imageDir = (dir / "images").string();
        window = std::make_unique<ui::MainWindow>(*startup, ui::MainWindow::Options { true, &messages });
        window->show();
        window->start();
        ASSERT_TRUE(processEventsUntil([&] { return window->devicesDetected(); }, 30000));
        ASSERT_TRUE(window->action(CommandId::ActionEject)->isEnabled()) << window->statusDeviceText().toStdString();
        files << QString::fromStdString(dir.write("music/first.wav", wavBytes(44100, 2, rampSamples(44100 * 3 + 700, 2, 1, 5))).string());
        files << QString::fromStdString(dir.write("music/second.wav", wavBytes(22050, 1, rampSamples(22050 * 2, 1, 9, 3))).string());
        if (haveProgram("lame")) {
            auto mp3 = dir / "music/third.mp3";
            auto made = runCommand("lame --quiet --resample 44.1 -b 128 --tt Third --ta Band " + shellQuote(files[0].toStdString()) + " " + shellQuote(mp3.string()));
            ASSERT_EQ(made.exitStatus, 0) << made.output;
            files << QString::fromStdString(mp3.string());
        }
        window->addPaths(files);
        window->waitForAdds();
        ASSERT_EQ(window->layout().size(), std::size_t(files.size()));
    }
    void TearDown() override
    {
        window.reset();
        core::setActiveLanguage(std::make_shared<core::Language>());
    }

    // Runs Burn Now!: `drive` acts on the dialog once it is shown; the dialog is closed once the
    // burn has ended (its Close button) and the end state is returned.
    burn::BurnState burnWith(std::function<void(ui::BurnDialog&)> drive)
    {
        burn::BurnState end = burn::BurnState::Parameters;
        window->burnDialogOpened = [&](ui::BurnDialog& dialog) {
            QObject::connect(&dialog, &ui::BurnDialog::progressChanged, &dialog, [this](int stage, int permille) {
                progress.emplace_back(stage, permille);
            });
            QObject::connect(&dialog, &ui::BurnDialog::endShown, &dialog, [&dialog, &end, this](int state) {
                end = burn::BurnState(state);
                failure = dialog.failureText();
                image = dialog.imageCue();
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("cancel")->click(); });
            });
            // Checks that end without a burn leave the parameters shown: the dialog is closed.
            QObject::connect(&dialog, &ui::BurnDialog::checksEnded, &dialog, [&dialog](bool started) {
                if (!started)
                    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton*>("cancel")->click(); });
            });
            QTimer::singleShot(0, &dialog, [&dialog, drive] { drive(dialog); });
        };
        window->runCommand(CommandId::ActionBurn);
        window->burnDialogOpened = nullptr;
        return end;
    }

    // Ticks the parameters as the user would, then presses OK.
    static void choose(ui::BurnDialog& dialog, bool write, bool normalize, bool cdText)
    {
        dialog.findChild<QRadioButton*>(write ? "write" : "simulate")->setChecked(true);
        dialog.findChild<QComboBox*>("speed")->setCurrentIndex(5);
        dialog.findChild<QCheckBox*>("normalize")->setChecked(normalize);
        dialog.findChild<QCheckBox*>("cdText")->setChecked(cdText);
        dialog.findChild<QPushButton*>("ok")->click();
    }

    CommandResult cli(std::string const& arguments)
    {
        return runCommand("ZUDEVADUD_CONFIG_DIR=" + shellQuote((dir / "cli").string()) + " " + shellQuote((binDir() / "zudevadud-cli").string()) + " " + arguments);
    }

    TempDir dir;
    RecordingMessages messages;
    std::unique_ptr<core::Startup> startup;
    std::unique_ptr<ui::MainWindow> window;
    QStringList files;
    std::vector<std::pair<int, int>> progress;
    QString failure;
    std::optional<std::filesystem::path> image;
};

std::string withExtension(std::filesystem::path path, char const* extension)
{
    return path.replace_extension(extension).string();
}

}

TEST_F(WindowBurn, ANormalizedBurnWithCdTextWritesWhatTheEngineMakes)
{
    auto end = burnWith([](ui::BurnDialog& dialog) { choose(dialog, true, true, true); });
    ASSERT_EQ(end, burn::BurnState::Success) << failure.toStdString() << messages.shown.join('\n').toStdString();
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(startup->settings.imageDisc, image->string()) << "the drive plays the disc it wrote";

    // Every stage was shown rising, in order: normalizing, table of contents, tracks, closing.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().first, 0);
    EXPECT_EQ(progress.back().first, 3);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_LE(progress[i - 1].first, progress[i].first);
        if (progress[i - 1].first == progress[i].first) {
            EXPECT_LE(progress[i - 1].second, progress[i].second) << "stage " << progress[i].first;
        }
    }
    bool trackMiddle = std::any_of(progress.begin(), progress.end(), [](auto p) { return p.first == 2 && p.second > 0 && p.second < 1000; });
    EXPECT_TRUE(trackMiddle) << "the track stage showed progress between 0 and 100 %";

    // The audio is what the engine's normalizing decode makes of the same files.
    std::string inputs;
    for (QString const& file : files)
        inputs += " " + shellQuote(file.toStdString());
    auto decoded = cli("decode --join --normalize -o " + shellQuote((dir / "expected.wav").string()) + inputs);
    ASSERT_EQ(decoded.exitStatus, 0) << decoded.output;
    std::string disc = readFile(withExtension(*image, ".bin"));
    std::string expected = readFile(dir / "expected.wav").substr(44);
    ASSERT_EQ(disc.size(), expected.size());
    EXPECT_TRUE(disc == expected);

    std::string sheet = readFile(*image);
    EXPECT_NE(sheet.find("TITLE \"first\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("TITLE \"" + startup->settings.albumTitle + "\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("TRACK 0" + std::to_string(files.size()) + " AUDIO"), std::string::npos) << sheet;
    EXPECT_TRUE(std::filesystem::exists(withExtension(*image, ".cdt")));

    // The peaks stay with the layout: the next burn does not scan again.
    for (std::size_t i = 0; i < window->layout().size(); ++i)
        EXPECT_TRUE(window->layout().row(i).entry.peakScanned) << i;
    EXPECT_TRUE(startup->settings.writeCdText);
    EXPECT_FALSE(startup->settings.simulate);
}

TEST_F(WindowBurn, AWriteFailingMidwayShowsTheErrorAndEjects)
{
    window->emulatedDrive()->planFault(emulator::Fault::checkCondition(scsi::mmc::kWrite10, 3, scsi::SenseData::make(3, 0x0C, 0x00)));
    auto end = burnWith([](ui::BurnDialog& dialog) { choose(dialog, true, false, false); });
    EXPECT_EQ(end, burn::BurnState::Error);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(image.has_value());
    EXPECT_TRUE(window->logWindow()->text().contains(failure.section('\n', 0, 0).trimmed())) << window->logWindow()->text().toStdString();
    EXPECT_EQ(window->layout().size(), std::size_t(files.size())) << "the layout is untouched";
    EXPECT_TRUE(startup->settings.imageDisc.empty()) << "no image is presented as complete";
}

TEST_F(WindowBurn, BadInputEndsOnTheErrorPageWithTheRealReason)
{
    struct Case {
        char const* what;
        std::function<void()> spoil;
        char const* reasonPart;
    };
    Case const cases[] = {
        { "a file deleted before the burn", [this] { std::filesystem::remove(files[1].toStdString()); }, "second.wav" },
        { "an image folder that cannot be made", [this] {
              dir.write("blocked", "a file, not a folder");
              startup->settings.imageDir = (dir / "blocked" / "images").string();
              window->emulatedDrive()->setRecorderOptions({ startup->settings.imageDir, emulator::BlankDisc::minutes(80) });
          }, "Not a directory" },
        { "a recorder that disappears", [this] { window->emulatedDrive()->planFault(emulator::Fault::deviceGone()); }, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.spoil();
        messages.answers = { ui::UserMessages::Answer::Yes };
        auto end = burnWith([](ui::BurnDialog& dialog) { choose(dialog, true, false, false); });
        // A recorder that is gone may already fail the checks; then nothing started at all.
        if (std::string(c.reasonPart).empty() && end == burn::BurnState::Parameters)
            continue;
        EXPECT_EQ(end, burn::BurnState::Error);
        EXPECT_FALSE(failure.isEmpty());
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.reasonPart)) || window->logWindow()->text().contains(QString::fromUtf8(c.reasonPart)))
            << failure.toStdString() << "\n" << window->logWindow()->text().toStdString();
        EXPECT_FALSE(image.has_value());
        EXPECT_TRUE(startup->settings.imageDisc.empty());
        EXPECT_EQ(window->layout().size(), std::size_t(files.size()));
    }
}

TEST_F(WindowBurn, CancelFromTheProgressPageEndsOnTheCanceledPage)
{
    // Cancelled at the first progress report (normalizing, or already writing on a fast
    // machine) and in the track stage. A cancel while writing ejects the disc: the next burn's
    // question about it is answered with Retry, which puts a blank disc in.
    messages.answers = { ui::UserMessages::Answer::Yes, ui::UserMessages::Answer::Yes };
    // The recorder stays busy from the 40th write on (past the lead-in), so the burn waits in the track stage
    // until it is cancelled, however fast the machine is.
    for (int stage : { 0, 2 }) {
        SCOPED_TRACE(stage);
        window->emulatedDrive()->clearFaults();
        window->emulatedDrive()->planFault(emulator::Fault::checkCondition(scsi::mmc::kWrite10, 40, scsi::SenseData::make(2, 0x04, 0x08), 0));
        auto end = burnWith([stage](ui::BurnDialog& dialog) {
            QObject::connect(&dialog, &ui::BurnDialog::progressChanged, &dialog, [&dialog, stage](int now, int) {
                if (now == stage && dialog.state() != burn::BurnState::Cancelled)
                    dialog.findChild<QPushButton*>("cancel")->click();
            });
            choose(dialog, true, true, false);
        });
        EXPECT_EQ(end, burn::BurnState::Cancelled);
        EXPECT_FALSE(image.has_value());
        // The recorder is free again for the next burn.
        ASSERT_TRUE(processEventsUntil([&] { return window->action(CommandId::ActionBurn)->isEnabled(); }));
        progress.clear();
    }
}

TEST_F(WindowBurn, AWrittenDiscIsExchangedOnRetryAndTooLongALayoutIsRefused)
{
    // A first burn leaves the written disc out of the drive; burning again asks for a blank one,
    // and Retry puts one into the emulated recorder.
    ASSERT_EQ(burnWith([](ui::BurnDialog& dialog) { choose(dialog, true, false, false); }), burn::BurnState::Success);
    messages.answers = { ui::UserMessages::Answer::Yes };
    messages.shown.clear();
    ASSERT_EQ(burnWith([](ui::BurnDialog& dialog) { choose(dialog, true, false, false); }), burn::BurnState::Success);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.front().contains("blank CD")) << messages.shown.front().toStdString();

    // A layout longer than the disc: string 213, nothing written, back to the parameters.
    for (std::size_t i = 0; i < window->layout().size(); ++i)
        window->layout().entryForBurnResults(i).cdBytes = 50 * 60 * 176400;
    messages.answers = { ui::UserMessages::Answer::Yes };
    messages.shown.clear();
    auto end = burnWith([](ui::BurnDialog& dialog) { choose(dialog, true, false, false); });
    EXPECT_EQ(end, burn::BurnState::Parameters);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last(), "The CD-R disc space is not enough to burn all the songs. Please delete some entries.");
}

TEST_F(WindowBurn, ClosingTheWindowWhileBurningAsksAndCancelsTheBurn)
{
    window->emulatedDrive()->planFault(emulator::Fault::checkCondition(scsi::mmc::kWrite10, 40, scsi::SenseData::make(2, 0x04, 0x08), 0));
    messages.answers = { ui::UserMessages::Answer::Yes, ui::UserMessages::Answer::No };
    bool closed = false;
    auto end = burnWith([this, &closed](ui::BurnDialog& dialog) {
        QObject::connect(&dialog, &ui::BurnDialog::progressChanged, &dialog, [this, &closed](int stage, int) {
            if (stage == 2 && !closed) {
                closed = true;
                QTimer::singleShot(0, window.get(), [this] { window->close(); });
            }
        });
        choose(dialog, true, false, false);
    });
    EXPECT_EQ(end, burn::BurnState::Cancelled);
    ASSERT_GE(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], "The CD-ROM is still busy, will you exit anyway?");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(std::filesystem::exists(startup->paths.settingsFile()));
}

TEST(CdTextDialog, OkStoresTheAlbumTextsAndCancelKeepsThem)
{
    core::Settings settings;
    settings.albumTitle = "Old";
    {
        ui::CdTextDialog dialog(settings);
        dialog.titleEdit()->setText("Live at the Harbour");
        dialog.artistEdit()->setText(QString::fromUtf8("Die Ärzte"));
        dialog.reject();
    }
    EXPECT_EQ(settings.albumTitle, "Old");
    ui::CdTextDialog dialog(settings);
    dialog.titleEdit()->setText("Live at the Harbour");
    dialog.artistEdit()->setText(QString::fromUtf8("Die Ärzte"));
    dialog.accept();
    EXPECT_EQ(settings.albumTitle, "Live at the Harbour");
    EXPECT_EQ(settings.albumArtist, "Die \xC3\x84rzte");
}
