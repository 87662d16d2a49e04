/*
 * Runs SCSI commands on the selected CD device and keeps the device lists they choose from. open
 * clears the lists and the channel, lets the derived enumerate probe each device, and picks an
 * index. The first command then opens that device through ensureOpen and keeps the channel until
 * closeDevice, open or selectDevice replaces it. Every command passes submitOn, which checks the
 * command block, and judge, which records the submission and its sense data or failure text in
 * shared members. readFailure builds error texts from those members.
 */
#include "scsi/transport/SCSIDriver98.h"

#include "core/text/Text.h"
#include "scsi/transport/Inquiry.h"

#include <algorithm>
#include <cstring>

namespace zd::scsi {

SCSIDriver98::SCSIDriver98(std::shared_ptr<DeviceSystem> system, std::shared_ptr<InProcessDevice> emulated, TransportOptions options)
    : m_system(std::move(system))
    , m_emulated(std::move(emulated))
    , m_options(options)
{
}

SCSIDriver98::~SCSIDriver98() = default;

DeviceRecord const* SCSIDriver98::selectedDevice() const
{
    auto const& list = devices();
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(m_selected)];
}

Submission SCSIDriver98::submitOn(DeviceChannel& channel, ScsiRequest const& request)
{
    // Blocks of 0 bytes, or longer than Cdb::kMaxLength, fail here as undelivered without reaching
    // the channel.
    if (request.cdb.length < 1 || request.cdb.length > Cdb::kMaxLength)
        return Submission::failed(core::text::format("a command block of %d bytes cannot be sent", request.cdb.length));
    return channel.submit(request);
}

ScsiStatus SCSIDriver98::judge(Submission const& submission)
{
    // Every judged submission is kept, whatever its outcome, for readFailure and readTocReply to
    // inspect later.
    m_lastSubmission = submission;
    if (!submission.delivered) {
        m_lastFailure = submission.failure;
        return ScsiStatus::Failed;
    }
    switch (submission.status) {
    case scsi::kStatusGood:
        return ScsiStatus::Good;
    case scsi::kStatusCheckCondition:
        // Sense is replaced only on CHECK CONDITION, so getSense keeps older sense across later
        // good or failed commands.
        m_lastSense = submission.sense;
        return ScsiStatus::CheckCondition;
    default:
        // Any other status fails with its byte in hex: BUSY gives "the device answered with status
        // 0x08".
        m_lastFailure = core::text::format("the device answered with status 0x%02X", submission.status);
        return ScsiStatus::Failed;
    }
}

Result<std::unique_ptr<DeviceChannel>> SCSIDriver98::openRecord(DeviceRecord const& record)
{
    if (record.kind == DeviceKind::Emulated) {
        if (!m_emulated)
            return Error { ErrorKind::Device, "the emulated drive is switched off", -1 };
        return m_emulated->connect();
    }
    // Read-write is tried first and read-only after it; only the second attempt's error reaches
    // the caller.
    auto channel = m_system->open(record.path, Access::ReadWrite);
    if (channel.ok())
        return channel;
    return m_system->open(record.path, Access::ReadOnly);
}

bool SCSIDriver98::ensureOpen()
{
    // The channel opened here stays open across commands until closeDevice, open or a successful
    // selectDevice replaces it.
    if (m_channel)
        return true;
    auto const* device = selectedDevice();
    if (!device) {
        m_lastFailure = "no device is selected";
        return false;
    }
    auto channel = openRecord(*device);
    if (!channel.ok()) {
        m_lastFailure = channel.error().text;
        return false;
    }
    m_channel = std::move(channel.value());
    return true;
}

void SCSIDriver98::closeDevice() { m_channel.reset(); }

ScsiStatus SCSIDriver98::execute(ScsiRequest const& request)
{
    if (!ensureOpen()) {
        // A failed open is stored as an undelivered submission, so readFailure falls back to
        // lastFailure rather than reading an older command's outcome.
        m_lastSubmission = Submission::failed(m_lastFailure);
        return ScsiStatus::Failed;
    }
    return judge(submitOn(*m_channel, request));
}

