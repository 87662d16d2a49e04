#pragma once

#include "scsi/sg/SgBusDevices.h"
#include "scsi/transport/Transport.h"

namespace zd::scsi {

// The transport over the SCSI generic driver. A read counts as done only with good status.
class SgBusTransport final : public Transport {
public:
    SgBusTransport(std::shared_ptr<DeviceSystem> system, std::shared_ptr<InProcessDevice> emulated, TransportOptions options)
        : Transport(std::make_unique<SgBusDevices>(std::move(system), std::move(emulated), options), ReadRule::GoodStatusOnly, options)
    {
    }
};

}
