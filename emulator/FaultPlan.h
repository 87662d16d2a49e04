#pragma once

#include "scsi/transport/Sense.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace zd::emulator {

// What an injected fault does to the command it meets.
enum class FaultAction {
    CheckCondition,  // the command ends in CHECK CONDITION with the given sense
    TransferFailure, // the system fails to carry the command
    Timeout,         // the command does not finish in time (reported at once)
    DeviceGone,      // this and every later command fails: the device has vanished
    ShortData,       // the command succeeds but moves only `length` bytes
    ReplaceData,     // the command succeeds and returns `data` instead of its own reply
};

// One fault: it meets the `nth` command (counted from 1 since the plan was made or cleared) with
// the given operation code, or of any code when `opcode` is empty, and the `times` - 1 such commands after it; `times` = 0 keeps
// it for ever.
struct Fault {
    std::optional<std::uint8_t> opcode;
    int nth { 1 };
    int times { 1 };
    FaultAction action { FaultAction::CheckCondition };
    scsi::SenseData sense;
    std::size_t length { 0 };
    std::vector<std::uint8_t> data;

    static Fault checkCondition(std::optional<std::uint8_t> opcode, int nth, scsi::SenseData sense, int times = 1);
    static Fault failedTransfer(std::optional<std::uint8_t> opcode, int nth, int times = 1);
    static Fault timeout(std::optional<std::uint8_t> opcode, int nth);
    // Every command from now on: NOT READY, logical unit not ready (02/04/00).
    static Fault notReady();
    // Every command from now on: NOT READY, medium not present (02/3A/00).
    static Fault mediumNotPresent();
    static Fault deviceGone();
    static Fault shortData(std::uint8_t opcode, std::size_t length, int nth = 1);
    static Fault replaceData(std::uint8_t opcode, std::vector<std::uint8_t> data, int nth = 1);
};

// The faults planned for an emulated drive. Only tests make plans; a drive without one behaves
// as a sound device.
class FaultPlan {
public:
    void add(Fault fault);
    void clear();
    // Counts the command and returns the first fault that meets it.
    std::optional<Fault> next(std::uint8_t opcode);

private:
    struct Counts {
        std::uint8_t opcode;
        int count;
    };
    int countOf(std::uint8_t opcode) const;

    std::vector<Fault> m_faults;
    std::vector<Counts> m_counts;
    int m_total { 0 };
};

}
