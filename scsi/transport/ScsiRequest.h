#pragma once

#include "scsi/transport/Cdb.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace zd::scsi {

// Which way the data phase of a command goes.
enum class DataDirection { None, ToDevice, FromDevice };

// The arguments of one command execution. When `outData` is not empty the data phase goes to
// the device; otherwise `inData` receives data from it; both empty means no data phase.
struct ScsiRequest {
    ScsiRequest() = default;
    explicit ScsiRequest(Cdb block) : cdb(block) { }
    static ScsiRequest reading(Cdb block, std::span<std::uint8_t> buffer)
    {
        ScsiRequest request(block);
        request.inData = buffer;
        return request;
    }
    static ScsiRequest writing(Cdb block, std::span<std::uint8_t const> data)
    {
        ScsiRequest request(block);
        request.outData = data;
        return request;
    }

    Cdb cdb;
    std::span<std::uint8_t const> outData;
    std::span<std::uint8_t> inData;
    // How long the device may take before the system gives up on the command.
    std::chrono::seconds timeout { 1000 };

    DataDirection direction() const
    {
        if (!outData.empty())
            return DataDirection::ToDevice;
        return inData.empty() ? DataDirection::None : DataDirection::FromDevice;
    }
    std::size_t dataLength() const { return outData.empty() ? inData.size() : outData.size(); }
};

// How an execution ended: good status, a failure of the transport or any status other than
// CHECK CONDITION, or CHECK CONDITION (whose sense data comes with it in the CommandResult).
enum class ScsiStatus { Good = 0, Failed = 1, CheckCondition = 2 };

// What `ReadAudio` is asked for: `sectorCount` CD audio sectors from `startSector` into
// `buffer`, which holds `byteLength` = sectorCount x 2352 bytes.
struct ReadAudioRequest {
    std::int32_t startSector { 0 };
    std::int32_t sectorCount { 0 };
    std::int32_t byteLength { 0 };
    std::uint8_t* buffer { nullptr };
};

}
