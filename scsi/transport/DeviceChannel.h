#pragma once

#include "core/base/Error.h"
#include "scsi/transport/DeviceRecord.h"
#include "scsi/transport/ScsiRequest.h"
#include "scsi/transport/Sense.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zd::scsi {

// SCSI status bytes (SAM).
inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;
inline constexpr std::uint8_t kStatusBusy = 0x08;

// What became of one request handed to the system. `delivered` is false when the system itself
// failed to carry the command (the call failed, the device vanished, the command timed out);
// then `failure` says why. A delivered command has the device's status byte, its sense data
// when that status is CHECK CONDITION, and the number of data bytes actually moved.
struct Submission {
    bool delivered { false };
    std::uint8_t status { scsi::kStatusGood };
    SenseData sense;
    std::size_t transferred { 0 };
    std::string failure;
    // With CHECK CONDITION, the cause in words when the device can give it (the emulated drive
    // knows that its image folder cannot be written; a real drive has only its sense).
    std::string explanation;

    static Submission failed(std::string why)
    {
        Submission submission;
        submission.failure = std::move(why);
        return submission;
    }
};

// One open device: a device node or the emulated drive. Closing is destruction.
class DeviceChannel {
public:
    virtual ~DeviceChannel() = default;
    // Hands one command to the device and waits for its end.
    virtual Submission submit(ScsiRequest const& request) = 0;
    // The device's SCSI address as the system reports it.
    virtual Result<ScsiAddress> address() = 0;
};

}
