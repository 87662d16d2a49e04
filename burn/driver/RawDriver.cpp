/*
 * Drives a raw-mode audio burn, in which the host makes every sector's sub-channel. prepareDisc
 * reads the disc and picks a raw sub-channel format the recorder accepts. It gives the P-Q encoder
 * a cue sheet of the track lengths and pre-gaps, and sizes one buffer of kFramesPerWrite raw
 * blocks. startDisc writes the lead-in and first pre-gap as silence, and finishDisc writes the
 * lead-out, flushes and waits. Both write through writeSectors, which encodes and sends the audio
 * chunk by chunk, so the encoder and buffer from prepareDisc must exist first. CD-TEXT is merged
 * into the R-W bits of lead-in sectors only.
 */
#include "burn/driver/RawDriver.h"

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "burn/driver/DiscInformation.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "disc/subchannel/PqChannelEncoder.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "scsi/transport/ScsiRequest.h"

#include <algorithm>

namespace zd::burn {

RawDriver::RawDriver(bool cdTextCapable) : RecorderDriver(cdTextCapable) { }
RawDriver::~RawDriver() = default;

Result<PreparedDisc> RawDriver::prepareDisc(BurnPlan plan, BurnEvents& events, core::Event const& cancel)
{
    useEvents(events);
    if (auto begun = beginPreparation(std::move(plan), cancel); !begun)
        return begun.error();
    events.leadInProgress(100, 15);
    if (auto read = setSpeedAndReadDisc(cancel); !read)
        return read.error();
    // A disc that reports no lead-in start gets the shortest lead-in; it has to end where the
    // program area begins, or the sector addresses of lead-in and program area would not join.
    auto& found = prepared();
    // Example: the shortest lead-in of 4500 frames starts at 450000 - 4500 = 445500 frames, that
    // is 99:00:00.
    if (found.leadInStart.frames() < kLeadInAreaStartFrames)
        found.leadInStart = disc::Msf::fromFrames(kLeadInEndFrames - found.leadInLength);
    if (cancel.isSet())
        return Error::cancelled();

    // Fails only when the recorder refuses all three raw block types.
    if (!chooseSubChannel())
        return Error { ErrorKind::Device, core::langString(core::StringId::WriteParametersFailed), -1 };
    if (!this->plan().simulate)
        sendOpc();

    // The raw cue sheet takes each track's frames and pre-gap as two parallel lists in track
    // order.
    std::vector<int> frames;
    std::vector<int> pregaps;
    for (auto const& track : this->plan().tracks) {
        frames.push_back(track.frames);
        pregaps.push_back(track.pregap);
    }
    auto sheet = disc::buildRawCueSheet(frames, pregaps);
    if (!sheet.ok()) {
        // The cue sheet's own text goes to the log; the user sees the message from the language
        // table.
        diagnostics()->log(sheet.error().text);
        return Error { ErrorKind::Format, core::langString(core::StringId::CueSheetCreationFailed), -1 };
    }
    m_pqEncoder = std::make_unique<disc::PqChannelEncoder>(diagnostics());
    auto prototype = disc::SubChannel::create(m_format, disc::QMode::Position);
    if (!m_pqEncoder->setCueSheet(*prototype, 0, disc::cueSheetBytes(*sheet), found.leadInStart))
        return Error { ErrorKind::Format, core::langString(core::StringId::CueSheetSettingFailed), -1 };
    // Kept so that addCdTextRw can number lead-in sectors from 0.
    m_firstLeadInAddress = m_pqEncoder->firstLeadInAddress();
    // Decided only after chooseSubChannel, because whether CD-TEXT fits depends on the chosen
    // format.
    if (auto text = prepareCdText(); !text)
        return text.error();

    // Taken from the encoder, so the buffer holds exactly kFramesPerWrite blocks of the chosen
    // format.
    m_blockSize = m_pqEncoder->blockSize();
    m_rawBuffer.assign(static_cast<std::size_t>(kFramesPerWrite) * static_cast<std::size_t>(m_blockSize), 0);
    events.leadInProgress(80, 10);
    if (cancel.isSet())
        return Error::cancelled();
    return found;
}

void RawDriver::resetPreparation()
{
    // The base drops its part of the preparation. The encoder and buffer go here, so writeSectors
    // refuses until the next prepareDisc.
    RecorderDriver::resetPreparation();
    m_pqEncoder.reset();
    m_rawBuffer = {};
    m_blockSize = 0;
}

bool RawDriver::chooseSubChannel()
{
    // Data block type 1 (16 bytes of P-Q) first, then the 96-byte P-W types 3 (raw) and 2
    // (packed). CD-TEXT needs the R-W bits that only the 96-byte blocks have, so with CD-TEXT
    // those come first.
    std::array<int, 3> order { scsi::mmc::blocktype::kRawPq16, scsi::mmc::blocktype::kRawPw96, scsi::mmc::blocktype::kRawPwPacked };
    if (plan().writeCdText)
        order = { scsi::mmc::blocktype::kRawPw96, scsi::mmc::blocktype::kRawPwPacked, scsi::mmc::blocktype::kRawPq16 };
    for (int type : order) {
        if (setWriteParameters({ scsi::mmc::WriteType::Raw, plan().simulate, plan().burnProof, type })) {
            // Only the 16-byte type maps to Pq16; both 96-byte types map to Pw96.
            m_format = type == scsi::mmc::blocktype::kRawPq16 ? disc::SubChannelFormat::Pq16 : disc::SubChannelFormat::Pw96;
            return true;
        }
    }
    return false;
}

Status RawDriver::prepareCdText()
{
    bool wanted = plan().writeCdText;
    // CD-TEXT that is wanted but cannot fit is logged as an error line, and the burn goes on
    // without it.
    bool withText = wanted && m_format == disc::SubChannelFormat::Pw96;
    if (wanted && !withText && events())
        events()->logLine("The recorder takes only 16 bytes of sub-channel per sector in raw mode, which leave no room "
                          "for CD-TEXT: the disc is written without it.",
            true);
    return buildLayout(withText ? LayoutText::CdText : LayoutText::None);
}

Status RawDriver::writeSilence(int firstLba, int frames, core::Event const& cancel, std::function<void(int)> const& afterChunk)
{
    // Chunks of at most kFramesPerWrite frames, since silence() holds only that many. afterChunk
    // receives each chunk's size for progress.
    for (int done = 0; done < frames;) {
        int chunk = std::min(kFramesPerWrite, frames - done);
        if (auto written = writeSectors(firstLba + done, silence(), static_cast<std::size_t>(chunk) * disc::kSectorBytes, cancel); !written)
            return written;
        done += chunk;
        afterChunk(chunk);
    }
    return {};
}

Status RawDriver::startDisc(BurnEvents& events, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return Error::cancelled();
    if (!m_pqEncoder)
        return Error::invalid("The disc was not prepared for writing.");
    auto const& found = prepared();
    // Example: a 4500-frame lead-in gives 4650 frames and a total of 4650 + 58 = 4708. The
    // numerator starts at 58000 and gains 1000 per frame written.
    int frames = found.leadInLength + disc::kPregapFrames;
    long total = frames + frames / 80;
    long numerator = static_cast<long>(frames / 80) * 1000;
    auto progress = [&](int chunk) {
        numerator += static_cast<long>(chunk) * 1000;
        events.leadInProgress(numerator, total);
    };
    // Converting the lead-in start time gives the address of the first lead-in sector; the pre-gap
    // follows it in the same run.
    if (!writeSilence(found.leadInStart.frames() - disc::kLeadInLbaOffset, frames, cancel, progress))
        return stepError(cancel, core::StringId::LeadInWriteFailed);
    events.leadInProgress(1000, 1);
    return {};
}

void RawDriver::addCdTextRw(int firstAddress, int sectors)
{
    auto const* encoder = cdTextEncoder();
    // Without an encoder or blocks, sectors keep only the encoder's sub-channel.
    if (!encoder || encoder->subChannelBlockCount() == 0)
        return;
    auto const& blocks = encoder->subChannelBlocks();
    for (int i = 0; i < sectors; ++i) {
        // Only the lead-in proper carries CD-TEXT, block n mod count in its sector n.
        int n = firstAddress + i - m_firstLeadInAddress;
        // Sectors outside the lead-in proper, such as the pre-gap, program area and lead-out, get
        // no CD-TEXT.
        if (n < 0 || n >= prepared().leadInLength)
            continue;
        std::uint8_t const* rw = blocks[static_cast<std::size_t>(n) % blocks.size()].data();
        // Block i's sub-channel follows its 2352 audio bytes in the raw buffer.
        std::uint8_t* subChannel = m_rawBuffer.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(m_blockSize) + disc::kSectorBytes;
        // Only the low six bits, R to W, are merged, so the P and Q bits from the encoder stay as
        // they are.
        for (int k = 0; k < disc::PwSubChannel96::kLength; ++k)
            subChannel[k] |= rw[k] & 0x3F;
    }
}

Status RawDriver::writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel)
{
    if (cancel.isSet())
        return Error::cancelled();
    if (length == 0)
        return {};
    // Refused until prepareDisc has set up the encoder and buffer, and again once finishDisc has
    // cleared the buffer.
    if (!m_pqEncoder || m_rawBuffer.empty())
        return Error::invalid("The disc was not prepared for writing.");
    if (!data || length % disc::kSectorBytes != 0)
        return Error::invalid(core::text::format("%zu bytes are no whole number of CD frames to write", length));
    auto frames = static_cast<int>(length / disc::kSectorBytes);
    // Each chunk is encoded into the shared raw buffer, given its CD-TEXT and sent before the next
    // chunk overwrites the buffer.
    for (int done = 0; done < frames;) {
        int chunk = std::min(kFramesPerWrite, frames - done);
        auto audio = std::span(data + static_cast<std::size_t>(done) * disc::kSectorBytes, static_cast<std::size_t>(chunk) * disc::kSectorBytes);
        if (auto status = m_pqEncoder->encodeBlocks(lba + done, audio, chunk, m_rawBuffer); !status) {
            // The encoder's text goes to the log before the error is returned.
            diagnostics()->log(status.error().text);
            return status;
        }
        addCdTextRw(lba + done, chunk);
        auto raw = std::span<std::uint8_t const>(m_rawBuffer).first(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(m_blockSize));
        auto outcome = sendWhileBusy(scsi::ScsiRequest::writing(write10Cdb(lba + done, chunk), raw), cancel);
        if (outcome.sent != Sent::Done)
            return writeError(outcome);
        done += chunk;
    }
    return {};
}

