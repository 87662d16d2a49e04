#pragma once

#include "burn/driver/RecorderDriver.h"
#include "scsi/identify/RecorderIdentification.h"

#include <memory>

namespace zd::burn {

// The driver of the chosen kind with the recorder's CD-TEXT capability, attached to `transport`.
std::unique_ptr<RecorderDriver> createRecorderDriver(scsi::RecorderChoice const& choice, scsi::Transport* transport);

}
