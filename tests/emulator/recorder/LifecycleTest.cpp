/*
 * Drives the emulated recorder through whole burns with the RecorderHost helpers: test writes,
 * interrupted burns, busy and failing writes, image naming, folder creation, and settings taken
 * from the machine environment. Each Recorder owns a temporary folder and a drive holding a blank
 * 80-minute disc. Results are read back through READ DISC INFORMATION, lastRecordedImage,
 * lastRefusal and the image folder's listing. Disc state survives eject and load, so a spoiled or
 * written disc stays that way until insertBlankDisc.
 */
#include "emulator/MachineDevices.h"
#include "RecorderHost.h"

#include "emulator/recorder/ImageFiles.h"
#include "emulator/recorder/RecorderFaults.h"
#include "scsi/identify/DetectDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zd;
using namespace zd::test;

namespace {

// Two tracks of 200 and 130 frames, with album and per-track titles and performers to fill the
// CD-TEXT.
SmallDisc plainDisc() { return { { 200, 130 }, "Album", "Artist", { "One", "Two" }, { "A", "B" } }; }

// Disc status is the low two bits of byte 2 of the disc information: 0 blank, 1 incomplete, 2
// complete.
int discStatus(RecorderHost& host) { return host.discInformation()[2] & 0x03; }

// Yields empty text when nothing was refused, so it can be streamed into any failure message.
std::string whyRefused(emulator::EmulatedDrive const& drive) { return drive.lastRefusal().value_or(emulator::Refusal {}).why; }

}

// A simulation must pass every drive check yet leave no files, no recorded image and a blank disc,
// so the real burn can follow on the same disc.
TEST(RecorderLifecycle, ATestWriteChecksEverythingAndWritesNoImage)
{
    Recorder recorder;
    auto disc = plainDisc();
    disc::DiscPlan plan = makePlan(disc, true);
    // The first true asks for CD-TEXT; the last true makes it a test write.
    auto answer = burnSessionAtOnce(recorder.host, plan, true, disc.audio(), true);
    ASSERT_TRUE(answer.good()) << answer.sense() << " " << whyRefused(*recorder.drive);
    EXPECT_TRUE(recorder.files().empty());
    EXPECT_FALSE(recorder.drive->lastRecordedImage().has_value());
    EXPECT_EQ(discStatus(recorder.host), 0) << "the disc stays blank";

    // The driver ejects and loads after a simulation; the real burn follows on the same disc.
    EXPECT_TRUE(recorder.host.eject().good());
    EXPECT_TRUE(recorder.host.load().good());
    answer = burnSessionAtOnce(recorder.host, plan, true, disc.audio());
    ASSERT_TRUE(answer.good()) << answer.sense();
    EXPECT_TRUE(recorder.drive->lastRecordedImage().has_value());
}

// The burn stops after 100 of 330 program sectors. Temporary files exist while it runs and eject
// removes them. The disc stays incomplete, so a new cue sheet is refused.
TEST(RecorderLifecycle, AnInterruptedBurnLeavesNoImageAndASpoiledDisc)
{
    Recorder recorder;
    auto& host = recorder.host;
    auto disc = plainDisc();
    disc::DiscPlan plan = makePlan(disc, false);
    auto sheet = disc::buildMmcCueSheet(plan, disc::LeadInRw::ByRecorder);
    // Write type 2 (session at once), data block type 0, no test write.
    ASSERT_TRUE(host.selectWriteParameters(2, 0, false).good());
    ASSERT_TRUE(host.sendCueSheet(disc::cueSheetBytes(*sheet)).good());
    ASSERT_TRUE(writeFirstPause(host).good());
    auto audio = disc.audio();
    // Only the first 100 of the 330 audio sectors are sent, so the burn never reaches its end.
    ASSERT_TRUE(writeProgramArea(host, std::span(audio).first(100 * 2352)).good());
    EXPECT_EQ(discStatus(host), 1) << "incomplete while written";
    EXPECT_FALSE(recorder.files().empty()) << "the temporary files exist while the burn runs";
    // SYNCHRONIZE CACHE succeeds mid-burn but finishes nothing, as the absent image confirms.
    EXPECT_TRUE(host.synchronizeCache().good()) << "a flush before the end closes nothing";
    EXPECT_FALSE(recorder.drive->lastRecordedImage().has_value());

    EXPECT_TRUE(host.eject().good());
    EXPECT_TRUE(recorder.files().empty()) << "no image, complete or partial";
    EXPECT_TRUE(host.load().good());
    EXPECT_TRUE(host.testUnitReady().good());
    EXPECT_EQ(discStatus(host), 1) << "a spoiled disc is not blank";
    // 05/2C/00 is a command sequence error: the spoiled disc accepts no new cue sheet.
    EXPECT_EQ(host.sendCueSheet(disc::cueSheetBytes(*sheet)).sense(), "05/2C/00");

    // Only a fresh blank disc clears the spoiled state.
    ASSERT_TRUE(recorder.drive->insertBlankDisc().ok());
    EXPECT_EQ(discStatus(host), 0);
}

