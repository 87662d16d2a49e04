#include "burn/driver/RawDriver.h"

#include "disc/cdtext/CdTextEncoder.h"
#include "disc/cuesheet/CueSheetBuilders.h"
#include "burn/driver/DiscInformation.h"
#include "burn/driver/RecorderCommandBlocks.h"
#include "disc/subchannel/PqChannelEncoder.h"
#include "core/strings/Language.h"
#include "scsi/transport/ScsiRequest.h"

#include <algorithm>

namespace zd::burn {

RawDriver::RawDriver() = default;
RawDriver::~RawDriver() = default;

bool RawDriver::prepareDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel)
{
    useEvents(events);
    resetPreparation();
    if (cancel.isSet() || !checkTracks(errorText))
        return false;
    events.leadInProgress(100, 15);
    if (!setSpeedAndReadDisc(errorText, cancel))
        return false;
    // A disc that reports no lead-in start gets the shortest lead-in; it has to end where the
    // program area begins, or the sector addresses of lead-in and program area would not join.
    if (leadInStart.frames() < kLeadInAreaStartFrames)
        leadInStart = disc::Msf::fromFrames(kLeadInEndFrames - leadInLength);
    if (cancel.isSet())
        return false;

    if (!chooseSubChannel()) {
        errorText = core::langString(116);
        return false;
    }
    if (!simulate)
        sendOpc();

    std::vector<int> frames;
    std::vector<int> pregaps;
    for (auto const& track : tracks) {
        frames.push_back(track.frames);
        pregaps.push_back(track.pregap);
    }
    auto sheet = disc::buildRawCueSheet(frames, pregaps);
    if (!sheet.ok()) {
        diagnostics()->log(sheet.error().text);
        errorText = core::langString(111);
        return false;
    }
    m_pqEncoder = std::make_unique<disc::PqChannelEncoder>(diagnostics());
    auto prototype = disc::SubChannel::create(m_format, disc::QMode::Position);
    if (!m_pqEncoder->setCueSheet(*prototype, 0, disc::cueSheetBytes(*sheet), leadInStart)) {
        errorText = core::langString(112);
        return false;
    }
    m_firstLeadInAddress = m_pqEncoder->firstLeadInAddress();
    if (!prepareCdText(errorText))
        return false;

    m_blockSize = m_pqEncoder->blockSize();
    m_rawBuffer.assign(static_cast<std::size_t>(kFramesPerWrite) * static_cast<std::size_t>(m_blockSize), 0);
    events.leadInProgress(80, 10);
    return !cancel.isSet();
}

void RawDriver::resetPreparation()
{
    BaseDriver::resetPreparation();
    m_pqEncoder.reset();
    m_rawBuffer = {};
    m_blockSize = 0;
}

bool RawDriver::chooseSubChannel()
{
    // Data block type 1 (16 bytes of P-Q) first, then the 96-byte P-W types 3 (raw) and 2
    // (packed). CD-TEXT needs the R-W bits that only the 96-byte blocks have, so with CD-TEXT
    // those come first.
    std::array<int, 3> order { dbt::kRawPq16, dbt::kRawPw96, dbt::kRawPwPacked };
    if (writeCdText)
        order = { dbt::kRawPw96, dbt::kRawPwPacked, dbt::kRawPq16 };
    for (int type : order) {
        if (setWriteParameters({ WriteType::Raw, simulate, burnProof, type })) {
            m_format = type == dbt::kRawPq16 ? disc::SubChannelFormat::Pq16 : disc::SubChannelFormat::Pw96;
            return true;
        }
    }
    return false;
}

bool RawDriver::prepareCdText(std::string& errorText)
{
    bool withText = writeCdText && m_format == disc::SubChannelFormat::Pw96;
    if (writeCdText && !withText && events())
        events()->logLine("The recorder takes only 16 bytes of sub-channel per sector in raw mode, which leave no room "
                          "for CD-TEXT: the disc is written without it.",
            true);
    if (auto status = buildLayout(withText ? LayoutText::CdText : LayoutText::None); !status) {
        errorText = status.error().text;
        return false;
    }
    return true;
}

