#include "cli/DiscImport.h"

#include "cli/DeviceAccess.h"
#include "core/strings/Language.h"

namespace zd::cli {

Result<std::unique_ptr<rip::ImportState>> openDiscForImport(core::Startup const& startup, std::optional<int> index)
{
    auto opened = openDevice(startup.settings, index, DefaultDevice::Reader);
    if (!opened)
        return opened.error();
    std::string device = scsi::displayName(opened->device());
    std::string noDisc = opened->missingDiscReason();
    opened->printDiscNotes();
    auto state = std::make_unique<rip::ImportState>(std::move(opened->transport),
        rip::DiscInfoCache(startup.paths.discCacheFile(), rip::cacheUseFrom(startup.settings)));
    state->refresh();
    if (state->tracks().empty()) {
        std::string why = device + ": " + core::langString(core::StringId::NoAudioCdFound) + "\n" + state->tocProblem();
        if (!noDisc.empty())
            why += "\n" + noDisc;
        return Error { ErrorKind::Device, why, -1 };
    }
    return state;
}

}
