#pragma once

#include "scsi/transport/SCSIDriver98.h"

namespace zd::scsi {

// The transport over the SCSI generic driver: every /dev/sgN node whose device type is 5
// (CD/DVD), in the order of adapter, target and logical unit. A read counts as done only with
// good status.
class SgBusTransport final : public SCSIDriver98 {
public:
    using SCSIDriver98::SCSIDriver98;

    DeviceKind backEnd() const override { return DeviceKind::Bus; }

protected:
    Status enumerate() override;
    bool deliverRead(ScsiRequest const& request) override;
};

}
