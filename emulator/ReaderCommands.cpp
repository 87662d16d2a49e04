/*
 * Answers the read-side commands of the emulated drive from the shared drive state: each handler
 * decodes its CDB fields, checks tray and disc, and returns a CommandReply that is either good,
 * optionally with a byte count, or CHECK CONDITION with sense key, ASC and ASCQ. READ (10), READ
 * CD and the vendor CD-DA reads all go through sendAudioSectors. It checks the range against the
 * lead-out and refuses any range that touches a non-audio track before copying whole sectors into
 * the context's input buffer. The play commands only record a start and end in the state. START
 * STOP UNIT and PREVENT ALLOW MEDIUM REMOVAL change the tray and removal state, and
 * installReaderCommands binds each handler to its opcode.
 */
#include "emulator/EmulatedDrive.h"
#include "emulator/MmcReplies.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"

namespace zd::emulator {

namespace {

using namespace scsi;


// Shorthands for the ILLEGAL REQUEST replies the handlers below use for a bad CDB field, an
// address outside the disc, and a request that reaches a track they do not serve.
CommandReply invalidField() { return CommandReply::check(scsi::sense::kIllegalRequest, 0x24, 0x00); }
CommandReply outOfRange() { return CommandReply::check(scsi::sense::kIllegalRequest, 0x21, 0x00); }
CommandReply illegalModeForTrack() { return CommandReply::check(scsi::sense::kIllegalRequest, 0x64, 0x00); }

// NOT READY, medium not present: tray open or closed on nothing.
std::optional<CommandReply> needDisc(CommandContext const& context)
{
    if (context.state.disc)
        return std::nullopt;
    // ASCQ 02 when the tray is open and 01 when it is closed but empty, so a host can tell the two
    // cases apart.
    return CommandReply::check(scsi::sense::kNotReady, 0x3A, context.state.tray == TrayState::Open ? 0x02 : 0x01);
}

// Copies audio sectors to the host after checking that they exist and are audio.
CommandReply sendAudioSectors(CommandContext& context, std::int64_t lba, std::int64_t count)
{
    if (auto missing = needDisc(context))
        return *missing;
    auto const& disc = *context.state.disc;
    // The sum is taken in 64 bits, so a large count from a 24- or 32-bit CDB field cannot wrap;
    // e.g. lba 1000 and count 500 on a disc whose lead-out is at 1400 are refused because 1500 >
    // 1400.
    if (lba < 0 || count < 0 || lba + count > disc.layout().leadOutLba)
        return outOfRange();
    // A zero-length read still needs a disc and a valid address, but it moves no data.
    if (count == 0)
        return CommandReply::good();
    auto const& tracks = disc.layout().tracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // The first track's span starts at LBA 0 whatever its own start, so sectors before it are
        // judged by the first track; each span ends where the next track starts, and the last one
        // ends at the lead-out.
        std::int64_t start = i == 0 ? 0 : tracks[i].startLba;
        std::int64_t end = i + 1 < tracks.size() ? tracks[i + 1].startLba : disc.layout().leadOutLba;
        // This is a half-open overlap test: [lba, lba+count) meets [start, end) when each starts
        // before the other ends. Reading sectors 100-109 while a data track covers 105-199 is
        // refused, even though 100-104 are audio.
        if (!tracks[i].audio && start < lba + count && end > lba)
            return illegalModeForTrack();
    }
    // Every sector is copied whole at disc::kSectorBytes each; a host buffer smaller than that is
    // a failed transfer rather than a CHECK CONDITION, and nothing is read.
    auto bytes = static_cast<std::size_t>(count) * disc::kSectorBytes;
    if (context.in.size() < bytes)
        return CommandReply::failedTransfer(core::text::format("the command moves %zu bytes but the buffer holds %zu", bytes, context.in.size()));
    // The 32-bit casts stay in range because lba + count was already checked against the lead-out.
    if (auto status = disc.readSectors(static_cast<std::int32_t>(lba), static_cast<std::int32_t>(count), context.in); !status)
        return CommandReply::check(scsi::sense::kMediumError, 0x11, 0x00); // unrecovered read error
    // The good reply carries the number of bytes placed in the buffer.
    return CommandReply::good(bytes);
}

CommandReply testUnitReady(CommandContext& context)
{
    if (auto missing = needDisc(context))
        return *missing;
    return CommandReply::good();
}

CommandReply inquiry(CommandContext& context)
{
    if (context.cdb.bytes[1] & 0x01) // vital product data pages are not offered
        return invalidField();
    // The reply is built from the drive's identity, and sendData is given the allocation length
    // from CDB bytes 3-4.
    auto reply = inquiryReply(context.drive.identity());
    return context.sendData(reply, context.cdb.bigEndian(3, 2));
}

CommandReply modeSense10(CommandContext& context)
{
    // Byte 2 holds the page control in its top two bits and the page code in the rest.
    std::uint8_t page = context.cdb.bytes[2] & scsi::mmc::kPageCodeMask;
    int pageControl = context.cdb.bytes[2] >> 6;
    if (pageControl == 3) // saved values are not kept
        return CommandReply::check(scsi::sense::kIllegalRequest, 0x39, 0x00);
    std::vector<std::uint8_t> pages;
    for (auto const& [code, bytes] : context.state.modePages) {
        if (page == scsi::mmc::kPageCodeMask || page == code) // 3F asks for every page
            pages.insert(pages.end(), bytes.begin(), bytes.end());
    }
    // A page code that matches no stored page is an invalid field, and so is a request for all
    // pages when none are stored.
    if (pages.empty())
        return invalidField();
    // Page control 0 and 2 both get the stored bytes; only 1 is passed on as a request for
    // changeable values.
    auto reply = modeSenseReply(pages, pageControl == 1);
    return context.sendData(reply, context.cdb.bigEndian(7, 2));
}

CommandReply readToc(CommandContext& context)
{
    if (auto missing = needDisc(context))
        return *missing;
    // The format is in byte 2 (MMC); older hosts put it in the top bits of byte 9.
    int format = context.cdb.bytes[2] & 0x0F;
    // Byte 9 is read only when byte 2 gives format 0; e.g. byte 2 = 0 and byte 9 = 0x40 give
    // format 1, which is refused.
    if (format == 0)
        format = context.cdb.bytes[9] >> 6;
    if (format != 0)
        return invalidField();
    // The MSF bit of byte 1 selects minute:second:frame addresses over LBAs.
    auto addressing = (context.cdb.bytes[1] & 0x02) ? scsi::TocAddressing::Msf : scsi::TocAddressing::Lba;
    // Byte 6 is the starting track; an empty reply from tocReply for it is answered as an invalid
    // field.
    auto reply = tocReply(context.state.disc->layout(), addressing, context.cdb.bytes[6]);
    if (reply.empty())
        return invalidField();
    return context.sendData(reply, context.cdb.bigEndian(7, 2));
}

CommandReply readCd(CommandContext& context)
{
    // The expected sector type sits in bits 2-4 of byte 1; type 0 (any) and type 1 (CD-DA) are let
    // through.
    int expectedType = (context.cdb.bytes[1] >> 2) & 0x07;
    if (expectedType > 1) // only CD-DA sectors are played back
        return illegalModeForTrack();
    if (context.cdb.bytes[10] != 0) // no sub-channel data
        return invalidField();
    // The address is read as signed 32 bits, so addresses before LBA 0 arrive negative and the
    // range check refuses them.
    std::int64_t lba = static_cast<std::int32_t>(context.cdb.bigEndian(2, 4));
    std::int64_t count = context.cdb.bigEndian(6, 3);
    // Any selection of main channel fields gives the whole 2352 bytes of an audio sector; none
    // moves nothing.
    if ((context.cdb.bytes[9] & 0xF8) == 0) {
        if (auto missing = needDisc(context))
            return *missing;
        return CommandReply::good();
    }
    return sendAudioSectors(context, lba, count);
}

CommandReply read10(CommandContext& context)
{
    // The 16-bit transfer length is in bytes 7-8; installReaderCommands also binds this handler to
    // the NEC CD-DA opcode.
    return sendAudioSectors(context, static_cast<std::int32_t>(context.cdb.bigEndian(2, 4)), context.cdb.bigEndian(7, 2));
}

CommandReply readCdDaVendor(CommandContext& context)
{
    if (context.cdb.bytes[10] != 0) // audio alone, no sub-channel
        return invalidField();
    // Here the transfer length is a full 32-bit field in bytes 6-9.
    return sendAudioSectors(context, static_cast<std::int32_t>(context.cdb.bigEndian(2, 4)), context.cdb.bigEndian(6, 4));
}

// Checks the disc, the range and that the track holding the first sector is audio, then records
// the range as playing; no sectors move. Only the starting track's audio flag is checked.
CommandReply playAudio(CommandContext& context, std::int64_t lba, std::int64_t count)
{
    if (auto missing = needDisc(context))
        return *missing;
    auto const& layout = context.state.disc->layout();
    if (lba < 0 || count < 0 || lba + count > layout.leadOutLba)
        return outOfRange();
    if (count == 0)
        return CommandReply::good();
    auto const* track = layout.trackAt(static_cast<std::int32_t>(lba));
    if (!track || !track->audio)
        return illegalModeForTrack();
    // playEnd is one past the last sector: lba 300 with count 75 gives playStart 300 and playEnd
    // 375.
    context.state.playing = true;
    context.state.playStart = static_cast<std::int32_t>(lba);
    context.state.playEnd = static_cast<std::int32_t>(lba + count);
    return CommandReply::good();
}

CommandReply startStopUnit(CommandContext& context)
{
    // The LoEj and Start bits of byte 4 choose one of four actions: stop play, spin up (which
    // needs a disc), load, or eject.
    bool loadEject = context.cdb.bytes[4] & 0x02;
    bool start = context.cdb.bytes[4] & 0x01;
    if (!loadEject) {
        if (!start) {
            context.state.playing = false;
            return CommandReply::good();
        }
        if (auto missing = needDisc(context))
            return *missing;
        return CommandReply::good();
    }
    if (start) {
        // A load reports good whether or not loadDiscInto finds a disc.
        loadDiscInto(context.state);
        return CommandReply::good();
    }
    // Only the eject path checks the flag that PREVENT ALLOW MEDIUM REMOVAL sets.
    if (context.state.removalPrevented)
        return CommandReply::check(scsi::sense::kIllegalRequest, 0x53, 0x02); // medium removal prevented
    ejectDiscFrom(context.state);
    return CommandReply::good();
}

CommandReply preventAllowRemoval(CommandContext& context)
{
    // Only the Prevent bit, bit 0 of byte 4, is kept.
    context.state.removalPrevented = (context.cdb.bytes[4] & 0x01) != 0;
    return CommandReply::good();
}

}