Status RawDriver::finishDisc(int leadOutStart, BurnEvents& events, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return Error::cancelled();
    int leadOutLength = prepared().leadOutLength;
    // Example: a 6750-frame lead-out gives a total of 6900. Writing it brings the numerator to
    // 6750000, and each wait round after the flush adds 2000.
    long total = leadOutLength + disc::kPregapFrames;
    long numerator = 0;
    auto progress = [&](int chunk) {
        numerator += static_cast<long>(chunk) * 1000;
        events.closingProgress(numerator, total);
    };
    if (!writeSilence(leadOutStart, leadOutLength, cancel, progress))
        return stepError(cancel, core::StringId::LeadOutWriteFailed);
    events.flushingCache();
    // The flush has the recorder write what it holds and close the disc. The wait that follows
    // covers the time it stays not ready.
    if (auto flushed = synchronizeCache(cancel); !flushed)
        return flushed;
    auto waitRound = [&] {
        numerator += 2000;
        events.closingProgress(numerator, total);
    };
    if (auto ready = waitWhileNotReady(cancel, waitRound); !ready)
        return ready;
    // With the buffer freed, writeSectors refuses until the next prepareDisc.
    m_rawBuffer = {};
    events.closingProgress(1000, 1);
    ejectAfterBurn();
    return {};
}

}
