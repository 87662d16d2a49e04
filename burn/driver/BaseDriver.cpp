/*
 * Drives a CD recorder through a SCSI transport: readiness checks, tray load and eject, disc and
 * track information, speed, the write parameters mode page, OPC and closing the disc with a cache
 * synchronisation. While a long write is in progress the recorder refuses commands, so those are
 * resent after pauses. The pauses go through an exchangeable DriverPauses object and end early
 * when the cancel event is set. Before a burn, checkTracks validates the track list and
 * buildLayout turns it into a table of contents, plus encoded CD-Text when asked; resetPreparation
 * drops both. The command methods check for a missing transport first and report failure instead.
 */
#include "burn/driver/BaseDriver.h"

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/Toc.h"
#include "disc/cdtext/CdTextLatin1.h"
#include "burn/driver/DiscInformation.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "burn/driver/SpeedTable.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "scsi/transport/SCSIDriver98.h"

#include <array>

namespace zd::burn {

namespace {

class RealPauses final : public DriverPauses {
public:
    // Waits on the cancel event itself, so a cancel can end the pause early; the result is the
    // negation of waitFor.
    bool pause(std::chrono::milliseconds length, core::Event const& cancel) override { return !cancel.waitFor(length); }
};

// Shared default for every driver; it holds no state.
RealPauses g_realPauses;

// NOT READY with "logical unit not ready, long write in progress" (MMC: 04/07 operation in
// progress, 04/08 long write in progress): the recorder is still busy with data it took earlier
// and wants the command again a little later.
bool busyWithLongWrite(scsi::SenseData const& sense)
{
    // An additional length of at least 6 means the fixed-format sense data reaches its ASC and
    // ASCQ bytes; shorter sense is never taken as busy.
    return sense.key == scsi::sense::kNotReady && sense.additionalLength >= 6 && sense.asc == 0x04
        && (sense.ascq == 0x07 || sense.ascq == 0x08);
}

}

BaseDriver::BaseDriver() : m_pauses(&g_realPauses) { }

BaseDriver::~BaseDriver() = default;

// A null argument restores the real pauses, so m_pauses is never null.
void BaseDriver::setPauses(DriverPauses* pauses) { m_pauses = pauses ? pauses : &g_realPauses; }

bool BaseDriver::pause(std::chrono::milliseconds length, core::Event const& cancel)
{
    // An event that is already set returns at once, without calling the pauses object.
    if (cancel.isSet())
        return false;
    return m_pauses->pause(length, cancel);
}

void BaseDriver::EventsLog::log(std::string_view text)
{
    if (auto* events = m_driver.events())
        events->logLine(std::string(text), false);
}

BaseDriver::UnitState BaseDriver::testUnitReady()
{
    if (!m_transport)
        return UnitState::Failed;
    // GOOD means ready and a transport failure means failed; only CHECK CONDITION goes on to read
    // the sense key.
    switch (m_transport->execute(scsi::ScsiRequest(scsi::testUnitReadyCdb()))) {
    case scsi::ScsiStatus::Good:
        return UnitState::Ready;
    case scsi::ScsiStatus::Failed:
        return UnitState::Failed;
    case scsi::ScsiStatus::CheckCondition:
        break;
    }
    switch (m_transport->getSense().key) {
    case scsi::sense::kNotReady:
        return UnitState::NotReady;
    case scsi::sense::kUnitAttention:
        // A changed medium or a reset is reported once; the unit itself is ready.
        return UnitState::Ready;
    default:
        return UnitState::Failed;
    }
}

bool BaseDriver::loadOrEject(bool eject)
{
    if (!m_transport)
        return false;
    if (m_transport->execute(scsi::ScsiRequest(eject ? scsi::ejectCdb() : scsi::loadCdb())) != scsi::ScsiStatus::Good)
        return false;
    // The block device of the pass-through back end is opened again by the next command, so
    // the system sees the new medium.
    if (m_transport->backEnd() == scsi::DeviceKind::PassThrough)
        m_transport->closeDevice();
    return true;
}

namespace {

bool readDiscInformationReply(scsi::SCSIDriver98* transport, DiscInformation& info)
{
    if (!transport)
        return false;
    // The reply starts zeroed, and info is replaced only on GOOD, so a failed read leaves the
    // caller's object unchanged.
    std::array<std::uint8_t, mmc::kDiscInformationLength> reply {};
    if (transport->execute(scsi::ScsiRequest::reading(readDiscInformationCdb(), reply)) != scsi::ScsiStatus::Good)
        return false;
    info = parseDiscInformation(reply);
    return true;
}

}

bool BaseDriver::checkBlankDisc(bool& blank, int& capacityFrames)
{
    DiscInformation info;
    if (!readDiscInformationReply(m_transport, info))
        return false;
    blank = info.blank;
    capacityFrames = info.capacityFrames;
    return true;
}

bool BaseDriver::readDiscInformation()
{
    DiscInformation info;
    if (!readDiscInformationReply(m_transport, info))
        return false;
    // Only the lead-in start, the lead-in length and the lead-out length are kept from the reply.
    leadInStart = info.leadInStart;
    leadInLength = info.leadInLength;
    leadOutLength = info.leadOutLength;
    return true;
}

bool BaseDriver::setSpeed(int factor)
{
    return m_transport && m_transport->execute(scsi::ScsiRequest(setCdSpeedCdb(writeSpeedKbps(factor)))) == scsi::ScsiStatus::Good;
}

bool BaseDriver::setWriteParameters(WriteParameterChoice const& choice)
{
    if (!m_transport)
        return false;
    auto page = m_transport->readModePage(mmc::kWriteParametersPage, mmc::kWriteParametersLength);
    // The low six bits of the first byte hold the page code; a reply shorter than 9 bytes, or one
    // for another page, is refused before anything is changed.
    if (!page.ok() || page->page.size() < 9 || (page->page[0] & 0x3F) != mmc::kWriteParametersPage)
        return false;
    applyWriteParameters(page->page, choice);
    // The page as read, with the choice applied, is sent back whole with MODE SELECT (10).
    auto parameters = modeSelectParameters(*page);
    auto request = scsi::ScsiRequest::writing(modeSelect10Cdb(static_cast<int>(parameters.size())), parameters);
    return m_transport->execute(request) == scsi::ScsiStatus::Good;
}

bool BaseDriver::setSpeedAndReadDisc(std::string& errorText, core::Event const& cancel)
{
    // The speed is set first, then the disc information is read. Cancellation is checked between
    // and after these, and on cancel the method returns false with errorText left untouched.
    if (!setSpeed(burnSpeedFactor(speedIndex))) {
        errorText = core::langString(109);
        return false;
    }
    if (cancel.isSet())
        return false;
    if (!readDiscInformation()) {
        errorText = core::langString(110);
        return false;
    }
    return !cancel.isSet();
}

void BaseDriver::sendOpc()
{
    if (m_transport)
        (void)m_transport->execute(scsi::ScsiRequest(sendOpcCdb()));
}

void BaseDriver::readTrackInformation()
{
    if (!m_transport)
        return;
    std::array<std::uint8_t, mmc::kTrackInformationLength> reply {};
    (void)m_transport->execute(scsi::ScsiRequest::reading(readTrackInformationCdb(), reply));
}

void BaseDriver::logSense(scsi::SenseData const& sense)
{
    if (m_events)
        m_events->logLine(scsi::senseLogLine(sense), true);
}

BaseDriver::Sent BaseDriver::sendWhileBusy(scsi::ScsiRequest const& request, core::Event const& cancel)
{
    if (!m_transport)
        return Sent::Failed;
    // tries counts the commands sent: with kBusyTries of n, at most n commands go out with n − 1
    // pauses between them, and the n-th busy reply gives Hung.
    for (int tries = 1;; ++tries) {
        switch (m_transport->execute(request)) {
        case scsi::ScsiStatus::Good:
            return Sent::Done;
        case scsi::ScsiStatus::Failed:
            return Sent::Failed;
        case scsi::ScsiStatus::CheckCondition:
            break;
        }
        scsi::SenseData sense = m_transport->getSense();
        if (!busyWithLongWrite(sense)) {
            // Any other check condition is a refusal; its sense is logged once and the command is
            // not retried.
            logSense(sense);
            return Sent::Rejected;
        }
        if (tries >= kBusyTries) {
            logSense(sense);
            return Sent::Hung;
        }
        // A pause that returns false means cancellation, which is returned without logging.
        if (!pause(kBusyPause, cancel))
            return Sent::Cancelled;
    }
}

void BaseDriver::resetPreparation()
{
    // Both are released, so no TOC or CD-Text from an earlier preparation remains.
    m_cdTextEncoder.reset();
    m_toc.reset();
}

bool BaseDriver::checkTracks(std::string& errorText) const
{
    if (tracks.empty()) {
        errorText = core::langString(287);
        return false;
    }
    if (tracks.size() > static_cast<std::size_t>(kMaxTracks)) {
        errorText = core::text::format("An audio CD holds at most %d tracks, but %zu are to be burned. "
                                 "Uncheck some tracks, or burn them on two discs.",
            kMaxTracks, tracks.size());
        return false;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].frames < 1) {
            // Track numbers in the message are 1-based: index 0 is track 1.
            errorText = core::text::format("Track %zu is shorter than one CD frame (1/75 second) and cannot be burned.", i + 1);
            return false;
        }
    }
    return true;
}

