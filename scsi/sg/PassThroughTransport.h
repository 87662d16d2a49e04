#pragma once

#include "scsi/transport/SCSIDriver98.h"

namespace zd::scsi {

// The transport over SG_IO on the CD block devices /dev/sr0, /dev/sr1, ...: at most eight of
// them are probed, each opened read-write or else read-only. Reads and INQUIRY are sent again,
// up to RetryTimes attempts, while the system fails to carry them; a read that reached the
// device counts as done whatever status it returned.
class PassThroughTransport final : public SCSIDriver98 {
public:
    using SCSIDriver98::SCSIDriver98;

    static constexpr std::size_t kMaxDrives = 8;

    DeviceKind backEnd() const override { return DeviceKind::PassThrough; }

protected:
    Status enumerate() override;
    bool deliverRead(ScsiRequest const& request) override;
};

}
