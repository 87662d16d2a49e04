/*
 * Turns a device record and its kind into the texts that device listings show.
 */
#include "scsi/transport/DeviceRecord.h"

#include "core/text/Text.h"

namespace zd::scsi {

std::string displayName(DeviceRecord const& device)
{
    return device.vendor + device.product
        + core::text::format("(%d:%d:%d)", device.address.adapter, device.address.target, device.address.lun);
}

char const* kindName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::PassThrough: return "pass-through";
    case DeviceKind::Bus: return "sg";
    case DeviceKind::Emulated: return "emulated";
    }
    // Reached only when the kind holds none of the three enumerators, which yields an empty name.
    return "";
}

}
