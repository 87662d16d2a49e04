#include "audio/probe/AudioProbe.h"

#include "audio/probe/ProbeMpeg.h"
#include "audio/probe/ProbeWav.h"
#include "audio/tags/TrackTags.h"

namespace zd {

Result<LayoutEntry> AudioProbe::readWav(AddRequest const& request) { return probeWav(request); }

Result<LayoutEntry> AudioProbe::readMpeg(AddRequest const& request) { return probeMpeg(request, m_resyncLimit); }

SearchTags AudioProbe::readTags(std::filesystem::path const& path)
{
    TagTexts texts = readTrackTags(path).texts;
    return { std::move(texts.title), std::move(texts.artist), std::move(texts.album) };
}

LayoutEntry AudioProbe::estimate(std::filesystem::path const& path, std::uint64_t size) { return estimateMpeg(path, size); }

}
