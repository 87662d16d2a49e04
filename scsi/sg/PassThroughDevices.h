#pragma once

#include "scsi/transport/DeviceCatalog.h"

namespace zd::scsi {

// The CD block devices /dev/sr0, /dev/sr1, ... as the pass-through back end finds them: at most
// eight are probed, each opened read-write or else read-only, INQUIRY sent again up to
// RetryTimes attempts while the system fails to carry it.
class PassThroughDevices final : public DeviceCatalog {
public:
    using DeviceCatalog::DeviceCatalog;

    static constexpr std::size_t kMaxDrives = 8;

    DeviceKind backEnd() const override { return DeviceKind::PassThrough; }

protected:
    Status enumerate() override;
};

}
