#pragma once

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "disc/plan/DiscPlan.h"
#include "disc/subchannel/PqChannelEncoder.h"
#include "emulator/EmulatedDrive.h"
#include "emulator/recorder/RecorderOptions.h"
#include "support/ScsiFakes.h"
#include "scsi/transport/CommandBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zd::test {

// How the drive answered one command.
struct Answer {
    int status { 0 };
    int key { 0 };
    int asc { 0 };
    int ascq { 0 };
    std::size_t transferred { 0 };

    bool good() const { return status == 0; }
    std::string sense() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02X/%02X/%02X", key, asc, ascq);
        return status == 0 ? std::string("good") : std::string(text);
    }
};

// The host side of a burn: the command blocks a recorder driver sends, byte by byte as MMC
// lays them out, to an emulated drive.
class RecorderHost {
public:
    explicit RecorderHost(std::shared_ptr<emulator::EmulatedDrive> drive) : m_drive(std::move(drive)) { }
    emulator::EmulatedDrive& drive() { return *m_drive; }

    Answer send(scsi::Cdb const& cdb, std::span<std::uint8_t const> out = {}, std::span<std::uint8_t> in = {})
    {
        scsi::ScsiRequest request(cdb);
        request.outData = out;
        request.inData = in;
        auto s = m_drive->execute(request);
        EXPECT_TRUE(s.delivered) << s.failure;
        return { s.status, s.sense.key, s.sense.asc, s.sense.ascq, s.transferred };
    }

    // READ DISC INFORMATION, 34 bytes.
    std::vector<std::uint8_t> discInformation(Answer* answer = nullptr)
    {
        std::vector<std::uint8_t> reply(34);
        auto a = send(scsi::Cdb { 0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0 }, {}, reply);
        if (answer)
            *answer = a;
        return reply;
    }
    // The lead-in length a driver derives from the disc information.
    int leadInLength()
    {
        auto info = discInformation();
        disc::Msf start { info[17], info[18], info[19] };
        return start.frames() < 360000 ? 4500 : 450000 - start.frames();
    }
    disc::Msf leadInStart()
    {
        auto info = discInformation();
        return { info[17], info[18], info[19] };
    }

