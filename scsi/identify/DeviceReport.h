#pragma once

#include "core/base/Error.h"
#include "core/settings/Settings.h"
#include "scsi/transport/DeviceRecord.h"

#include <filesystem>
#include <vector>

namespace zd::scsi {

// Writes device.txt as an ini file: a section "Device N" (N from 1) with Vendor, Product and
// Revision for each writer, section Current with Device = recorder + 1 and Driver = driver + 1,
// and section Misc with Version (ProgramVersion). Other keys of the file (the LangID written at
// start) stay; writer sections left from an earlier run with more writers are emptied.
Status writeDeviceReport(std::filesystem::path const& path, std::vector<DeviceRecord> const& writers, int recorder, core::DriverChoice driver);

}
