#pragma once

#include "scsi/sg/PassThroughDevices.h"
#include "scsi/transport/Transport.h"

namespace zd::scsi {

// The transport over SG_IO on the CD block devices. Reads are sent again, up to RetryTimes
// attempts, while the system fails to carry them; a read that reached the device counts as done
// whatever status it returned.
class PassThroughTransport final : public Transport {
public:
    PassThroughTransport(std::shared_ptr<DeviceSystem> system, std::shared_ptr<InProcessDevice> emulated, TransportOptions options)
        : Transport(std::make_unique<PassThroughDevices>(std::move(system), std::move(emulated), options), ReadRule::WhileUndelivered, options)
    {
    }
};

}
