/*
 * Holds the part of the recorder drivers that both drivers share: command helpers that send MMC
 * blocks through the attached transport, the first preparation steps (beginPreparation, then
 * setSpeedAndReadDisc), the disc layout and CD-TEXT building, and the closing steps
 * (synchronizeCache, waitWhileNotReady, ejectAfterBurn). Commands that may meet a busy recorder go
 * through sendWhileBusy, which retries on long-write-in-progress sense and waits through a
 * DriverPauses object that tests can replace. The taken plan, the prepared disc values, the
 * layout, the encoder and the last refusal text persist across these calls. resetPreparation drops
 * the prepared values, layout and encoder at each new preparation. Methods that send commands
 * first check for a missing transport.
 */
#include "burn/driver/RecorderDriver.h"

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/plan/DiscPlan.h"
#include "disc/cdtext/CdTextLatin1.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "scsi/transport/ChannelCommands.h"
#include "scsi/transport/Transport.h"

#include <array>

namespace zd::burn {

namespace {

// Waits on the cancel event itself, so setting the event ends the pause early. A true result from
// waitFor means the event was set, and this turns it into false.
class RealPauses final : public DriverPauses {
public:
    bool pause(std::chrono::milliseconds length, core::Event const& cancel) override { return !cancel.waitFor(length); }
};

// This is the default for every driver, and setPauses(nullptr) points back to it, so m_pauses
// never holds null.
RealPauses g_realPauses;

// NOT READY with "logical unit not ready, long write in progress" (MMC: 04/07 operation in
// progress, 04/08 long write in progress): the recorder is still busy with data it took earlier
// and wants the command again a little later.
bool busyWithLongWrite(scsi::SenseData const& sense)
{
    // additionalLength >= 6 makes sure the sense reaches the ASC and ASCQ bytes before they are
    // read. A shorter NOT READY sense counts as not busy, so the command is treated as rejected.
    return sense.key == scsi::sense::kNotReady && sense.additionalLength >= 6 && sense.asc == scsi::mmc::kAscNotReady
        && (sense.ascq == scsi::mmc::kAscqOperationInProgress || sense.ascq == scsi::mmc::kAscqLongWriteInProgress);
}

}

RecorderDriver::RecorderDriver(bool cdTextCapable) : m_cdTextCapable(cdTextCapable), m_pauses(&g_realPauses) { }

RecorderDriver::~RecorderDriver() = default;

void RecorderDriver::setPauses(DriverPauses* pauses) { m_pauses = pauses ? pauses : &g_realPauses; }

bool RecorderDriver::pause(std::chrono::milliseconds length, core::Event const& cancel)
{
    // An already-set cancel returns here without calling the pauses object at all.
    if (cancel.isSet())
        return false;
    return m_pauses->pause(length, cancel);
}

void RecorderDriver::EventsLog::log(std::string_view text)
{
    // Layout diagnostics are dropped while no operation has given events.
    if (auto* events = m_driver.events())
        events->logLine(std::string(text), false);
}

RecorderDriver::UnitState RecorderDriver::testUnitReady()
{
    if (!m_transport)
        return UnitState::Failed;
    auto result = m_transport->execute(scsi::ScsiRequest(scsi::testUnitReadyCdb()));
    switch (result.status) {
    case scsi::ScsiStatus::Good:
        return UnitState::Ready;
    case scsi::ScsiStatus::Failed:
        return UnitState::Failed;
    case scsi::ScsiStatus::CheckCondition:
        break;
    }
    // Only CHECK CONDITION reaches this point; the sense key decides the state.
    switch (result.sense.key) {
    case scsi::sense::kNotReady:
        return UnitState::NotReady;
    case scsi::sense::kUnitAttention:
        // A changed medium or a reset is reported once; the unit itself is ready.
        return UnitState::Ready;
    default:
        return UnitState::Failed;
    }
}

namespace {

Error noRecorder() { return Error { ErrorKind::Device, "no recorder is attached", -1 }; }

}

Status RecorderDriver::moveTray(Tray tray)
{
    if (!m_transport)
        return noRecorder();
    auto result = m_transport->execute(scsi::ScsiRequest(tray == Tray::Eject ? scsi::ejectCdb() : scsi::loadCdb()));
    if (!result.good())
        return scsi::commandError(tray == Tray::Eject ? "The tray did not open" : "The tray did not close", result);
    // The block device of the pass-through back end is opened again by the next command, so
    // the system sees the new medium.
    if (m_transport->backEnd() == scsi::DeviceKind::PassThrough)
        m_transport->closeDevice();
    return {};
}

Result<DiscInformation> RecorderDriver::readDiscInformation()
{
    if (!m_transport)
        return noRecorder();
    // If the recorder returns fewer bytes than asked, the rest of the reply stays zero for
    // parseDiscInformation.
    std::array<std::uint8_t, kDiscInformationLength> reply {};
    auto result = m_transport->execute(scsi::ScsiRequest::reading(readDiscInformationCdb(), reply));
    if (!result.good())
        return scsi::commandError("READ DISC INFORMATION failed", result);
    return parseDiscInformation(reply);
}

bool RecorderDriver::setSpeed(int factor)
{
    // Factor 0 (Max. Speed) becomes 0xFFFF through writeSpeedKbps. The result is also false when
    // no recorder is attached.
    return m_transport && m_transport->execute(scsi::ScsiRequest(setCdSpeedCdb(writeSpeedKbps(factor)))).good();
}

bool RecorderDriver::setWriteParameters(WriteParameterChoice const& choice)
{
    if (!m_transport)
        return false;
    auto page = m_transport->readModePage(scsi::mmc::kWriteParametersPage, kWriteParametersLength);
    // The page needs at least 9 bytes because applyWriteParameters writes up to byte 8, and byte 0
    // must name page 5; otherwise nothing is written back.
    if (!page.ok() || page->page.size() < 9 || (page->page[0] & scsi::mmc::kPageCodeMask) != scsi::mmc::kWriteParametersPage)
        return false;
    applyWriteParameters(page->page, choice);
    // The list is built from the changed page. Its size goes into the CDB's length field.
    auto parameters = modeSelectParameters(*page);
    auto request = scsi::ScsiRequest::writing(modeSelect10Cdb(static_cast<int>(parameters.size())), parameters);
    return m_transport->execute(request).good();
}

Status RecorderDriver::beginPreparation(BurnPlan plan, core::Event const& cancel)
{
    // Runs before the new plan is taken, so a refused or cancelled plan leaves no layout or
    // encoder from the previous burn.
    resetPreparation();
    m_lastExplanation.clear();
    // The plan is stored even when the cancel check or the track check that follows fails.
    m_plan = std::move(plan);
    if (cancel.isSet())
        return Error::cancelled();
    if (auto checked = checkTracks(); !checked)
        return checked;
    return {};
}

Status RecorderDriver::setSpeedAndReadDisc(core::Event const& cancel)
{
    // For example, X8 gives factor 8, which is sent as 8 x 177 = 1416 kB/s.
    if (!setSpeed(burnSpeedFactor(m_plan.speed)))
        return Error { ErrorKind::Device, core::langString(core::StringId::SpeedSelectionFailed), -1 };
    if (cancel.isSet())
        return Error::cancelled();
    auto info = readDiscInformation();
    if (!info)
        return Error { ErrorKind::Device, core::langString(core::StringId::SessionInfoFailed), -1 };
    // Only the lead-in start, lead-in length and lead-out length are kept for the later steps.
    m_prepared = { info->leadInStart, info->leadInLength, info->leadOutLength };
    if (cancel.isSet())
        return Error::cancelled();
    return {};
}

void RecorderDriver::sendOpc()
{
    if (m_transport)
        (void)m_transport->execute(scsi::ScsiRequest(sendOpcCdb()));
}

void RecorderDriver::readTrackInformation()
{
    if (!m_transport)
        return;
    std::array<std::uint8_t, kTrackInformationLength> reply {};
    (void)m_transport->execute(scsi::ScsiRequest::reading(readTrackInformationCdb(), reply));
}

void RecorderDriver::logSense(scsi::SenseData const& sense)
{
    if (m_events)
        m_events->logLine(scsi::senseLogLine(sense), true);
}

RecorderDriver::SendOutcome RecorderDriver::sendWhileBusy(scsi::ScsiRequest const& request, core::Event const& cancel)
{
    if (!m_transport)
        return { Sent::Failed, scsi::CommandResult::failed(noRecorder().text) };
    // tries starts at 1, so the kBusyTries-th busy answer returns Hung without a further pause.
    // That allows at most 2999 pauses of 100 ms.
    for (int tries = 1;; ++tries) {
        auto result = m_transport->execute(request);
        switch (result.status) {
        case scsi::ScsiStatus::Good:
            return { Sent::Done, std::move(result) };
        case scsi::ScsiStatus::Failed:
            return { Sent::Failed, std::move(result) };
        case scsi::ScsiStatus::CheckCondition:
            break;
        }
        // Any other CHECK CONDITION is final. The sense line and the explanation are logged, and
        // the explanation is kept for stepError.
        if (!busyWithLongWrite(result.sense)) {
            logSense(result.sense);
            m_lastExplanation = result.explanation;
            if (!result.explanation.empty() && m_events)
                m_events->logLine(result.explanation, true);
            return { Sent::Rejected, std::move(result) };
        }
        if (tries >= kBusyTries) {
            logSense(result.sense);
            return { Sent::Hung, std::move(result) };
        }
        // A cancel during the pause ends the loop, and the outcome keeps the last busy answer.
        if (!pause(kBusyPause, cancel))
            return { Sent::Cancelled, std::move(result) };
    }
}

Error RecorderDriver::writeError(SendOutcome const& outcome)
{
    if (outcome.sent == Sent::Cancelled)
        return Error::cancelled();
    return scsi::commandError("WRITE failed", outcome.last);
}

Error RecorderDriver::stepError(core::Event const& cancel, core::StringId message) const
{
    if (cancel.isSet())
        return Error::cancelled();
    // m_lastExplanation is set only when sendWhileBusy meets a rejection, and cleared only in
    // beginPreparation. For example, message "X" with explanation "Y" becomes "X (Y)".
    std::string text = core::langString(message);
    if (!m_lastExplanation.empty())
        text += " (" + m_lastExplanation + ")";
    return Error { ErrorKind::Device, text, -1 };
}

void RecorderDriver::resetPreparation()
{
    m_prepared = {};
    m_cdTextEncoder.reset();
    m_discPlan.reset();
}

Status RecorderDriver::checkTracks() const
{
    auto const& tracks = m_plan.tracks;
    if (tracks.empty())
        return Error::invalid(core::langString(core::StringId::SelectTracksToBurn));
    // checkTrackCount bounds the number of tracks at kMaxTracks.
    if (!disc::checkTrackCount(tracks.size()))
        return Error::invalid(core::text::format("An audio CD holds at most %d tracks, but %zu are to be burned. "
                                                 "Uncheck some tracks, or burn them on two discs.",
            disc::kMaxTracks, tracks.size()));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Frame counts are rounded down, so a track shorter than 2352 bytes has 0 frames and is
        // refused here.
        if (tracks[i].frames < 1)
            return Error::invalid(core::text::format("Track %zu is shorter than one CD frame (1/75 second) and cannot be burned.", i + 1));
    }
    return {};
}

