// Both drivers against the emulated recorder, which checks each command as a recorder would and
// closes the disc into an image: what the drivers send must make a complete, correct disc.
#include "disc/cdtext/CdTextDecoder.h"
#include "disc/cdtext/CdTextPack.h"
#include "burn/driver/RecorderDriverFactory.h"
#include "burn/driver/ScriptedRecorder.h"
#include "emulator/recorder/RecorderOptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zd;
using namespace zd::test;

namespace {

// A deterministic byte per sector and offset, so a shifted, missing or reordered sector shows up
// as mismatches, e.g. LBA 1, offset 2 gives 13+6+5=24.
std::uint8_t patternByte(int lba, int offset) { return static_cast<std::uint8_t>(lba * 13 + offset * 3 + 5); }

// A blank 80-minute disc in the emulated recorder, with a driver of `kind` on the transport.
struct BlankDiscRecorder {
    TempDir dir;
    std::shared_ptr<emulator::EmulatedDrive> drive = emulator::EmulatedDrive::create();
    std::unique_ptr<scsi::Transport> transport;
    std::unique_ptr<burn::RecorderDriver> driver;
    burn::BurnPlan plan;

    explicit BlankDiscRecorder(scsi::RecorderDriverKind kind)
    {
        // The emulator gets the image directory and an 80-minute blank; closed discs are written
        // as images into dir.
        drive->setRecorderOptions({ dir.path(), emulator::BlankDisc::minutes(80) });
        EXPECT_TRUE(drive->insertBlankDisc());
        // The transport is given the emulated drive, so every command the driver sends reaches the
        // emulator.
        transport = std::make_unique<scsi::PassThroughTransport>(std::make_shared<NoDevices>(), drive, scsi::TransportOptions {});
        EXPECT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));
        driver = burn::createRecorderDriver({ kind, false }, transport.get());
        // Track lengths 400 and 350 make the 750 sectors the burn writes; the en dash, š, č and ž
        // lie outside ISO-8859-1 and test how CD-TEXT replaces them.
        plan.tracks = { { 400, 150, "Premi\u00E8re", "\u00C5sa" }, { 350, 150, "Druh\u00E1 \u2013 \u0161\u010D", "Bo\u017Eena" } };
        plan.albumTitle = "Album";
        plan.albumArtist = "Various";
    }

    // Writes the program area as the burn job does, in pieces of 25 frames, and closes the disc.
    bool burn(Burn& burn)
    {
        // The calls must come in this order: prepareDisc, startDisc, the sector writes, then
        // finishDisc.
        auto prepared = driver->prepareDisc(plan, burn.events, burn.cancel);
        if (!prepared) {
            burn.error = prepared.error().text;
            return false;
        }
        if (auto started = driver->startDisc(burn.events, burn.cancel); !started) {
            burn.error = started.error().text;
            return false;
        }
        std::vector<std::uint8_t> piece(25 * 2352);
        // 30 pieces of 25 frames cover LBAs 0 to 749, the whole program area.
        for (int lba = 0; lba < 750; lba += 25) {
            for (int f = 0; f < 25; ++f) {
                for (int i = 0; i < 2352; ++i)
                    piece[static_cast<std::size_t>(f * 2352 + i)] = patternByte(lba + f, i);
            }
            // A failed write returns without setting burn.error.
            if (!driver->writeSectors(lba, piece.data(), piece.size(), burn.cancel))
                return false;
        }
        auto finished = driver->finishDisc(750, burn.events, burn.cancel);
        if (!finished)
            burn.error = finished.error().text;
        return finished.ok();
    }
};

}

TEST(DriversOnTheEmulatedRecorder, BothModesCloseADiscWithItsAudioAndCdText)
{
    for (auto kind : { scsi::RecorderDriverKind::Mmc, scsi::RecorderDriverKind::Raw }) {
        BlankDiscRecorder recorder(kind);
        recorder.plan.writeCdText = true;
        Burn burn;
        ASSERT_TRUE(recorder.burn(burn)) << recorder.driver->name() << ": " << burn.error << " / "
                                         << (recorder.drive->lastRefusal() ? recorder.drive->lastRefusal()->why : std::string());
        // No event with the log! prefix may appear, so neither driver logged an error on a correct
        // run.
        EXPECT_TRUE(burn.events.withPrefix("log!").empty());

        auto image = recorder.drive->lastRecordedImage();
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->tracks, 2);
        EXPECT_EQ(image->sectors, 750);
        // Only the raw driver sends subchannel data, so only its image has a subchannel.
        EXPECT_EQ(image->subChannel.has_value(), kind == scsi::RecorderDriverKind::Raw);
        auto bin = readFile(image->bin);
        ASSERT_EQ(bin.size(), 750u * 2352);
        std::size_t wrong = 0;
        // Mismatches are counted rather than asserted per byte, so one failure reports the size of
        // the damage.
        for (std::size_t i = 0; i < bin.size(); ++i)
            wrong += static_cast<std::uint8_t>(bin[i]) != patternByte(static_cast<int>(i / 2352), static_cast<int>(i % 2352));
        EXPECT_EQ(wrong, 0u) << recorder.driver->name();

        ASSERT_TRUE(image->cdText.has_value()) << recorder.driver->name();
        auto packBytes = readFile(*image->cdText);
        ASSERT_EQ(packBytes.size() % disc::CdTextPack::kSize, 0u);
        std::vector<disc::CdTextPack> packs(packBytes.size() / disc::CdTextPack::kSize);
        for (std::size_t p = 0; p < packs.size(); ++p)
            std::copy_n(packBytes.begin() + static_cast<std::ptrdiff_t>(p * disc::CdTextPack::kSize), disc::CdTextPack::kSize, packs[p].bytes.begin());
        auto content = disc::readCdTextPacks(packs);
        auto const* block = content.block(0);
        ASSERT_NE(block, nullptr);
        // Pack 0x80 holds titles and 0x81 performers, where index 0 is the album; the texts come
        // back in ISO-8859-1, with the en dash as '-' and š, č, ž without their marks.
        EXPECT_EQ(block->text(0x80, 0), "Album");
        EXPECT_EQ(block->text(0x80, 1), "Premi\xE8re");
        EXPECT_EQ(block->text(0x81, 1), "\xC5sa");
        EXPECT_EQ(block->text(0x80, 2), "Druh\xE1 - sc");
        EXPECT_EQ(block->text(0x81, 2), "Bozena");

        // After a real burn the drive ejects the disc.
        EXPECT_EQ(recorder.drive->tray(), emulator::TrayState::Open) << "ejected after the burn";
    }
}

TEST(DriversOnTheEmulatedRecorder, ASimulationLeavesNoImageAndTheDiscBackInTheTray)
{
    for (auto kind : { scsi::RecorderDriverKind::Mmc, scsi::RecorderDriverKind::Raw }) {
        BlankDiscRecorder recorder(kind);
        recorder.plan.simulate = true;
        Burn burn;
        ASSERT_TRUE(recorder.burn(burn)) << recorder.driver->name() << ": " << burn.error;
        // A simulation records nothing and leaves the disc loaded and blank, ready for the real
        // burn.
        EXPECT_FALSE(recorder.drive->lastRecordedImage().has_value());
        EXPECT_EQ(recorder.drive->tray(), emulator::TrayState::Closed);
        auto disc = recorder.driver->readDiscInformation();
        ASSERT_TRUE(disc.ok());
        EXPECT_TRUE(disc->blank) << "the disc is still blank for the real burn";
    }
}