ScsiStatus SCSIDriver98::eject() { return execute(ScsiRequest(ejectCdb())); }
ScsiStatus SCSIDriver98::stop() { return execute(ScsiRequest(stopCdb())); }
ScsiStatus SCSIDriver98::playAudio(std::int32_t startLba, std::int32_t endLba) { return execute(ScsiRequest(playAudioCdb(startLba, endLba))); }

namespace {

Error readFailure(std::string what, SCSIDriver98 const& transport, Submission const& last)
{
    // Sense is described only when the given submission was delivered and ended in CHECK
    // CONDITION; otherwise the text is the transport's lastFailure, not the submission's own
    // failure field.
    bool sensed = last.delivered && last.status == scsi::kStatusCheckCondition;
    std::string why = sensed ? describeSense(last.sense) : transport.lastFailure();
    return Error { ErrorKind::Device, what + ": " + why, -1 };
}

}

Status SCSIDriver98::readAudio(ReadAudioRequest const& request)
{
    // Accepted are a buffer, 1 to 0xFFFF sectors, a start sector from 0 to 0xFFFFFF, and a
    // byteLength of exactly sectorCount times kAudioSectorBytes; anything else fails before a
    // command is built.
    if (!request.buffer || request.sectorCount < 1 || request.sectorCount > 0xFFFF || request.startSector < 0
        || request.startSector > 0xFFFFFF
        || static_cast<std::int64_t>(request.byteLength) != std::int64_t { request.sectorCount } * scsi::kAudioSectorBytes)
        return Error::invalid(core::text::format("an audio read of %d sectors from sector %d into %d bytes is not possible",
            request.sectorCount, request.startSector, request.byteLength));
    auto const* device = selectedDevice();
    auto read = ScsiRequest::reading(readAudioCdb(m_options.readerType, device ? device->address.lun : 0, request.startSector, request.sectorCount),
        { request.buffer, static_cast<std::size_t>(request.byteLength) });
    if (deliverRead(read))
        return {};
    // The failure text comes from m_lastSubmission, so this relies on deliverRead leaving the
    // judged submission there.
    return readFailure(core::text::format("Reading %d sectors from sector %d failed", request.sectorCount, request.startSector), *this, m_lastSubmission);
}

Status SCSIDriver98::readToc(std::span<std::uint8_t> buffer, TocAddressing addressing)
{
    if (buffer.size() < static_cast<std::size_t>(scsi::kTocBufferLength))
        return Error::invalid(core::text::format("a table of contents needs %d bytes", scsi::kTocBufferLength));
    auto toc = buffer.first(static_cast<std::size_t>(scsi::kTocBufferLength));
    // Only the first kTocBufferLength bytes are cleared and read; a larger buffer keeps its
    // remaining bytes.
    std::fill(toc.begin(), toc.end(), std::uint8_t { 0 });
    auto read = ScsiRequest::reading(readTocCdb(addressing), toc);
    if (deliverRead(read))
        return {};
    return readFailure("Reading the table of contents failed", *this, m_lastSubmission);
}

Result<TocReply> SCSIDriver98::readTocReply(TocAddressing addressing)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(scsi::kTocBufferLength));
    if (auto status = readToc(buffer, addressing); !status)
        return status.error();
    // Some back ends count a delivered read as done whatever the device answered; the reply is
    // then empty, and the sense data says why.
    if (m_lastSubmission.delivered && m_lastSubmission.status == scsi::kStatusCheckCondition)
        return readFailure("Reading the table of contents failed", *this, m_lastSubmission);
    return parseTocReply(buffer, addressing);
}

Result<ModePage> SCSIDriver98::readModePageOn(DeviceChannel& channel, std::uint8_t page, int wantedLength)
{
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(wantedLength + scsi::kModeSenseSlack));
    auto request = ScsiRequest::reading(modeSense10Cdb(page, wantedLength), reply);
    auto submission = submitOn(channel, request);
    // judge records this submission too, so a MODE SENSE during probing or reading leaves its
    // outcome in the shared last-submission, sense and failure members.
    if (judge(submission) != ScsiStatus::Good)
        return readFailure(core::text::format("MODE SENSE of page %02X failed", page), *this, submission);
    return parseModeSense10(std::span(reply).first(std::min(submission.transferred, reply.size())), wantedLength);
}