bool RawDriver::writeSilence(int firstLba, int frames, core::Event const& cancel, std::function<void(int)> const& afterChunk)
{
    for (int done = 0; done < frames;) {
        int chunk = std::min(kFramesPerWrite, frames - done);
        if (!writeSectors(firstLba + done, silence(), static_cast<std::size_t>(chunk) * kAudioFrameBytes, cancel))
            return false;
        done += chunk;
        afterChunk(chunk);
    }
    return true;
}

bool RawDriver::startDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return false;
    if (!m_pqEncoder) {
        errorText = "The disc was not prepared for writing.";
        return false;
    }
    int frames = leadInLength + 150;
    long total = frames + frames / 80;
    long numerator = static_cast<long>(frames / 80) * 1000;
    auto progress = [&](int chunk) {
        numerator += static_cast<long>(chunk) * 1000;
        events.leadInProgress(numerator, total);
    };
    if (!writeSilence(leadInStart.frames() - disc::PqChannelEncoder::kLeadInLbaOffset, frames, cancel, progress)) {
        if (!cancel.isSet())
            errorText = core::langString(114);
        return false;
    }
    events.leadInProgress(1000, 1);
    return true;
}

void RawDriver::addCdTextRw(int firstAddress, int sectors)
{
    auto const* encoder = cdTextEncoder();
    if (!encoder || encoder->subChannelBlockCount() == 0)
        return;
    auto const& blocks = encoder->subChannelBlocks();
    for (int i = 0; i < sectors; ++i) {
        // Only the lead-in proper carries CD-TEXT, block n mod count in its sector n.
        int n = firstAddress + i - m_firstLeadInAddress;
        if (n < 0 || n >= leadInLength)
            continue;
        std::uint8_t const* rw = blocks[static_cast<std::size_t>(n) % blocks.size()].data();
        std::uint8_t* subChannel = m_rawBuffer.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(m_blockSize) + kAudioFrameBytes;
        for (int k = 0; k < disc::PwSubChannel96::kLength; ++k)
            subChannel[k] |= rw[k] & 0x3F;
    }
}

bool RawDriver::writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel)
{
    if (cancel.isSet())
        return false;
    if (length == 0)
        return true;
    if (!m_pqEncoder || m_rawBuffer.empty() || !data || length % kAudioFrameBytes != 0)
        return false;
    auto frames = static_cast<int>(length / kAudioFrameBytes);
    for (int done = 0; done < frames;) {
        int chunk = std::min(kFramesPerWrite, frames - done);
        auto audio = std::span(data + static_cast<std::size_t>(done) * kAudioFrameBytes, static_cast<std::size_t>(chunk) * kAudioFrameBytes);
        if (auto status = m_pqEncoder->encodeBlocks(lba + done, audio, chunk, m_rawBuffer); !status) {
            diagnostics()->log(status.error().text);
            return false;
        }
        addCdTextRw(lba + done, chunk);
        auto raw = std::span<std::uint8_t const>(m_rawBuffer).first(static_cast<std::size_t>(chunk) * static_cast<std::size_t>(m_blockSize));
        if (sendWhileBusy(scsi::ScsiRequest::writing(write10Cdb(lba + done, chunk), raw), cancel) != Sent::Done)
            return false;
        done += chunk;
    }
    return true;
}

bool RawDriver::finishDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel)
{
    useEvents(events);
    if (cancel.isSet())
        return false;
    long total = leadOutLength + 150;
    long numerator = 0;
    auto progress = [&](int chunk) {
        numerator += static_cast<long>(chunk) * 1000;
        events.closingProgress(numerator, total);
    };
    if (!writeSilence(leadOutStart, leadOutLength, cancel, progress)) {
        if (!cancel.isSet())
            errorText = core::langString(113);
        return false;
    }
    events.flushingCache();
    if (!synchronizeCache(errorText, cancel))
        return false;
    auto waitRound = [&] {
        numerator += 2000;
        events.closingProgress(numerator, total);
    };
    if (!waitWhileNotReady(errorText, cancel, waitRound))
        return false;
    m_rawBuffer = {};
    events.closingProgress(1000, 1);
    ejectAfterBurn();
    return true;
}

}
