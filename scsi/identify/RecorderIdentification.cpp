/*
 * Chooses the recorder driver for a product text, either from the user's explicit choice or by
 * looking the product up in the model lists, and names the driver choices for display.
 */
#include "scsi/identify/RecorderIdentification.h"

#include "core/strings/Language.h"
#include "scsi/identify/RecorderModelLists.h"

namespace zd::scsi {

namespace {

std::string_view withoutTrailingSpace(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool listed(std::span<std::string_view const> list, std::string_view product)
{
    for (auto entry : list) {
        // Entries are trimmed here; matchRecorderModel trims the product once before the lookups.
        if (withoutTrailingSpace(entry) == product)
            return true;
    }
    return false;
}

}

RecorderModelMatch matchRecorderModel(std::string_view product)
{
    product = withoutTrailingSpace(product);
    // The CD-TEXT list is asked first, so a product in both it and the raw list gets the MMC
    // driver with CD-TEXT.
    if (listed(cdTextRecorderList(), product))
        return { ModelList::Mmc, true };
    if (listed(mmcRecorderList(), product))
        return { ModelList::Mmc, false };
    if (listed(rawRecorderList(), product))
        return { ModelList::Raw, false };
    return { ModelList::None, false };
}

RecorderChoice chooseRecorderDriver(core::DriverChoice choice, std::string_view product)
{
    switch (choice) {
    case core::DriverChoice::Mmc:
        return { RecorderDriverKind::Mmc, false };
    case core::DriverChoice::MmcRaw:
        return { RecorderDriverKind::Raw, false };
    case core::DriverChoice::AutoDetect:
        break;
    }
    auto match = matchRecorderModel(product);
    // A product found in no list falls back to MMC without CD-TEXT.
    return { match.list == ModelList::Raw ? RecorderDriverKind::Raw : RecorderDriverKind::Mmc, match.cdText };
}

std::string driverChoiceName(core::DriverChoice choice)
{
    switch (choice) {
    case core::DriverChoice::Mmc:
        return core::langString(core::StringId::MmcDriverName);
    case core::DriverChoice::MmcRaw:
        return core::langString(core::StringId::MmcRawDriverName);
    case core::DriverChoice::AutoDetect:
        break;
    }
    // Auto Detect, and any value the switch does not name, gets the Auto Detect name.
    return core::langString(core::StringId::AutoDetectDriverName);
}

}