// Three recorders, each with its own fault: busy writes the host re-sends, a failing write that
// leaves no trace, and a not-ready window.
TEST(RecorderLifecycle, BusyAnswersAreRetriedAndAFailedWriteLeavesNothing)
{
    auto disc = plainDisc();
    disc::DiscPlan plan = makePlan(disc, true);
    {
        Recorder recorder;
        recorder.host.retryBusy = true;
        // Five busy answers are expected, each re-sent by RecorderHost::write because retryBusy is
        // set.
        recorder.drive->planFault(emulator::recorderfaults::busyWrites(50, 5));
        auto answer = burnSessionAtOnce(recorder.host, plan, true, disc.audio());
        ASSERT_TRUE(answer.good()) << answer.sense();
        EXPECT_EQ(recorder.host.busyAnswers, 5);
        auto image = recorder.drive->lastRecordedImage();
        ASSERT_TRUE(image.has_value());
        auto audio = disc.audio();
        // A byte-for-byte match shows no busy write was dropped or doubled.
        EXPECT_TRUE(readFile(image->bin) == std::string(audio.begin(), audio.end())) << "a busy write is sent again, not lost";
    }
    {
        Recorder recorder;
        recorder.drive->planFault(emulator::recorderfaults::failingWrite(60));
        // 03/0C/00 is a write error; the burn ends at the first refused command.
        EXPECT_EQ(burnSessionAtOnce(recorder.host, plan, true, disc.audio()).sense(), "03/0C/00");
        EXPECT_TRUE(recorder.host.eject().good()) << "the burn job ejects the disc after a failure";
        EXPECT_TRUE(recorder.files().empty());
        EXPECT_FALSE(recorder.drive->lastRecordedImage().has_value());
    }
    {
        Recorder recorder;
        recorder.drive->planFault(emulator::recorderfaults::notReadyFor(2));
        // Two calls answer not ready, then the drive is ready, so the fault covers exactly the
        // planned calls.
        EXPECT_EQ(recorder.host.testUnitReady().sense(), "02/04/01");
        EXPECT_EQ(recorder.host.testUnitReady().sense(), "02/04/01");
        EXPECT_TRUE(recorder.host.testUnitReady().good());
    }
}

// Two burns into one folder get different cue names and each bin keeps its own audio; without
// CD-TEXT only .bin and .cue files appear.
TEST(RecorderLifecycle, ImagesNeverOverwriteEachOther)
{
    Recorder recorder;
    SmallDisc first { { 120 }, "", "", { "" }, { "" } };
    SmallDisc second { { 90 }, "", "", { "" }, { "" } };
    auto audio = first.audio();
    ASSERT_TRUE(burnSessionAtOnce(recorder.host, makePlan(first, false), false, audio).good());
    auto one = *recorder.drive->lastRecordedImage();
    ASSERT_TRUE(recorder.drive->insertBlankDisc().ok());
    // A constant 0x5A fill makes the second image's audio differ from the first.
    std::vector<std::uint8_t> other(90 * 2352, 0x5A);
    ASSERT_TRUE(burnSessionAtOnce(recorder.host, makePlan(second, false), false, other).good());
    auto two = *recorder.drive->lastRecordedImage();
    EXPECT_NE(one.cue, two.cue);
    EXPECT_TRUE(readFile(one.bin) == std::string(audio.begin(), audio.end()));
    EXPECT_TRUE(readFile(two.bin) == std::string(other.begin(), other.end()));
    EXPECT_EQ(recorder.files().size(), 4u) << "two .bin and two .cue, no CD-TEXT";

}

