/*
 * Keeps the device lists of a transport back end. discover clears them and lets the derived
 * enumerate fill them. probeDevice sends INQUIRY and reads mode page 2A on each open channel to
 * build a record, and adds it to the full list and, for a writer, to the writers list too. Indices
 * given to select, connect and selectedDevice refer to whichever list discover chose. Devices that
 * could not be identified are kept with their reason.
 */
#include "scsi/transport/DeviceCatalog.h"

#include "core/text/Text.h"
#include "scsi/transport/ChannelCommands.h"
#include "scsi/transport/CommandBlocks.h"
#include "scsi/transport/Inquiry.h"

#include <algorithm>

namespace zd::scsi {

DeviceCatalog::DeviceCatalog(std::shared_ptr<DeviceSystem> system, std::shared_ptr<InProcessDevice> emulated, TransportOptions options)
    : m_system(std::move(system))
    , m_emulated(std::move(emulated))
    , m_options(options)
{
}

DeviceCatalog::~DeviceCatalog() = default;

DeviceRecord const* DeviceCatalog::selectedDevice() const
{
    // The pointer points into the list in use, so it can no longer be used once discover clears
    // the lists.
    auto const& list = devices();
    if (m_selected < 0 || static_cast<std::size_t>(m_selected) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(m_selected)];
}

Result<std::unique_ptr<DeviceChannel>> DeviceCatalog::connect(int index) const
{
    auto const& list = devices();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return Error { ErrorKind::Device, "no device is selected", -1 };
    auto const& record = list[static_cast<std::size_t>(index)];
    if (record.kind == DeviceKind::Emulated) {
        if (!m_emulated)
            return Error { ErrorKind::Device, "the emulated drive is switched off", -1 };
        return m_emulated->connect();
    }
    // A node that cannot be opened read-write is tried read-only; the read-write error is dropped,
    // so a failure reports only the read-only attempt.
    auto channel = m_system->open(record.path, Access::ReadWrite);
    if (channel.ok())
        return channel;
    return m_system->open(record.path, Access::ReadOnly);
}

bool DeviceCatalog::select(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= devices().size())
        return false;
    m_selected = index;
    return true;
}

void DeviceCatalog::skip(std::string path, std::string reason)
{
    m_skipped.push_back({ std::move(path), std::move(reason) });
}

void DeviceCatalog::probeDevice(DeviceChannel& channel, DeviceRecord record, InquiryRetry retry)
{
    std::string name = record.kind == DeviceKind::Emulated ? std::string("emulated drive") : record.path;
    // The limit counts every listed device, so once 16 are listed each further device is recorded
    // as skipped before any command is sent to it.
    if (m_all.size() >= kMaxDevices) {
        skip(name, core::text::format("no more than %zu devices are listed", kMaxDevices));
        return;
    }
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(scsi::kInquiryLength));
    auto inquiry = ScsiRequest::reading(inquiryCdb(), reply);
    Submission submission;
    // Only undelivered submissions are repeated: a device that answers with any status ends the
    // loop. With retryTimes 0 the options give 5 attempts.
    int attempts = retry == InquiryRetry::WhileUndelivered ? retryTimes() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        submission = submitOn(channel, inquiry);
        if (submission.delivered)
            break;
    }
    auto result = judge(submission);
    if (!result.good()) {
        skip(name, commandError("INQUIRY failed", result).text);
        return;
    }
    // Only the bytes the device reports as moved are parsed, clamped to the buffer's size so an
    // overstated count cannot reach past it.
    auto identity = parseInquiry(std::span(reply).first(std::min(result.transferred, reply.size())));
    if (!identity.ok()) {
        skip(name, identity.error().text);
        return;
    }
    record.vendor = identity->vendor;
    record.product = identity->product;
    record.revision = identity->revision;
    auto capabilities = readModePageOn(channel, mmc::kCapabilitiesPage, scsi::kCapabilitiesPageLength);
    // A failed or short MODE SENSE does not skip the device; it is listed as a non-writer.
    record.writer = capabilities.ok() && capabilities->page.size() > 3 && (capabilities->page[3] & mmc::kWritesCdR) != 0;

    m_all.push_back(record);
    if (record.writer)
        m_writers.push_back(record);
}

void DeviceCatalog::appendEmulatedDrive(int adapter)
{
    if (!m_emulated)
        return;
    DeviceRecord record;
    record.kind = DeviceKind::Emulated;
    record.address = { adapter, 0, 0 };
    auto channel = m_emulated->connect();
    probeDevice(*channel, record, InquiryRetry::Once);
}

Status DeviceCatalog::discover(int deviceIndex, DeviceList list)
{
    m_list = list;
    m_all.clear();
    m_writers.clear();
    m_skipped.clear();
    m_selected = 0;
    if (auto status = enumerate(); !status)
        return status;
    auto count = static_cast<int>(devices().size());
    // The index is checked against the list chosen above: for example, index 3 with two writers
    // listed selects 0.
    m_selected = deviceIndex >= 0 && deviceIndex < count ? deviceIndex : 0;
    return {};
}

}