Status BaseDriver::buildLayout(LayoutText withText)
{
    m_cdTextEncoder.reset();
    // A fresh TOC replaces the old one and logs into m_layoutLog; if appendTrack refuses a track,
    // its status is returned and the TOC stays partly filled.
    m_toc = std::make_unique<disc::Toc>(&m_layoutLog);
    for (auto const& track : tracks) {
        disc::TocTrack entry;
        entry.length = disc::Msf::fromFrames(track.frames);
        if (auto status = m_toc->appendTrack(entry); !status)
            return status;
    }
    if (withText == LayoutText::None)
        return {};

    // Each text is converted from UTF-8 to Latin-1 and placed in CD-Text block 0.
    auto text = [](int packType, std::string const& utf8) { return disc::CdTextItem::latin1Text(packType, 0, disc::cdTextLatin1(utf8)); };
    m_toc->setCdTextLanguage(0, disc::cdtext::kLanguageEnglish);
    // Number 0 holds the album title and performer; the tracks follow from number 1.
    m_toc->addCdTextItem(0, text(disc::cdtext::kTitle, albumTitle));
    m_toc->addCdTextItem(0, text(disc::cdtext::kPerformer, albumArtist));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        m_toc->addCdTextItem(number, text(disc::cdtext::kTitle, tracks[i].title));
        m_toc->addCdTextItem(number, text(disc::cdtext::kPerformer, tracks[i].artist));
    }
    m_cdTextEncoder = std::make_unique<disc::CdTextEncoder>(*m_toc);
    if (auto status = m_cdTextEncoder->encode(); !status) {
        // A failed encoding drops the encoder, so only the TOC remains.
        m_cdTextEncoder.reset();
        return status;
    }
    return {};
}

