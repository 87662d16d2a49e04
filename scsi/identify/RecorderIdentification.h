#pragma once

#include "core/settings/Settings.h"

#include <string>
#include <string_view>

namespace zd::scsi {

// The answer of the model lists for one product identification.
enum class ModelList { Mmc = 0, Raw = 1, None = 2 };
struct RecorderModelMatch {
    ModelList list { ModelList::None };
    bool cdText { false };
};

// Looks a product text up in the CD-TEXT, MMC and raw lists, in that order. Trailing spaces,
// tabs and line ends are ignored on both sides; everything else must be equal byte for byte.
RecorderModelMatch matchRecorderModel(std::string_view product);

// The two recorder drivers.
enum class RecorderDriverKind { Mmc, Raw };

// The recorder driver chosen for the selected recorder: its kind and whether the recorder may
// write CD-TEXT. The driver object itself is made from it for a transport later.
struct RecorderChoice {
    RecorderDriverKind kind { RecorderDriverKind::Mmc };
    bool cdTextCapable { false };

    // "MMC" or "RAW".
    char const* name() const { return kind == RecorderDriverKind::Raw ? "RAW" : "MMC"; }
};

// The driver for a `driver` setting and the recorder's product text: an explicit choice gives
// that driver without CD-TEXT; Auto Detect asks the model lists.
RecorderChoice chooseRecorderDriver(core::DriverChoice choice, std::string_view product);

// The name of a driver choice in the lists: "Auto Detect", "SCSI-3 MMC", "SCSI-3 MMC(Raw Mode)"
// (AutoDetectDriverName, MmcDriverName, MmcRawDriverName).
std::string driverChoiceName(core::DriverChoice choice);

}
