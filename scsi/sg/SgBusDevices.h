#pragma once

#include "scsi/transport/DeviceCatalog.h"

namespace zd::scsi {

// The devices of the SCSI generic driver: every /dev/sgN node whose device type is 5 (CD/DVD),
// in the order of adapter, target and logical unit.
class SgBusDevices final : public DeviceCatalog {
public:
    using DeviceCatalog::DeviceCatalog;

    DeviceKind backEnd() const override { return DeviceKind::Bus; }

protected:
    Status enumerate() override;
};

}