bool BaseDriver::waitWhileNotReady(std::string& errorText, core::Event const& cancel, std::function<void()> const& eachRound)
{
    // Polls until the unit is no longer NOT READY; Ready and Failed both end the loop, after which
    // the result depends only on cancel.
    for (int round = 0; testUnitReady() == UnitState::NotReady; ++round) {
        if (round == kReadyChecks) {
            errorText = core::text::format("The recorder did not become ready within %d minutes while closing the disc. "
                                     "The disc may not be readable.",
                static_cast<int>(kReadyChecks * kReadyPause.count() / 60000));
            return false;
        }
        // eachRound runs once for every not-ready answer, before the pause.
        eachRound();
        if (!pause(kReadyPause, cancel))
            return false;
    }
    return !cancel.isSet();
}

bool BaseDriver::synchronizeCache(std::string& errorText, core::Event const& cancel)
{
    switch (sendWhileBusy(scsi::ScsiRequest(synchronizeCacheCdb()), cancel)) {
    case Sent::Done:
        return true;
    case Sent::Cancelled:
        return false;
    case Sent::Failed:
        // A transport failure carries no sense data, so the transport's own failure text is used.
        errorText = "The recorder could not close the disc: " + (m_transport ? m_transport->lastFailure() : std::string("no recorder is attached")) + ".";
        return false;
    case Sent::Rejected:
    case Sent::Hung:
        break;
    }
    // Rejected and Hung come only after a CHECK CONDITION with a transport present; sendWhileBusy
    // has already logged that sense.
    errorText = "The recorder could not close the disc: " + scsi::describeSense(m_transport->getSense()) + ".";
    return false;
}

void BaseDriver::ejectAfterBurn()
{
    loadOrEject(true);
    // In a simulation the disc is loaded again after the eject.
    if (simulate)
        loadOrEject(false);
}

std::uint8_t const* BaseDriver::silence()
{
    // One zero-filled buffer the size of a full write (kFramesPerWrite frames), shared by all
    // callers and kept for the life of the program.
    static std::array<std::uint8_t, kFramesPerWrite * kAudioFrameBytes> const zeros {};
    return zeros.data();
}

}
