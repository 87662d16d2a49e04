/*
 * Enumerates the pass-through drives. It takes at most kMaxDrives CD block devices in number
 * order, opens each read-write or else read-only, and probes it. A node that cannot be opened is
 * skipped with its reason. The emulated drive is then appended.
 */
#include "scsi/sg/PassThroughDevices.h"

#include <algorithm>

namespace zd::scsi {

Status PassThroughDevices::enumerate()
{
    auto nodes = system().cdBlockDevices();
    if (nodes.size() > kMaxDrives)
        nodes.resize(kMaxDrives);
    // Finding no drive is an error only when there is no emulated drive either.
    if (nodes.empty() && !hasEmulatedDrive())
        return Error { ErrorKind::Device, "No CD drive was found (/dev/sr0 to /dev/sr7).", -1 };

    int nextAdapter = 0;
    for (auto const& path : nodes) {
        auto channel = system().open(path, Access::ReadWrite);
        if (!channel.ok())
            channel = system().open(path, Access::ReadOnly);
        if (!channel.ok()) {
            skip(path, channel.error().text);
            continue;
        }
        DeviceRecord record;
        record.path = path;
        record.kind = DeviceKind::PassThrough;
        if (auto address = channel.value()->address(); address.ok())
            record.address = *address;
        // If the address lookup fails, the record keeps its default address. nextAdapter ends one
        // past the highest adapter seen and is what appendEmulatedDrive receives.
        nextAdapter = std::max(nextAdapter, record.address.adapter + 1);
        probeDevice(*channel.value(), record, InquiryRetry::WhileUndelivered);
    }
    appendEmulatedDrive(nextAdapter);
    return {};
}

}
