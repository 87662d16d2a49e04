#pragma once

#include "core/layout/AddWorker.h"
#include "core/search/SearchCatalog.h"
#include "core/settings/Settings.h"

namespace zd::audio {

// The probes behind the add worker and the folder search: WAV files measured from their chunk
// headers, MPEG files by walking their frames, search results estimated from their size.
// Holds no state but the resync limit, so one object may serve several threads.
class AudioProbe final : public core::TrackReaders, public core::SearchCatalog {
public:
    explicit AudioProbe(int resyncLimit = core::kMinDecoderWatchDog) : m_resyncLimit(resyncLimit) { }

    Result<core::LayoutEntry> readWav(core::AddRequest const& request) override;
    Result<core::LayoutEntry> readMpeg(core::AddRequest const& request) override;
    core::SearchTags readTags(std::filesystem::path const& path) override;
    core::LayoutEntry estimate(std::filesystem::path const& path, std::uint64_t size) override;

private:
    int m_resyncLimit;
};

}