void installReaderCommands(EmulatedDrive& drive)
{
    drive.setHandler(scsi::mmc::kTestUnitReady, testUnitReady);
    drive.setHandler(scsi::mmc::kInquiry, inquiry);
    drive.setHandler(scsi::mmc::kModeSense10, modeSense10);
    drive.setHandler(scsi::mmc::kReadToc, readToc);
    drive.setHandler(scsi::mmc::kReadCd, readCd);
    drive.setHandler(scsi::mmc::kRead10, read10);
    // The NEC CD-DA opcode shares read10's handler and so its field layout.
    drive.setHandler(scsi::mmc::kReadCdDaNec, read10);
    drive.setHandler(scsi::mmc::kReadCdDaVendor, readCdDaVendor);
    // The two PLAY AUDIO variants differ only in their length field: 32 bits at bytes 6-9 in the
    // 12-byte CDB, and 16 bits at bytes 7-8 in the 10-byte one.
    drive.setHandler(scsi::mmc::kPlayAudio12, [](CommandContext& context) {
        return playAudio(context, static_cast<std::int32_t>(context.cdb.bigEndian(2, 4)), context.cdb.bigEndian(6, 4));
    });
    drive.setHandler(scsi::mmc::kPlayAudio10, [](CommandContext& context) {
        return playAudio(context, static_cast<std::int32_t>(context.cdb.bigEndian(2, 4)), context.cdb.bigEndian(7, 2));
    });
    drive.setHandler(scsi::mmc::kStartStopUnit, startStopUnit);
    drive.setHandler(scsi::mmc::kPreventAllowRemoval, preventAllowRemoval);
}

}