    // MODE SENSE of page 5, then MODE SELECT of it changed as the drivers change it.
    Answer selectWriteParameters(int writeType, int dataBlockType, bool testWrite)
    {
        std::vector<std::uint8_t> sense(56 + 108);
        auto a = send(scsi::modeSense10Cdb(0x05, 56), {}, sense);
        if (!a.good())
            return a;
        std::size_t pageLength = sense[9] + 2u;
        std::vector<std::uint8_t> list(sense.begin(), sense.begin() + 8 + static_cast<std::ptrdiff_t>(pageLength));
        list[0] = list[1] = list[4] = list[5] = 0;
        list[6] = list[7] = 0;
        std::uint8_t* page = list.data() + 8;
        page[0] &= 0x7F;
        page[2] = static_cast<std::uint8_t>((page[2] & 0xE0) | writeType | (testWrite ? 0x10 : 0));
        page[3] = writeType == 3 ? 0 : (page[3] & 0x3F);
        page[4] = static_cast<std::uint8_t>((page[4] & 0xF0) | dataBlockType);
        page[8] = 0;
        return modeSelect(list);
    }
    Answer modeSelect(std::vector<std::uint8_t> const& list)
    {
        scsi::Cdb cdb { 0x55, 0x10, 0, 0, 0, 0, 0, 0, 0, 0 };
        cdb.putBigEndian(7, static_cast<std::uint32_t>(list.size()), 2);
        return send(cdb, list);
    }
    Answer sendCueSheet(std::span<std::uint8_t const> sheet)
    {
        scsi::Cdb cdb { 0x5D, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        cdb.putBigEndian(6, static_cast<std::uint32_t>(sheet.size()), 3);
        return send(cdb, sheet);
    }
    // WRITE(10); with `retryBusy` set it is sent again while the drive answers NOT READY, long
    // write in progress, as the drivers do.
    Answer write(int lba, int count, std::span<std::uint8_t const> data)
    {
        scsi::Cdb cdb { 0x2A, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        cdb.putBigEndian(2, static_cast<std::uint32_t>(lba), 4);
        cdb.putBigEndian(7, static_cast<std::uint32_t>(count), 2);
        while (true) {
            auto answer = send(cdb, data);
            bool busy = answer.key == 2 && answer.asc == 0x04 && (answer.ascq == 0x07 || answer.ascq == 0x08);
            if (!busy || !retryBusy)
                return answer;
            ++busyAnswers;
        }
    }
    bool retryBusy { false };
    int busyAnswers { 0 };
    Answer synchronizeCache() { return send(scsi::Cdb { 0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0 }); }
    Answer setSpeed(int kbPerSecond)
    {
        scsi::Cdb cdb { 0xBB, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0 };
        cdb.putBigEndian(4, static_cast<std::uint32_t>(kbPerSecond), 2);
        return send(cdb);
    }
    Answer sendOpc() { return send(scsi::Cdb { 0x54, 0x01, 0, 0, 0, 0, 0, 0, 0, 0 }); }
    Answer readTrackInformation()
    {
        std::vector<std::uint8_t> reply(16);
        return send(scsi::Cdb { 0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 16, 0 }, {}, reply);
    }
    Answer testUnitReady() { return send(scsi::testUnitReadyCdb()); }
    Answer eject() { return send(scsi::ejectCdb()); }
    Answer load() { return send(scsi::loadCdb()); }

private:
    std::shared_ptr<emulator::EmulatedDrive> m_drive;
};

// A short disc layout with its CD-TEXT, as the session-at-once driver prepares it.
struct SmallDisc {
    std::vector<int> trackFrames;
    std::string albumTitle;
    std::string albumArtist;
    std::vector<std::string> titles;
    std::vector<std::string> artists;

    int totalFrames() const
    {
        int total = 0;
        for (int frames : trackFrames)
            total += frames;
        return total;
    }
    std::vector<std::uint8_t> audio() const { return expectedSectors(0, totalFrames()); }
};

}

namespace zd::test {

// The disc layout model of `disc` as the session-at-once driver builds it, with CD-TEXT in block
// 0 (English) when asked for.
inline disc::DiscPlan makePlan(SmallDisc const& disc, bool cdText)
{
    disc::DiscPlan plan;
    for (int frames : disc.trackFrames) {
        disc::PlannedTrack track;
        track.length = disc::Msf::fromFrames(frames);
        EXPECT_TRUE(plan.appendTrack(track).ok());
    }
    if (cdText) {
        plan.setCdTextLanguage(0, 0x09);
        plan.addCdTextItem(0, disc::CdTextItem::utf8Text(disc::cdtext::kTitle, 0, disc.albumTitle));
        plan.addCdTextItem(0, disc::CdTextItem::utf8Text(disc::cdtext::kPerformer, 0, disc.albumArtist));
        for (std::size_t i = 0; i < disc.trackFrames.size(); ++i) {
            plan.addCdTextItem(static_cast<int>(i) + 1, disc::CdTextItem::utf8Text(disc::cdtext::kTitle, 0, disc.titles[i]));
            plan.addCdTextItem(static_cast<int>(i) + 1, disc::CdTextItem::utf8Text(disc::cdtext::kPerformer, 0, disc.artists[i]));
        }
    }
    return plan;
}

// The CD-TEXT lead-in: `length` sectors from LBA -length - 150, one R-W block each, cycling the
// blocks, in commands of at most 266 sectors.
inline Answer writeCdTextLeadIn(RecorderHost& host, std::vector<disc::PwSubChannel96> const& blocks, int length)
{
    int first = -length - 150;
    std::size_t next = 0;
    std::vector<std::uint8_t> data;
    for (int sent = 0; sent < length;) {
        int count = std::min(266, length - sent);
        data.clear();
        for (int i = 0; i < count; ++i) {
            auto bytes = blocks[next].bytes();
            data.insert(data.end(), bytes.begin(), bytes.end());
            next = (next + 1) % blocks.size();
        }
        auto answer = host.write(first + sent, count, data);
        if (!answer.good())
            return answer;
        sent += count;
    }
    return {};
}

// The first track's two-second pause: 15 writes of 10 silent frames from LBA -150.
inline Answer writeFirstPause(RecorderHost& host)
{
    std::vector<std::uint8_t> silence(10 * 2352);
    for (int lba = -150; lba < 0; lba += 10) {
        auto answer = host.write(lba, 10, silence);
        if (!answer.good())
            return answer;
    }
    return {};
}

// The program area in writes of 25 frames and a last shorter one.
inline Answer writeProgramArea(RecorderHost& host, std::span<std::uint8_t const> audio)
{
    int frames = static_cast<int>(audio.size() / 2352);
    for (int lba = 0; lba < frames; lba += 25) {
        int count = std::min(25, frames - lba);
        auto answer = host.write(lba, count, audio.subspan(static_cast<std::size_t>(lba) * 2352, static_cast<std::size_t>(count) * 2352));
        if (!answer.good())
            return answer;
    }
    return {};
}

// Raw blocks for `sectors` sectors from `first`, audio from `audio` (silence when empty), in
// writes of 25 sectors. With `cdText` (96-byte blocks only) the lead-in sectors also carry its
// R-W blocks, cycling.
inline Answer writeRawSectors(RecorderHost& host, disc::PqChannelEncoder& encoder, int first, int sectors, std::span<std::uint8_t const> audio,
    std::vector<disc::PwSubChannel96> const* cdText = nullptr)
{
    std::size_t nextRw = 0;
    std::vector<std::uint8_t> silence(25 * 2352);
    std::vector<std::uint8_t> blocks(25 * static_cast<std::size_t>(encoder.blockSize()));
    for (int done = 0; done < sectors; done += 25) {
        int count = std::min(25, sectors - done);
        auto source = audio.empty() ? std::span<std::uint8_t const>(silence)
                                    : audio.subspan(static_cast<std::size_t>(done) * 2352);
        auto out = std::span(blocks).first(static_cast<std::size_t>(count) * encoder.blockSize());
        EXPECT_TRUE(encoder.encodeBlocks(first + done, source, count, out).ok());
        for (int i = 0; cdText && i < count && first + done + i < -150; ++i) {
            std::uint8_t* sub = out.data() + static_cast<std::size_t>(i) * encoder.blockSize() + 2352;
            auto const* rw = (*cdText)[nextRw].data();
            for (int k = 0; k < 96; ++k)
                sub[k] |= rw[k] & 0x3F;
            nextRw = (nextRw + 1) % cdText->size();
        }
        auto answer = host.write(first + done, count, out);
        if (!answer.good())
            return answer;
    }
    return {};
}

// A drive with a blank 80-minute disc whose images go to a fresh folder.
struct Recorder {
    TempDir dir;
    std::shared_ptr<emulator::EmulatedDrive> drive = emulator::EmulatedDrive::create();
    RecorderHost host { drive };

