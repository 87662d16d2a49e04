/*
 * Runs commands on the selected device through a channel that is opened on first use and kept
 * until open, selectDevice or closeDevice drops or replaces it. Plain commands pass through
 * execute, ensureOpen, submitOn and judge; audio and TOC reads go through deliverRead, which
 * applies the back end's ReadRule, and readTocReply checks the reply that readToc delivers. A
 * device that cannot be opened shows as a failed CommandResult from execute and as an error from
 * the Result-returning reads.
 */
#include "scsi/transport/Transport.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "scsi/transport/ChannelCommands.h"

#include <algorithm>
#include <vector>

namespace zd::scsi {

Transport::Transport(std::unique_ptr<DeviceCatalog> catalog, ReadRule readRule, TransportOptions options)
    : m_catalog(std::move(catalog))
    , m_readRule(readRule)
    , m_options(options)
{
}

Transport::~Transport() = default;

Status Transport::open(int deviceIndex, DeviceList list)
{
    // The channel is dropped before discovery, so the next command connects to whatever the new
    // listing selects instead of the old node.
    m_channel.reset();
    return m_catalog->discover(deviceIndex, list);
}

Status Transport::selectDevice(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_catalog->devices().size())
        return Error::invalid(core::text::format("there is no device %d", index));
    // The old channel is replaced, and the catalog's selection moved, only after connect succeeds,
    // so a failure keeps both.
    auto channel = m_catalog->connect(index);
    if (!channel.ok())
        return channel.error();
    m_channel = std::move(channel.value());
    m_catalog->select(index);
    return {};
}

Status Transport::ensureOpen()
{
    if (m_channel)
        return {};
    auto channel = m_catalog->connect(m_catalog->selectedIndex());
    if (!channel.ok())
        return channel.error();
    m_channel = std::move(channel.value());
    return {};
}

void Transport::closeDevice() { m_channel.reset(); }

CommandResult Transport::execute(ScsiRequest const& request)
{
    if (auto opened = ensureOpen(); !opened)
        return CommandResult::failed(opened.error().text);
    return judge(submitOn(*m_channel, request));
}

CommandResult Transport::eject() { return execute(ScsiRequest(ejectCdb())); }
CommandResult Transport::stop() { return execute(ScsiRequest(stopCdb())); }
CommandResult Transport::playAudio(std::int32_t startLba, std::int32_t endLba) { return execute(ScsiRequest(playAudioCdb(startLba, endLba))); }

Transport::ReadOutcome Transport::deliverRead(ScsiRequest const& request)
{
    if (m_readRule == ReadRule::GoodStatusOnly) {
        auto result = execute(request);
        return { result.good(), std::move(result) };
    }
    if (auto opened = ensureOpen(); !opened)
        return { false, CommandResult::failed(opened.error().text) };
    ReadOutcome outcome;
    // When attempts() is 0 or less, no command is sent and the read is not done; otherwise the
    // last attempt's result is kept, whether it succeeded or not.
    for (int attempt = 0; attempt < m_options.attempts(); ++attempt) {
        auto submission = submitOn(*m_channel, request);
        outcome.result = judge(submission);
        constexpr std::uint8_t kNoSense = 0x0;
        constexpr std::uint8_t kRecoveredError = 0x1;
        // Key 03 (medium error) is sent again, while key 01 (recovered) or a good reply ends the
        // loop as done; an undelivered submission is retried while attempts remain.
        bool const deviceFailedIt = outcome.result.status == ScsiStatus::CheckCondition && outcome.result.sense.key != kNoSense
            && outcome.result.sense.key != kRecoveredError;
        if (submission.delivered && !deviceFailedIt) {
            outcome.done = true;
            break;
        }
    }
    return outcome;
}

Result<CommandResult> Transport::readAudio(ReadAudioRequest const& request)
{
    // For 10 sectors byteLength must be exactly 23520; 23519 or 23521 is refused before the device
    // is opened.
    if (!request.buffer || request.sectorCount < 1 || request.sectorCount > 0xFFFF || request.startSector < 0
        || request.startSector > 0xFFFFFF
        || static_cast<std::int64_t>(request.byteLength) != std::int64_t { request.sectorCount } * disc::kSectorBytes)
        return Error::invalid(core::text::format("an audio read of %d sectors from sector %d into %d bytes is not possible",
            request.sectorCount, request.startSector, request.byteLength));
    auto const* device = selectedDevice();
    // With no device selected, the LUN is 0.
    auto read = ScsiRequest::reading(readAudioCdb(m_options.readerType, device ? device->address.lun : 0, request.startSector, request.sectorCount),
        { request.buffer, static_cast<std::size_t>(request.byteLength) });
    auto outcome = deliverRead(read);
    if (outcome.done)
        return std::move(outcome.result);
    return commandError(core::text::format("Reading %d sectors from sector %d failed", request.sectorCount, request.startSector), outcome.result);
}

namespace {

constexpr char const* kTocReadFailed = "Reading the table of contents failed";

}

Result<CommandResult> Transport::readToc(std::span<std::uint8_t> buffer, TocAddressing addressing)
{
    if (buffer.size() < static_cast<std::size_t>(scsi::kTocBufferLength))
        return Error::invalid(core::text::format("a table of contents needs %d bytes", scsi::kTocBufferLength));
    // Only the first kTocBufferLength bytes are used and cleared, so bytes the drive leaves
    // unwritten read as zero.
    auto toc = buffer.first(static_cast<std::size_t>(scsi::kTocBufferLength));
    std::fill(toc.begin(), toc.end(), std::uint8_t { 0 });
    auto outcome = deliverRead(ScsiRequest::reading(readTocCdb(addressing), toc));
    if (!outcome.done)
        return commandError(kTocReadFailed, outcome.result);
    return std::move(outcome.result);
}

Result<disc::DiscToc> Transport::readTocReply(TocAddressing addressing)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(scsi::kTocBufferLength));
    // The whole vector goes to the parser, which reads only as much as the reply's header
    // declares.
    auto read = readToc(buffer, addressing);
    if (!read)
        return read.error();
    // Some back ends count a delivered read as done whatever the device answered; the reply is
    // then empty, and the sense data says why.
    if (read->status == ScsiStatus::CheckCondition)
        return commandError(kTocReadFailed, *read);
    return parseTocReply(buffer, addressing);
}

Result<ModePage> Transport::readModePage(std::uint8_t page, int wantedLength)
{
    // Here a failure to open is a Device error with no position, not a failed CommandResult.
    if (auto opened = ensureOpen(); !opened)
        return Error { ErrorKind::Device, opened.error().text, -1 };
    return readModePageOn(*m_channel, page, wantedLength);
}

}