Status RecorderDriver::buildLayout(LayoutText withText)
{
    // The encoder was built on the old layout, so it is dropped before m_discPlan is replaced.
    m_cdTextEncoder.reset();
    // The layout sends its diagnostics to m_layoutLog, which forwards them to the running
    // operation's events.
    m_discPlan = std::make_unique<disc::DiscPlan>(&m_layoutLog);
    auto const& tracks = m_plan.tracks;
    for (auto const& track : tracks) {
        disc::PlannedTrack entry;
        entry.length = disc::Msf::fromFrames(track.frames);
        // A failed append returns that status and leaves the partly built plan in m_discPlan.
        if (auto status = m_discPlan->appendTrack(entry); !status)
            return status;
    }
    if (withText == LayoutText::None)
        return {};

    // Each text is converted from UTF-8 to ISO 8859-1 before it becomes an item.
    auto text = [](int packType, std::string const& utf8) { return disc::CdTextItem::latin1Text(packType, 0, disc::cdTextLatin1(utf8)); };
    m_discPlan->setCdTextLanguage(0, disc::cdtext::kLanguageEnglish);
    // Number 0 carries the album items, and the tracks follow from 1 upward.
    m_discPlan->addCdTextItem(0, text(disc::cdtext::kTitle, m_plan.albumTitle));
    m_discPlan->addCdTextItem(0, text(disc::cdtext::kPerformer, m_plan.albumArtist));
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        m_discPlan->addCdTextItem(number, text(disc::cdtext::kTitle, tracks[i].title));
        m_discPlan->addCdTextItem(number, text(disc::cdtext::kPerformer, tracks[i].artist));
    }
    m_cdTextEncoder = std::make_unique<disc::CdTextEncoder>(*m_discPlan);
    // A failed encoding drops the encoder, so cdTextEncoder() returns null while layout() keeps
    // the plan.
    if (auto status = m_cdTextEncoder->encode(); !status) {
        m_cdTextEncoder.reset();
        return status;
    }
    return {};
}

