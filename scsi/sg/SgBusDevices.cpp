/*
 * Enumerates the devices of the SCSI generic driver. It keeps the nodes of type 5, sorts them by
 * adapter, channel, target and lun, then opens and probes each one with a single INQUIRY attempt.
 * The emulated drive is appended after them. When the node list cannot be read and there is no
 * emulated drive, the error depends on whether sg is missing. When writers are wanted and none was
 * found, enumeration fails.
 */
#include "scsi/sg/SgBusDevices.h"

#include "core/strings/Language.h"

#include <algorithm>
#include <tuple>

namespace zd::scsi {

namespace {

constexpr int kCdDeviceType = 5;

}

Status SgBusDevices::enumerate()
{
    auto nodes = system().busNodes();
    int nextAdapter = 0;
    if (!nodes.ok()) {
        // Without the generic driver the emulated drive is still usable on its own.
        if (!hasEmulatedDrive()) {
            // An Unsupported error means the driver has no nodes and no class folder. Every other
            // failure gets the general list message.
            core::StringId message = nodes.error().kind == ErrorKind::Unsupported ? core::StringId::AspiManagerNotSetUp : core::StringId::CdRomListFailed;
            return Error { ErrorKind::Device, core::langString(message), -1 };
        }
        skip("/dev/sg*", nodes.error().text);
    } else {
        auto cdNodes = nodes.value();
        std::erase_if(cdNodes, [](BusNode const& node) { return node.deviceType != kCdDeviceType; });
        // The sort is stable, so nodes with equal addresses keep their number order from busNodes.
        std::stable_sort(cdNodes.begin(), cdNodes.end(), [](BusNode const& a, BusNode const& b) {
            return std::tie(a.address.adapter, a.channel, a.address.target, a.address.lun)
                < std::tie(b.address.adapter, b.channel, b.address.target, b.address.lun);
        });
        // This runs over every node, not only the CD nodes, so nextAdapter is one past the highest
        // adapter of any sg device, disks included.
        for (auto const& node : nodes.value())
            nextAdapter = std::max(nextAdapter, node.address.adapter + 1);
        for (auto const& node : cdNodes) {
            auto channel = system().open(node.path, Access::ReadWrite);
            if (!channel.ok())
                channel = system().open(node.path, Access::ReadOnly);
            if (!channel.ok()) {
                skip(node.path, channel.error().text);
                continue;
            }
            DeviceRecord record;
            record.path = node.path;
            record.kind = DeviceKind::Bus;
            record.address = node.address;
            probeDevice(*channel.value(), record, InquiryRetry::Once);
        }
    }
    appendEmulatedDrive(nextAdapter);
    // Only the recorder side asks for writers; the import lists every CD device and must not
    // fail on a machine that has readers alone.
    if (listInUse() == DeviceList::WritersOnly && writers().empty())
        return Error { ErrorKind::Device, core::langString(core::StringId::NoCdWriterInMachine), -1 };
    return {};
}

}