Result<ModePage> SCSIDriver98::readModePage(std::uint8_t page, int wantedLength)
{
    if (!ensureOpen())
        return Error { ErrorKind::Device, m_lastFailure, -1 };
    return readModePageOn(*m_channel, page, wantedLength);
}

void SCSIDriver98::skip(std::string path, std::string reason)
{
    m_skipped.push_back({ std::move(path), std::move(reason) });
}

void SCSIDriver98::probeDevice(DeviceChannel& channel, DeviceRecord record, InquiryRetry retry)
{
    std::string name = record.kind == DeviceKind::Emulated ? std::string("emulated drive") : record.path;
    if (m_all.size() >= kMaxDevices) {
        skip(name, core::text::format("no more than %zu devices are listed", kMaxDevices));
        return;
    }
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(scsi::kInquiryLength));
    auto inquiry = ScsiRequest::reading(inquiryCdb(), reply);
    Submission submission;
    // A delivered answer, good or not, ends the retries; only undelivered attempts repeat, up to
    // retryTimes, which turns values below 1 into 5.
    int attempts = retry == InquiryRetry::WhileUndelivered ? retryTimes() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        submission = submitOn(channel, inquiry);
        if (submission.delivered)
            break;
    }
    // judge stores this device's outcome in the shared members, so lastFailure and getSense may
    // describe a probed device after open returns.
    if (judge(submission) != ScsiStatus::Good) {
        skip(name, readFailure("INQUIRY failed", *this, submission).text);
        return;
    }
    auto identity = parseInquiry(std::span(reply).first(std::min(submission.transferred, reply.size())));
    if (!identity.ok()) {
        skip(name, identity.error().text);
        return;
    }
    record.vendor = identity->vendor;
    record.product = identity->product;
    record.revision = identity->revision;
    auto capabilities = readModePageOn(channel, scsi::kCapabilitiesPage, scsi::kCapabilitiesPageLength);
    // A MODE SENSE failure keeps the device listed, but only as a non-writer; the writer flag is
    // bit 0 of page byte 3.
    record.writer = capabilities.ok() && capabilities->page.size() > 3 && (capabilities->page[3] & 0x01) != 0;

    // The record is copied into both lists, so a writer appears in each, with its own index.
    m_all.push_back(record);
    if (record.writer)
        m_writers.push_back(record);
}

void SCSIDriver98::appendEmulatedDrive(int adapter)
{
    if (!m_emulated)
        return;
    DeviceRecord record;
    record.kind = DeviceKind::Emulated;
    // The emulated drive is addressed as target 0, lun 0 on the adapter the back end passes in.
    record.address = { adapter, 0, 0 };
    auto channel = m_emulated->connect();
    probeDevice(*channel, record, InquiryRetry::Once);
}

Status SCSIDriver98::open(int deviceIndex, DeviceList list)
{
    m_list = list;
    m_all.clear();
    m_writers.clear();
    m_skipped.clear();
    // The channel is closed before enumerating, so the next command opens the newly selected
    // device.
    m_channel.reset();
    m_selected = 0;
    if (auto status = enumerate(); !status)
        return status;
    auto count = static_cast<int>(devices().size());
    // An out-of-range index, such as 5 when two devices are listed, selects 0; an empty list also
    // leaves 0, which selectedDevice then reports as nullptr.
    m_selected = deviceIndex >= 0 && deviceIndex < count ? deviceIndex : 0;
    return {};
}

bool SCSIDriver98::selectDevice(int index)
{
    auto const& list = devices();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    // The new device is opened before anything changes, so on failure the old channel and
    // selection stay and lastFailure holds the reason.
    auto channel = openRecord(list[static_cast<std::size_t>(index)]);
    if (!channel.ok()) {
        m_lastFailure = channel.error().text;
        return false;
    }
    m_channel = std::move(channel.value());
    m_selected = index;
    return true;
}

}