// A base name counts as taken whatever the extension. The first image takes the plain name and the
// second takes (2); the existing .sub file holds (3), so the third gets (4).
TEST(RecorderLifecycle, ATakenNameGetsTheNextNumber)
{
    TempDir dir;
    dir.write("Zudevadud X (3).sub", "any file of the name counts");
    disc::ImageLayout layout { { { 1, 0, {}, { { 1, 0 } } } }, 1, {} };
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<emulator::ImageFiles> files;
        // create and finish return an error only on failure, so an empty optional means success.
        ASSERT_FALSE(emulator::ImageFiles::create(dir.path(), false, files).has_value());
        ASSERT_FALSE(files->appendSilence(1).has_value());
        emulator::RecordedImage image;
        ASSERT_FALSE(files->finish("Zudevadud X", layout, {}, image).has_value());
        names.push_back(image.cue.filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Zudevadud X.cue", "Zudevadud X (2).cue", "Zudevadud X (4).cue" }));
}

// A plain file named Images blocks the creation of Images/Sub. The cue sheet is refused with
// 03/0C/00, and the refusal text names the folder.
TEST(RecorderLifecycle, AnImageFolderThatCannotBeMadeFailsTheCueSheet)
{
    Recorder recorder;
    recorder.dir.write("Images", "a file where the folder should be");
    recorder.drive->setRecorderOptions({ recorder.images() / "Sub", emulator::BlankDisc::minutes(80) });
    auto disc = plainDisc();
    auto answer = burnSessionAtOnce(recorder.host, makePlan(disc, false), false, disc.audio());
    EXPECT_EQ(answer.sense(), "03/0C/00");
    EXPECT_NE(whyRefused(*recorder.drive).find("the image folder " + (recorder.images() / "Sub").string() + " cannot be created"),
        std::string::npos) << whyRefused(*recorder.drive);
}

// The machine drive takes imageDir as its output folder, imageCapacity as the blank disc's length,
// and imageDisc as a written disc to load. defaultImageDir uses XDG_MUSIC_DIR when it is set and
// HOME/Music otherwise.
TEST(RecorderLifecycle, TheMachineDriveTakesItsSettings)
{
    TempDir dir;
    core::Settings settings;
    settings.useImageRecorder = true;
    settings.imageDir = (dir / "Images").string();
    settings.imageCapacity = 74;
    auto environment = emulator::machineDevices(settings);
    auto drive = std::dynamic_pointer_cast<emulator::EmulatedDrive>(environment.emulated);
    ASSERT_TRUE(drive);
    RecorderHost host(drive);
    auto info = host.discInformation();
    EXPECT_EQ(info[2] & 0x03, 0) << "a blank disc while ImageDisc is empty";
    // Bytes 21 to 23 give the last possible lead-out start as MSF: 74:00:00 for a 74-minute disc.
    EXPECT_EQ((std::vector<int> { info[21], info[22], info[23] }), (std::vector<int> { 74, 0, 0 }));
    auto disc = plainDisc();
    ASSERT_TRUE(burnSessionAtOnce(host, makePlan(disc, false), false, disc.audio()).good());
    EXPECT_EQ(drive->lastRecordedImage()->cue.parent_path(), dir / "Images");

    settings.imageDisc = drive->lastRecordedImage()->cue.string();
    auto again = std::dynamic_pointer_cast<emulator::EmulatedDrive>(emulator::machineDevices(settings).emulated);
    RecorderHost reader(again);
    // 0x0E means a complete disc whose last session is also complete.
    EXPECT_EQ(reader.discInformation()[2], 0x0E) << "ImageDisc names a written disc";

    // The variable is saved because the test changes the process environment.
    char const* music = std::getenv("XDG_MUSIC_DIR");
    std::string saved = music ? music : "";
    ::setenv("XDG_MUSIC_DIR", "/srv/music", 1);
    EXPECT_EQ(core::defaultImageDir(), "/srv/music/Zudevadud Images");
    ::unsetenv("XDG_MUSIC_DIR");
    EXPECT_EQ(core::defaultImageDir(), std::string(std::getenv("HOME")) + "/Music/Zudevadud Images");
    // It is restored only if it was set before; otherwise it stays unset.
    if (music)
        ::setenv("XDG_MUSIC_DIR", saved.c_str(), 1);
}
