#include "cli/DiscImport.h"

#include "cli/DeviceAccess.h"
#include "core/strings/Language.h"

namespace zd::cli {

namespace {

constexpr int kNoAudioCd = 265; // "No Audio CD Found."

}

Result<std::unique_ptr<ImportState>> openDiscForImport(Startup const& startup, std::optional<int> index)
{
    auto opened = openDevice(startup.settings, index, DefaultDevice::Reader);
    if (!opened)
        return opened.error();
    std::string device = displayName(opened->device());
    std::string noDisc = opened->missingDiscReason();
    auto state = std::make_unique<ImportState>(std::move(opened->transport),
        DiscInfoCache(startup.paths.discCacheFile(), cacheUseFrom(startup.settings)));
    state->refresh();
    if (state->tracks().empty()) {
        std::string why = device + ": " + langString(kNoAudioCd) + "\n" + state->tocProblem();
        if (!noDisc.empty())
            why += "\n" + noDisc;
        return Error { ErrorKind::Device, why, -1 };
    }
    return state;
}

}