    Recorder()
    {
        drive->setRecorderOptions({ images(), emulator::BlankDisc::minutes(80) });
        EXPECT_TRUE(drive->insertBlankDisc().ok());
    }
    std::filesystem::path images() const { return dir / "Images"; }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto const& entry : std::filesystem::directory_iterator(images(), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The session-at-once driver's whole burn on the host side; the answer of the first command the
// drive refused, or good.
inline Answer burnSessionAtOnce(RecorderHost& host, disc::DiscPlan const& plan, bool cdText, std::span<std::uint8_t const> audio, bool testWrite = false)
{
    EXPECT_TRUE(host.testUnitReady().good());
    EXPECT_TRUE(host.setSpeed(0xFFFF).good());
    int leadIn = host.leadInLength();
    disc::CdTextEncoder encoder(plan);
    if (cdText) {
        EXPECT_TRUE(encoder.encode().ok());
    }
    if (auto a = host.selectWriteParameters(2, 0, testWrite); !a.good())
        return a;
    if (!testWrite) {
        EXPECT_TRUE(host.sendOpc().good());
    }
    EXPECT_TRUE(host.readTrackInformation().good());
    auto sheet = disc::buildMmcCueSheet(plan, cdText ? disc::LeadInRw::CdTextFromHost : disc::LeadInRw::ByRecorder);
    EXPECT_TRUE(sheet.ok());
    if (auto a = host.sendCueSheet(disc::cueSheetBytes(*sheet)); !a.good())
        return a;
    if (cdText) {
        if (auto a = writeCdTextLeadIn(host, encoder.subChannelBlocks(), leadIn); !a.good())
            return a;
    }
    if (auto a = writeFirstPause(host); !a.good())
        return a;
    if (auto a = writeProgramArea(host, audio); !a.good())
        return a;
    EXPECT_TRUE(host.testUnitReady().good());
    return host.synchronizeCache();
}


// The raw-mode driver's preparation: the disc's lead-in, the write parameters, and its own
// sub-channel encoder on the raw cue sheet of the tracks (pauses of 150 frames).
struct RawJob {
    disc::PqChannelEncoder encoder;
    disc::Msf leadInStart;
    int leadInLength { 0 };

    Answer prepare(RecorderHost& host, std::vector<int> const& frames, int dataBlockType)
    {
        leadInStart = host.leadInStart();
        leadInLength = host.leadInLength();
        if (auto a = host.selectWriteParameters(3, dataBlockType, false); !a.good())
            return a;
        std::vector<int> pregaps(frames.size(), 150);
        auto sheet = disc::buildRawCueSheet(frames, pregaps);
        EXPECT_TRUE(sheet.ok());
        auto prototype = disc::SubChannel::create(dataBlockType == 1 ? disc::SubChannelFormat::Pq16 : disc::SubChannelFormat::Pw96, disc::QMode::Position);
        EXPECT_TRUE(encoder.setCueSheet(*prototype, 0, disc::cueSheetBytes(*sheet), leadInStart).ok());
        return {};
    }
    int firstLba() const { return leadInStart.frames() - 450150; }
    // The lead-in and the first track's pause.
    Answer writeLeadIn(RecorderHost& host, std::vector<disc::PwSubChannel96> const* cdText = nullptr)
    {
        return writeRawSectors(host, encoder, firstLba(), leadInLength + 150, {}, cdText);
    }
};

}