Status RecorderDriver::waitWhileNotReady(core::Event const& cancel, std::function<void()> const& eachRound)
{
    // The loop continues only while the state is NOT READY. Ready or Failed ends the wait as a
    // success, checked only for a cancel afterwards.
    for (int round = 0; testUnitReady() == UnitState::NotReady; ++round) {
        // round reaches kReadyChecks after that many pauses. The minutes shown are 600 x 1000 ms /
        // 60000 = 10.
        if (round == kReadyChecks)
            return Error { ErrorKind::Device,
                core::text::format("The recorder did not become ready within %d minutes while closing the disc. "
                                   "The disc may not be readable.",
                    static_cast<int>(kReadyChecks * kReadyPause.count() / 60000)),
                -1 };
        eachRound();
        if (!pause(kReadyPause, cancel))
            return Error::cancelled();
    }
    if (cancel.isSet())
        return Error::cancelled();
    return {};
}

Status RecorderDriver::synchronizeCache(core::Event const& cancel)
{
    // Sent through sendWhileBusy, so a recorder still writing its buffer is asked again instead of
    // failing the step.
    auto outcome = sendWhileBusy(scsi::ScsiRequest(synchronizeCacheCdb()), cancel);
    switch (outcome.sent) {
    case Sent::Done:
        return {};
    case Sent::Cancelled:
        return Error::cancelled();
    case Sent::Failed:
    case Sent::Rejected:
    case Sent::Hung:
        break;
    }
    // Failed, Rejected and Hung all report the reason from the recorder's last answer.
    return Error { ErrorKind::Device, "The recorder could not close the disc: " + outcome.last.reason() + ".", -1 };
}

void RecorderDriver::ejectAfterBurn()
{
    (void)moveTray(Tray::Eject);
    // A test write leaves the disc blank, so it is loaded again for the real burn. Both tray
    // results are ignored.
    if (m_plan.simulate)
        (void)moveTray(Tray::Load);
}

std::uint8_t const* RecorderDriver::silence()
{
    // Built once and zero-initialised: kFramesPerWrite frames of kSectorBytes bytes each, shared
    // by every caller.
    static std::array<std::uint8_t, kFramesPerWrite * disc::kSectorBytes> const zeros {};
    return zeros.data();
}

}
