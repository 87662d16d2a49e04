/*
 * Carries one burn from its start to the closed image. A static start function builds the session,
 * sets the first writable address and opens the image files unless it is a Test Write. It hands
 * the session to the caller only when all of that succeeded. write checks the address against
 * m_next and dispatches on the write type. Session-at-once writes collect lead-in R-W bytes or
 * store audio, then step over silence the recorder makes. Raw writes pass every block's subchannel
 * to the raw reader and store only program-area sectors. Once storing fails, m_failure blocks
 * every later write and the close.
 */
#include "emulator/recorder/RecordingSession.h"

#include "core/settings/Settings.h"
#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "disc/cue/ImageCueText.h"

#include <algorithm>

namespace zd::emulator {

namespace {

// The size of one lead-in sector the host sends in session at once: an R-W subchannel block.
constexpr int kRwBlockBytes = 96;

}

RecordingSession::RecordingSession(BlankDisc const& disc, WriteParameters const& parameters, std::time_t now)
    : m_disc(disc)
    , m_parameters(parameters)
    , m_baseName(imageBaseName(now))
{
}

std::optional<Refusal> RecordingSession::openFiles(RecorderOptions const& options, std::uint64_t knownBytes)
{
    // A Test Write opens no files. m_files stays empty, so storing and close do nothing.
    if (simulated())
        return std::nullopt;
    // An empty imageDir means the default image directory from the settings.
    std::filesystem::path dir = options.imageDir.empty() ? std::filesystem::path(core::defaultImageDir()) : options.imageDir;
    if (auto refusal = ImageFiles::create(dir, type() == scsi::mmc::WriteType::Raw, m_files))
        return refusal;
    return m_files->checkRoom(knownBytes);
}

std::optional<Refusal> RecordingSession::startSessionAtOnce(BlankDisc const& disc, WriteParameters const& parameters, SessionPlan plan,
    RecorderOptions const& options, std::time_t now, std::unique_ptr<RecordingSession>& session)
{
    // The caller's session is emptied first, so it stays empty on any refusal.
    session.reset();
    std::unique_ptr<RecordingSession> made(new RecordingSession(disc, parameters, now));
    // Room is checked for the sectors from LBA 0 to the lead-out; a negative lead-out counts as 0.
    int programSectors = std::max(plan.layout.leadOutLba, 0);
    // The first write is expected at the first lead-in sector when the host sends the lead-in R-W
    // blocks, else at the plan's program start.
    made->m_next = plan.leadInFromHost ? disc.leadInLba() : plan.programStartLba;
    made->m_plan = std::move(plan);
    if (auto refusal = made->openFiles(options, static_cast<std::uint64_t>(programSectors) * disc::kSectorBytes))
        return refusal;
    // A generated run that begins at the first address is passed, and its silence stored, before
    // any host write.
    if (auto refusal = made->skipGenerated())
        return refusal;
    session = std::move(made);
    return std::nullopt;
}

std::optional<Refusal> RecordingSession::startRaw(BlankDisc const& disc, WriteParameters const& parameters, RecorderOptions const& options,
    std::time_t now, std::unique_ptr<RecordingSession>& session)
{
    session.reset();
    std::unique_ptr<RecordingSession> made(new RecordingSession(disc, parameters, now));
    made->m_next = disc.leadInLba();
    made->m_raw.emplace(disc, parameters.rawSubChannelBytes());
    // The raw image size is not known in advance, so the room check is made against 0 bytes.
    if (auto refusal = made->openFiles(options, 0))
        return refusal;
    session = std::move(made);
    return std::nullopt;
}

std::optional<Refusal> RecordingSession::fail(Refusal refusal)
{
    // Recording the refusal turns every later write into a sequence error and makes readyToClose
    // false.
    m_failure = refusal;
    return refusal;
}

std::optional<Refusal> RecordingSession::write(int lba, int count, std::span<std::uint8_t const> data)
{
    if (m_failure)
        return refuse::sequenceError("the session has failed: " + m_failure->why);
    // A zero-count write succeeds before the address check, whatever its lba.
    if (count == 0)
        return std::nullopt;
    if (lba != m_next)
        return refuse::invalidAddressForWrite(core::text::format("a write at LBA %d, but the next writable address is %d", lba, m_next));
    return type() == scsi::mmc::WriteType::Raw ? writeRaw(lba, count, data) : writeSessionAtOnce(lba, count, data);
}

std::optional<Refusal> RecordingSession::writeSessionAtOnce(int lba, int count, std::span<std::uint8_t const> data)
{
    SessionPlan const& plan = *m_plan;
    int end = lba + count;
    // Addresses before the program start are lead-in. The write must end inside it and carry 96
    // bytes a sector, so 3 sectors need 288 bytes. The bytes stay in memory for CD-TEXT recovery
    // at close.
    if (lba < plan.programStartLba) {
        if (end > plan.programStartLba)
            return refuse::illegalModeForTrack(core::text::format("a write of lead-in R-W blocks runs on to LBA %d, past the lead-in", end - 1));
        if (data.size() != static_cast<std::size_t>(count) * kRwBlockBytes)
            return refuse::illegalModeForTrack(core::text::format("%zu bytes for %d lead-in sectors of 96 bytes", data.size(), count));
        m_leadInRw.insert(m_leadInRw.end(), data.begin(), data.end());
        m_written = true;
        m_next = end;
        return std::nullopt;
    }
    if (end > plan.layout.leadOutLba)
        return refuse::invalidAddressForWrite(core::text::format("a write up to LBA %d reaches the lead-out at LBA %d, which the recorder writes",
            end - 1, plan.layout.leadOutLba));
    for (auto const& run : plan.generated) {
        // This is a half-open overlap test. A write [100, 110) clashes with a run [105, 120) but
        // not with [110, 120).
        if (run.start < end && run.end > lba)
            return refuse::invalidAddressForWrite(core::text::format("the recorder makes LBA %d to %d itself", run.start, run.end - 1));
    }
    if (data.size() != static_cast<std::size_t>(count) * disc::kSectorBytes)
        return refuse::illegalModeForTrack(core::text::format("%zu bytes for %d audio sectors of 2352 bytes", data.size(), count));
    m_written = true;
    // Only a storage failure marks the session failed. The shape and address refusals above leave
    // it open for a corrected write.
    if (auto refusal = storeAudio(lba, data))
        return fail(*refusal);
    m_next = end;
    return skipGenerated();
}

std::optional<Refusal> RecordingSession::storeAudio(int lba, std::span<std::uint8_t const> sectors)
{
    if (!m_files)
        return std::nullopt;
    // Sectors at negative addresses are not kept in the .bin. With lba -150 and 200 sectors, the
    // first 150 are dropped and 50 are appended.
    if (lba < 0) {
        std::size_t skip = static_cast<std::size_t>(-lba) * disc::kSectorBytes;
        if (skip >= sectors.size())
            return std::nullopt;
        sectors = sectors.subspan(skip);
    }
    return m_files->appendAudio(sectors);
}

std::optional<Refusal> RecordingSession::skipGenerated()
{
    if (!m_plan)
        return std::nullopt;
    // Runs are matched in plan order. A run that starts where an earlier listed run ended is
    // passed in the same call; one listed before it is not. Silence is stored only for the part at
    // or after LBA 0: a run from -10 to 20 stores 20 sectors.
    for (auto const& run : m_plan->generated) {
        if (run.start != m_next)
            continue;
        if (m_files && run.end > 0) {
            if (auto refusal = m_files->appendSilence(run.end - std::max(run.start, 0)))
                return fail(*refusal);
        }
        m_next = run.end;
    }
    return std::nullopt;
}

std::optional<Refusal> RecordingSession::writeRaw(int lba, int count, std::span<std::uint8_t const> data)
{
    // Each raw block is a 2352-byte sector followed by rawSubChannelBytes() of subchannel.
    std::size_t blockSize = static_cast<std::size_t>(disc::kSectorBytes + m_parameters.rawSubChannelBytes());
    if (data.size() != static_cast<std::size_t>(count) * blockSize)
        return refuse::illegalModeForTrack(core::text::format("%zu bytes for %d raw blocks of %zu bytes", data.size(), count, blockSize));
    m_written = true;
    std::vector<std::uint8_t> audio;
    // Holds only this call's deinterleaved subchannel, so each write appends just its own.
    m_subChannel.clear();
    for (int i = 0; i < count; ++i) {
        auto block = data.subspan(static_cast<std::size_t>(i) * blockSize, blockSize);
        DiscArea area = DiscArea::LeadIn;
        // The reader sees the subchannel of every block, lead-in and lead-out included, and
        // reports which area it belongs to.
        if (auto refusal = m_raw->take(lba + i, block.subspan(disc::kSectorBytes), area))
            return fail(*refusal);
        if (area != DiscArea::Program || !m_files)
            continue;
        audio.insert(audio.end(), block.begin(), block.begin() + disc::kSectorBytes);
        auto sub = RawSubChannelReader::deinterleaved(block.subspan(disc::kSectorBytes));
        m_subChannel.insert(m_subChannel.end(), sub.begin(), sub.end());
    }
    if (m_files && !audio.empty()) {
        if (auto refusal = m_files->appendAudio(audio))
            return fail(*refusal);
        if (auto refusal = m_files->appendSubChannel(m_subChannel))
            return fail(*refusal);
    }
    // Raw mode has no generated runs; the host writes every sector itself.
    m_next = lba + count;
    return std::nullopt;
}

bool RecordingSession::readyToClose() const
{
    if (m_failure)
        return false;
    if (m_raw)
        return m_raw->leadOutStarted();
    // Session at once is ready once m_next reaches the planned lead-out.
    return m_next >= m_plan->layout.leadOutLba;
}

std::optional<Refusal> RecordingSession::close(std::optional<RecordedImage>& image)
{
    image.reset();
    // Without files (Test Write) the image stays empty and the close succeeds.
    if (!m_files)
        return std::nullopt;
    disc::ImageLayout layout = m_raw ? m_raw->layout() : m_plan->layout;
    // CD-TEXT comes from the lead-in R-W data, gathered by the raw reader or by session-at-once
    // lead-in writes.
    auto packs = disc::recoverCdTextPacks(m_raw ? std::span(m_raw->leadInRw()) : std::span(m_leadInRw));
    RecordedImage recorded;
    if (auto refusal = m_files->finish(m_baseName, layout, packs, recorded))
        return fail(*refusal);
    // The files are released only after finish succeeded.
    m_files.reset();
    image = recorded;
    return std::nullopt;
}

}
