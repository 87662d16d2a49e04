#include "burn/driver/MmcDriver.h"

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "burn/driver/CdTextLeadIn.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "core/strings/Language.h"
#include "scsi/transport/SCSIDriver98.h"

namespace zd::burn {

namespace {

// The first track's pre-gap goes to the recorder as 15 writes of 10 silent frames.
constexpr int kPregapFrames = 150;
constexpr int kPregapFramesPerWrite = 10;

}

bool MmcDriver::prepareDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel)
{
    useEvents(events);
    resetPreparation();
    if (cancel.isSet() || !checkTracks(errorText))
        return false;
    events.pleaseWait();
    if (!setSpeedAndReadDisc(errorText, cancel))
        return false;
    if (auto status = buildLayout(writeCdText ? LayoutText::CdText : LayoutText::None); !status) {
        errorText = status.error().text;
        return false;
    }
    return !cancel.isSet();
}

bool MmcDriver::startDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return false;
    if (!layout()) {
        errorText = "The disc was not prepared for writing.";
        return false;
    }
    if (!setWriteParameters({ WriteType::SessionAtOnce, simulate, burnProof, 0 })) {
        errorText = core::langString(116);
        return false;
    }
    // A test write leaves the laser off, so there is nothing to calibrate.
    if (!simulate)
        sendOpc();
    readTrackInformation();
    leadInStart = {};

    if (!sendCueSheet(errorText, cancel))
        return false;
    if (cdTextEncoder() && !writeCdTextLeadIn(cancel)) {
        if (!cancel.isSet())
            errorText = core::langString(114);
        return false;
    }
    for (int lba = -kPregapFrames; lba < 0; lba += kPregapFramesPerWrite) {
        if (!writeSectors(lba, silence(), std::size_t { kPregapFramesPerWrite } * kAudioFrameBytes, cancel)) {
            if (!cancel.isSet())
                errorText = core::langString(115);
            return false;
        }
    }
    return true;
}

bool MmcDriver::sendCueSheet(std::string& errorText, core::Event const& cancel)
{
    auto sheet = disc::buildMmcCueSheet(*layout(), cdTextEncoder() ? disc::LeadInRw::CdTextFromHost : disc::LeadInRw::ByRecorder);
    if (!sheet.ok()) {
        errorText = sheet.error().text;
        return false;
    }
    if (sheet->empty())
        return true;
    auto bytes = disc::cueSheetBytes(*sheet);
    switch (sendWhileBusy(scsi::ScsiRequest::writing(sendCueSheetCdb(static_cast<int>(bytes.size())), bytes), cancel)) {
    case Sent::Done:
        return true;
    case Sent::Cancelled:
        return false;
    case Sent::Failed:
    case Sent::Rejected:
    case Sent::Hung:
        break;
    }
    // Without the cue sheet the recorder takes no data: nothing would follow but failed writes.
    errorText = core::langString(112);
    return false;
}

bool MmcDriver::writeCdTextLeadIn(core::Event const& cancel)
{
    CdTextLeadIn leadIn(cdTextEncoder()->subChannelBlocks(), leadInLength);
    while (!leadIn.done()) {
        if (cancel.isSet())
            return false;
        auto write = leadIn.next();
        if (sendWhileBusy(scsi::ScsiRequest::writing(write10Cdb(write.lba, write.sectors), write.data), cancel) != Sent::Done)
            return false;
    }
    return true;
}

bool MmcDriver::writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel)
{
    if (cancel.isSet())
        return false;
    if (length == 0)
        return true;
    if (!data || length % kAudioFrameBytes != 0 || length / kAudioFrameBytes > 0xFFFF)
        return false;
    auto sectors = static_cast<int>(length / kAudioFrameBytes);
    return sendWhileBusy(scsi::ScsiRequest::writing(write10Cdb(lba, sectors), { data, length }), cancel) == Sent::Done;
}

bool MmcDriver::finishDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return false;
    events.pleaseWait();
    if (!waitWhileNotReady(errorText, cancel, [] { }))
        return false;
    events.flushingCache();
    if (!synchronizeCache(errorText, cancel))
        return false;
    events.closingProgress(1000, 1);
    ejectAfterBurn();
    return true;
}

}
