#pragma once

#include "burn/driver/BaseDriver.h"
#include "scsi/identify/RecorderIdentification.h"

#include <memory>

namespace zd::burn {

// The driver of the recorder's kind, attached to the holder's transport and with its CD-TEXT
// capability.
std::unique_ptr<BaseDriver> createRecorderDriver(scsi::RecorderDriverHolder const& holder);

}
