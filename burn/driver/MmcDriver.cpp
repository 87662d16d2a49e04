/*
 * Drives a session-at-once audio burn. prepareDisc sets the speed, reads the disc information and
 * builds the layout. startDisc sets the write parameters and sends the cue sheet, the optional
 * CD-TEXT lead-in and the first pre-gap's silence. writeSectors sends program-area audio with
 * WRITE(10), and finishDisc waits, flushes and ejects. The operations that take events record them
 * first, so sense lines of rejected commands, including those from writeSectors, reach the running
 * operation's log. startDisc refuses to run without the layout that prepareDisc builds.
 */
#include "burn/driver/MmcDriver.h"

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "burn/driver/CdTextLeadIn.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "core/text/Text.h"
#include "core/strings/Language.h"
#include "scsi/transport/Transport.h"

namespace zd::burn {

namespace {

// The first track's pre-gap goes to the recorder as 15 writes of 10 silent frames.
constexpr int kPregapFramesPerWrite = 10;

}

Result<PreparedDisc> MmcDriver::prepareDisc(BurnPlan plan, BurnEvents& events, core::Event const& cancel)
{
    // Set first, so that sense lines logged by any command of this preparation go to these events.
    useEvents(events);
    if (auto begun = beginPreparation(std::move(plan), cancel); !begun)
        return begun.error();
    events.pleaseWait();
    if (auto read = setSpeedAndReadDisc(cancel); !read)
        return read.error();
    if (auto status = buildLayout(this->plan().writeCdText ? LayoutText::CdText : LayoutText::None); !status)
        return status.error();
    // A cancel during the last steps still ends the preparation without a result.
    if (cancel.isSet())
        return Error::cancelled();
    return prepared();
}

Status MmcDriver::startDisc(BurnEvents& events, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return Error::cancelled();
    // Without a prepared layout there is nothing to build the cue sheet from.
    if (!layout())
        return Error::invalid("The disc was not prepared for writing.");
    bool simulate = plan().simulate;
    if (!setWriteParameters({ scsi::mmc::WriteType::SessionAtOnce, simulate, plan().burnProof, scsi::mmc::blocktype::kAudio }))
        return Error { ErrorKind::Device, core::langString(core::StringId::WriteParametersFailed), -1 };
    // A test write leaves the laser off, so there is nothing to calibrate.
    if (!simulate)
        sendOpc();
    // Its outcome is not checked; the cue sheet follows either way.
    readTrackInformation();

    if (auto sent = sendCueSheet(cancel); !sent)
        return sent;
    // The CD-TEXT lead-in goes before the pre-gap, because its addresses end at LBA -150, where
    // the pre-gap starts.
    if (cdTextEncoder() && !writeCdTextLeadIn(cancel))
        return stepError(cancel, core::StringId::LeadInWriteFailed);
    // LBA -150 up to -1 in steps of 10: 15 writes, each well within the 25 frames that silence()
    // holds.
    for (int lba = -disc::kPregapFrames; lba < 0; lba += kPregapFramesPerWrite) {
        if (!writeSectors(lba, silence(), std::size_t { kPregapFramesPerWrite } * disc::kSectorBytes, cancel))
            return stepError(cancel, core::StringId::DataWriteFailedTrySlowerSpeed);
    }
    return {};
}

Status MmcDriver::sendCueSheet(core::Event const& cancel)
{
    auto sheet = disc::buildMmcCueSheet(*layout(), cdTextEncoder() ? disc::LeadInRw::CdTextFromHost : disc::LeadInRw::ByRecorder);
    if (!sheet.ok())
        return sheet.error();
    // An empty sheet sends no command and counts as success.
    if (sheet->empty())
        return {};
    auto bytes = disc::cueSheetBytes(*sheet);
    // Only good status passes. Failed, rejected and hung commands all end in the same cue-sheet
    // message, since their sense lines are already logged.
    switch (sendWhileBusy(scsi::ScsiRequest::writing(sendCueSheetCdb(static_cast<int>(bytes.size())), bytes), cancel).sent) {
    case Sent::Done:
        return {};
    case Sent::Cancelled:
        return Error::cancelled();
    case Sent::Failed:
    case Sent::Rejected:
    case Sent::Hung:
        break;
    }
    // Without the cue sheet the recorder takes no data: nothing would follow but failed writes.
    return stepError(cancel, core::StringId::CueSheetSettingFailed);
}

Status MmcDriver::writeCdTextLeadIn(core::Event const& cancel)
{
    // The lead-in length read from the disc decides how many 96-byte blocks are sent. The
    // encoder's blocks repeat to fill it.
    CdTextLeadIn leadIn(cdTextEncoder()->subChannelBlocks(), prepared().leadInLength);
    while (!leadIn.done()) {
        if (cancel.isSet())
            return Error::cancelled();
        auto write = leadIn.next();
        auto outcome = sendWhileBusy(scsi::ScsiRequest::writing(write10Cdb(write.lba, write.sectors), write.data), cancel);
        if (outcome.sent != Sent::Done)
            return writeError(outcome);
    }
    return {};
}

Status MmcDriver::writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel)
{
    if (cancel.isSet())
        return Error::cancelled();
    if (length == 0)
        return {};
    // The 0xFFFF limit keeps the sector count within the two-byte transfer length of WRITE(10).
    if (!data || length % disc::kSectorBytes != 0 || length / disc::kSectorBytes > 0xFFFF)
        return Error::invalid(core::text::format("%zu bytes are no whole number of CD frames to write", length));
    auto sectors = static_cast<int>(length / disc::kSectorBytes);
    auto outcome = sendWhileBusy(scsi::ScsiRequest::writing(write10Cdb(lba, sectors), { data, length }), cancel);
    if (outcome.sent != Sent::Done)
        return writeError(outcome);
    return {};
}

Status MmcDriver::finishDisc(int, BurnEvents& events, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return Error::cancelled();
    events.pleaseWait();
    // There is no progress to report while waiting here, hence the empty callback.
    if (auto ready = waitWhileNotReady(cancel, [] { }); !ready)
        return ready;
    events.flushingCache();
    if (auto flushed = synchronizeCache(cancel); !flushed)
        return flushed;
    // Shows the closing as complete once the cache is flushed.
    events.closingProgress(1000, 1);
    ejectAfterBurn();
    return {};
}

}
