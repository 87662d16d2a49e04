#pragma once

#include "core/layout/AddWorker.h"
#include "core/search/SearchCatalog.h"
#include "core/settings/Settings.h"

namespace zd {

// The probes behind the add worker and the folder search: WAV files measured from their chunk
// headers, MPEG files by walking their frames, search results estimated from their size.
// Holds no state but the resync limit, so one object may serve several threads.
class AudioProbe final : public TrackReaders, public SearchCatalog {
public:
    explicit AudioProbe(int resyncLimit = kMinDecoderWatchDog) : m_resyncLimit(resyncLimit) { }

    Result<LayoutEntry> readWav(AddRequest const& request) override;
    Result<LayoutEntry> readMpeg(AddRequest const& request) override;
    SearchTags readTags(std::filesystem::path const& path) override;
    LayoutEntry estimate(std::filesystem::path const& path, std::uint64_t size) override;

private:
    int m_resyncLimit;
};

}
