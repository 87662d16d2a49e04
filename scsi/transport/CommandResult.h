#pragma once

#include "scsi/transport/ScsiRequest.h"
#include "scsi/transport/Sense.h"

#include <cstddef>
#include <string>

namespace zd::scsi {

// What became of one command, as one record: the status, the sense data when the device ended
// it with CHECK CONDITION, why it failed otherwise, and how many data bytes moved. The caller
// has everything at hand; nothing is left behind in the transport to be fetched later.
struct [[nodiscard]] CommandResult {
    ScsiStatus status { ScsiStatus::Failed };
    SenseData sense;      // valid with CheckCondition
    std::string failure;  // valid with Failed
    std::string explanation; // with CheckCondition: the device's own words for the cause, if any
    std::size_t transferred { 0 };

    bool good() const { return status == ScsiStatus::Good; }
    // The short reason of a command that did not end well: the sense description for CHECK
    // CONDITION ("sense 02/3A/00 (medium not present)"), the failure text otherwise.
    // The device's own explanation, when it gave one, follows the sense.
    std::string reason() const
    {
        if (status != ScsiStatus::CheckCondition)
            return failure;
        return explanation.empty() ? describeSense(sense) : describeSense(sense) + ": " + explanation;
    }

    static CommandResult failed(std::string why)
    {
        CommandResult result;
        result.failure = std::move(why);
        return result;
    }
};

}
