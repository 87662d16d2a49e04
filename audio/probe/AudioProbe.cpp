/*
 * Forwards each reader and catalog call to the matching probe function. Only readMpeg passes on
 * the stored resync limit, and readTags keeps just the title, artist and album of the texts the
 * tag reader returns.
 */
#include "audio/probe/AudioProbe.h"

#include "audio/probe/ProbeMpeg.h"
#include "audio/probe/ProbeWav.h"
#include "audio/tags/TrackTags.h"

namespace zd::audio {

Result<core::LayoutEntry> AudioProbe::readWav(core::AddRequest const& request) { return probeWav(request); }

Result<core::LayoutEntry> AudioProbe::readMpeg(core::AddRequest const& request) { return probeMpeg(request, m_resyncLimit); }

core::SearchTags AudioProbe::readTags(std::filesystem::path const& path)
{
    TagTexts texts = readTrackTags(path).texts;
    return { std::move(texts.title), std::move(texts.artist), std::move(texts.album) };
}

core::LayoutEntry AudioProbe::estimate(std::filesystem::path const& path, std::uint64_t size) { return estimateMpeg(path, size); }

}
