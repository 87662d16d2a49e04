/*
 * Adds the recording commands to the emulated drive, together with the rules that tie them to the
 * medium. mediumOf derives from the tray, the loaded image and the shared RecorderState whether
 * the drive holds nothing, a finished image, a blank disc or a spoiled disc. settleRecorder drops
 * a session whose blank disc has gone, and marks the disc spoiled if real data was written. A
 * recording runs as MODE SELECT for the write parameters, then SEND CUE SHEET for session at once,
 * then WRITE (10) blocks, then SYNCHRONIZE CACHE. That last command closes the session and loads
 * the finished image as the drive's disc.
 */
#include "emulator/EmulatedDrive.h"
#include "emulator/recorder/RecorderReplies.h"
#include "emulator/recorder/RecorderState.h"
#include "scsi/transport/CommandBlocks.h"

#include "core/text/Text.h"

#include <ctime>

namespace zd::emulator {

namespace {

using namespace scsi::mmc;

// This assumes enableRecorder has already created state.recorder.
RecorderState& recorderOf(CommandContext& context) { return *context.state.recorder; }

// Besides the CHECK CONDITION, the refusal text becomes the reply's explanation and the refusal
// itself is stored as lastRefusal.
CommandReply refused(CommandContext& context, Refusal refusal)
{
    auto reply = CommandReply::check(refusal.key, refusal.asc, refusal.ascq);
    reply.explanation = refusal.why;
    recorderOf(context).lastRefusal = std::move(refusal);
    return reply;
}

CommandReply noMedium(CommandContext& context)
{
    return CommandReply::check(scsi::sense::kNotReady, 0x3A, context.state.tray == TrayState::Open ? 0x02 : 0x01);
}

WriteParameters currentParameters(DriveState const& state)
{
    // Without a stored write parameters page, the defaults of WriteParameters apply.
    auto page = state.modePages.find(kWriteParametersPage);
    return page == state.modePages.end() ? WriteParameters {} : writeParametersOf(page->second);
}

CommandReply readDiscInformation(CommandContext& context)
{
    // Bits 0-2 of byte 1 select the data type; only 0, standard disc information, is answered.
    if (context.cdb.bytes[1] & 0x07)
        return refused(context, refuse::invalidFieldInCdb("only standard disc information is given"));
    auto const& recorder = recorderOf(context);
    std::vector<std::uint8_t> reply;
    switch (mediumOf(context.state)) {
    case MediumKind::Absent:
        return noMedium(context);
    case MediumKind::Image:
        reply = discInformationReply(DiscStatus::Complete, recorder.disc, &context.state.disc->layout());
        break;
    case MediumKind::Blank: {
        // The disc counts as begun only after sectors were really written; a simulated write
        // leaves it reported as empty.
        bool begun = recorder.session && recorder.session->written() && !recorder.session->simulated();
        reply = discInformationReply(begun ? DiscStatus::Incomplete : DiscStatus::Empty, recorder.disc, nullptr);
        break;
    }
    case MediumKind::Spoiled:
        reply = discInformationReply(DiscStatus::Incomplete, recorder.disc, nullptr);
        break;
    }
    return context.sendData(reply, context.cdb.bigEndian(7, 2));
}

CommandReply readTrackInformation(CommandContext& context)
{
    // Only addressing by track number is accepted; bytes 2-5 then hold the track.
    if ((context.cdb.bytes[1] & 0x03) != kTrackNumberAddress)
        return refused(context, refuse::invalidFieldInCdb("tracks are asked for by number only"));
    std::uint32_t number = context.cdb.bigEndian(2, 4);
    auto const& recorder = recorderOf(context);
    auto kind = mediumOf(context.state);
    if (kind == MediumKind::Absent)
        return noMedium(context);
    std::optional<std::vector<std::uint8_t>> reply;
    // An image answers for its recorded tracks but never for the invisible track. A blank or
    // spoiled disc answers only for track 1 or the invisible track, with the session's next
    // writable address or 0.
    if (kind == MediumKind::Image) {
        if (number != kInvisibleTrack)
            reply = recordedTrackReply(context.state.disc->layout(), static_cast<int>(number));
    } else if (number == 1 || number == kInvisibleTrack) {
        reply = invisibleTrackReply(recorder.disc, recorder.session ? recorder.session->nextWritableLba() : 0);
    }
    if (!reply)
        return refused(context, refuse::invalidFieldInCdb(core::text::format("the disc has no track %u", number)));
    return context.sendData(*reply, context.cdb.bigEndian(7, 2));
}

CommandReply modeSelect10(CommandContext& context)
{
    auto& recorder = recorderOf(context);
    // Once sectors of the session are written, the parameters are fixed.
    if (recorder.session && recorder.session->written())
        return refused(context, refuse::sequenceError("the write parameters cannot change while a disc is being written"));
    std::vector<std::uint8_t> page;
    if (auto refusal = selectWriteParameters(context.cdb, context.out, page))
        return refused(context, std::move(*refusal));
    // The page is stored only after selectWriteParameters has accepted it.
    context.state.modePages[kWriteParametersPage] = std::move(page);
    // A cue sheet belongs to the parameters it was sent under.
    recorder.session.reset();
    return CommandReply::good();
}

CommandReply setCdSpeed(CommandContext&)
{
    // Any speed is taken: the image is written as fast as the host sends.
    return CommandReply::good();
}

CommandReply sendOpcInformation(CommandContext& context)
{
    // OPC information is accepted and ignored whenever some medium is present.
    if (mediumOf(context.state) == MediumKind::Absent)
        return noMedium(context);
    return CommandReply::good();
}

CommandReply sendCueSheet(CommandContext& context)
{
    auto& recorder = recorderOf(context);
    // The cue sheet length in bytes 6-8 must equal the number of bytes actually received.
    std::size_t length = context.cdb.bigEndian(6, 3);
    if (length != context.out.size())
        return refused(context, refuse::parameterListLength(core::text::format("the cue sheet length is %zu but %zu bytes came", length, context.out.size())));
    auto kind = mediumOf(context.state);
    if (kind == MediumKind::Absent)
        return noMedium(context);
    if (kind != MediumKind::Blank)
        return refused(context, refuse::sequenceError("the disc is not blank"));
    auto parameters = currentParameters(context.state);
    if (parameters.type != WriteType::SessionAtOnce)
        return refused(context, refuse::sequenceError("a cue sheet needs the write type session at once"));
    if (recorder.session && recorder.session->written())
        return refused(context, refuse::sequenceError("a cue sheet after writing has begun"));
    // An unwritten session is reset before the new plan is read, so a refused cue sheet leaves no
    // session at all.
    recorder.session.reset();
    SessionPlan plan;
    if (auto refusal = readSessionCueSheet(context.out, recorder.disc, plan))
        return refused(context, std::move(*refusal));
    if (auto refusal = RecordingSession::startSessionAtOnce(recorder.disc, parameters, std::move(plan), recorder.options,
            std::time(nullptr), recorder.session))
        return refused(context, std::move(*refusal));
    return CommandReply::good();
}

CommandReply write10(CommandContext& context)
{
    auto& recorder = recorderOf(context);
    auto kind = mediumOf(context.state);
    if (kind == MediumKind::Absent)
        return noMedium(context);
    // Only a blank disc takes sectors; an image or a spoiled disc gets an invalid address for
    // write.
    if (kind != MediumKind::Blank)
        return refused(context, refuse::invalidAddressForWrite("the disc is closed or spoiled and takes no more sectors"));
    auto parameters = currentParameters(context.state);
    if (!parameters.recordable())
        return refused(context, refuse::sequenceError("data before write parameters for session at once or raw"));
    // A session at once gets its session from the cue sheet, while for raw writing the first WRITE
    // (10) starts the session.
    if (!recorder.session) {
        if (parameters.type == WriteType::SessionAtOnce)
            return refused(context, refuse::sequenceError("data before the cue sheet"));
        if (auto refusal = RecordingSession::startRaw(recorder.disc, parameters, recorder.options, std::time(nullptr), recorder.session))
            return refused(context, std::move(*refusal));
    }
    // The start address is signed 32 bits, so lead-in addresses arrive negative; the 16-bit block
    // count is in bytes 7-8.
    auto lba = static_cast<std::int32_t>(context.cdb.bigEndian(2, 4));
    auto count = static_cast<int>(context.cdb.bigEndian(7, 2));
    if (auto refusal = recorder.session->write(lba, count, context.out))
        return refused(context, std::move(*refusal));
    return CommandReply::good();
}

CommandReply synchronizeCache(CommandContext& context)
{
    auto& recorder = recorderOf(context);
    if (mediumOf(context.state) == MediumKind::Absent)
        return noMedium(context);
    // Until the session is ready to close, this only reports good.
    if (!recorder.session || !recorder.session->readyToClose())
        return CommandReply::good();
    std::optional<RecordedImage> image;
    if (auto refusal = recorder.session->close(image))
        return refused(context, std::move(*refusal));
    // The session is dropped whether or not an image came out of it.
    recorder.session.reset();
    if (!image) // a Test Write: the disc stays blank
        return CommandReply::good();
    recorder.lastImage = image;
    // The recorder gives up its blank medium and the image becomes the drive's disc, so from here
    // on mediumOf reports Image.
    recorder.medium = RecorderMedium::None;
    context.state.discSource = image->cue;
    loadDiscInto(context.state);
    return CommandReply::good();
}

}

MediumKind mediumOf(DriveState const& state)
{
    if (state.tray == TrayState::Open)
        return MediumKind::Absent;
    // Once a disc source is set, the recorder's medium no longer matters: the drive holds that
    // image, or nothing if it is not loaded.
    if (!state.discSource.empty())
        return state.disc ? MediumKind::Image : MediumKind::Absent;
    if (!state.recorder)
        return MediumKind::Absent;
    switch (state.recorder->medium) {
    case RecorderMedium::Blank:
        return MediumKind::Blank;
    case RecorderMedium::Spoiled:
        return MediumKind::Spoiled;
    case RecorderMedium::None:
        break;
    }
    return MediumKind::Absent;
}

void settleRecorder(DriveState& state)
{
    auto& recorder = *state.recorder;
    // There is nothing to do while no session exists or while the blank disc is still in place.
    if (!recorder.session || mediumOf(state) == MediumKind::Blank)
        return;
    // Only really written data spoils the disc, and only a recorder medium that is still blank
    // becomes spoiled.
    bool spoiled = recorder.session->written() && !recorder.session->simulated();
    recorder.session.reset();
    if (spoiled && state.discSource.empty() && recorder.medium == RecorderMedium::Blank)
        recorder.medium = RecorderMedium::Spoiled;
}

// Call this after the reader handlers are installed: it fetches them with handlerOf in order to
// wrap them.
void EmulatedDrive::enableRecorder()
{
    m_state.recorder = std::make_shared<RecorderState>();
    // A default write parameters page is stored so that currentParameters and MODE SENSE have a
    // page from the start.
    m_state.modePages[kWriteParametersPage] = defaultWriteParametersPage();

    // Every recording command first ends a session whose disc is gone.
    auto settled = [](Handler handler) {
        // Each wrapped handler settles first, so it sees the medium as it is now rather than a
        // session left over from a disc that has since gone.
        return [handler = std::move(handler)](CommandContext& context) {
            settleRecorder(context.state);
            return handler(context);
        };
    };
    setHandler(kReadDiscInformation, settled(readDiscInformation));
    setHandler(kReadTrackInformation, settled(readTrackInformation));
    setHandler(kModeSelect10, settled(modeSelect10));
    // SET CD SPEED is not wrapped because it does not look at the medium.
    setHandler(kSetCdSpeed, setCdSpeed);
    setHandler(kSendOpcInformation, settled(sendOpcInformation));
    setHandler(kSendCueSheet, settled(sendCueSheet));
    setHandler(kWrite10, settled(write10));
    setHandler(kSynchronizeCache, settled(synchronizeCache));

    // A blank or spoiled disc is a medium: the unit is ready, but there is no TOC to read.
    auto testUnitReady = handlerOf(kTestUnitReady);
    // The reader's handler, fetched before this replacement, still answers for images and for an
    // absent medium.
    setHandler(kTestUnitReady, [testUnitReady](CommandContext& context) {
        settleRecorder(context.state);
        auto kind = mediumOf(context.state);
        if (kind == MediumKind::Blank || kind == MediumKind::Spoiled)
            return CommandReply::good();
        return testUnitReady(context);
    });
    auto readToc = handlerOf(kReadToc);
    // Blank and spoiled discs are refused here, before the reader's handler, which only knows
    // loaded images.
    setHandler(kReadToc, [readToc](CommandContext& context) {
        auto kind = mediumOf(context.state);
        if (kind == MediumKind::Blank || kind == MediumKind::Spoiled)
            return refused(context, refuse::invalidFieldInCdb("a disc without a closed session has no table of contents"));
        return readToc(context);
    });
    // Opening the tray takes the disc out of a session that was being written.
    auto startStopUnit = handlerOf(kStartStopUnit);
    // Settling runs after the reader's handler, so an eject just done ends the session and, if
    // data was written, spoils the disc.
    setHandler(kStartStopUnit, [startStopUnit](CommandContext& context) {
        auto reply = startStopUnit(context);
        settleRecorder(context.state);
        return reply;
    });
}

}
