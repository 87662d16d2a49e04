/*
 * Builds layout entries for MPEG audio files in three ways. probeMpeg reads the tags and scans
 * every frame from the end of the ID3v2 tag. measureMpeg repeats that scan for an existing entry.
 * estimateMpeg guesses the length from the file size without reading frames. Each stores its
 * length through wholeSecondsPlusOne, and only measureMpeg also returns the length rounded to
 * whole sectors.
 */
#include "audio/probe/ProbeMpeg.h"

#include "audio/frames/InputFile.h"
#include "audio/pcm/CdPcm.h"
#include "audio/probe/MpegScan.h"
#include "audio/probe/SpecialFile.h"
#include "audio/probe/TrackLength.h"
#include "audio/tags/TrackTags.h"
#include "core/layout/LayoutText.h"
#include "core/text/Text.h"

namespace zd::audio {

namespace {

constexpr std::uint64_t kEstimatedFrameBytes = 417;
constexpr std::uint64_t kEstimatedCdBytesPerFrame = 4608;

void takeTexts(core::LayoutEntry& entry, TagTexts const& texts, std::string const& path)
{
    // Tag texts are taken as they come; only the fallback title from the file name is cut here.
    entry.title = texts.title.empty() ? core::text::cutUtf8(core::fileTitle(path), core::kLayoutTextLimit) : texts.title;
    entry.artist = texts.artist;
    entry.album = texts.album;
}

}

Result<core::LayoutEntry> probeMpeg(core::AddRequest const& request, int resyncLimit)
{
    std::string const path = request.path.string();
    if (isSpecialFile(request.path))
        return notAnAudioFile(path);
    TrackTags tags = readTrackTags(request.path);
    auto scan = scanMpeg(request.path, tags.id3v2Size, resyncLimit);
    if (!scan)
        return scan.error();

    core::LayoutEntry entry;
    takeTexts(entry, tags.texts, path);
    entry.path = path;
    entry.type = core::SourceType::Mpeg;
    entry.formatInfo = mpegFormatInfo(*scan);
    entry.cdBytes = wholeSecondsPlusOne(scan->cdPcmBytes());
    entry.measured = core::LengthKind::Measured;
    entry.checked = request.checked;
    return entry;
}

Result<std::uint64_t> measureMpeg(core::LayoutEntry& entry, int resyncLimit)
{
    TrackTags tags = readTrackTags(entry.path);
    auto scan = scanMpeg(entry.path, tags.id3v2Size, resyncLimit);
    if (!scan)
        return scan.error();

    std::uint64_t length = scan->cdPcmBytes();
    // Rounds up to a multiple of 2352: 5000 bytes give (5000 + 2351) / 2352 = 3 sectors, so 7056
    // bytes.
    length = (length + kCdSectorBytes - 1) / kCdSectorBytes * kCdSectorBytes;
    entry.type = core::SourceType::Mpeg;
    entry.formatInfo = mpegFormatInfo(*scan);
    entry.cdBytes = wholeSecondsPlusOne(length);
    entry.measured = core::LengthKind::Measured;
    return length;
}

std::uint32_t estimatedCdBytes(std::uint64_t audioBytes)
{
    // Dividing first drops a partial frame: 1000 audio bytes give 2 frames, so 9216 CD bytes
    // before wholeSecondsPlusOne.
    return wholeSecondsPlusOne(audioBytes / kEstimatedFrameBytes * kEstimatedCdBytesPerFrame);
}

core::LayoutEntry estimateMpeg(std::filesystem::path const& path, std::uint64_t fileSize)
{
    TrackTags tags = readTrackTags(path);
    core::LayoutEntry entry;
    takeTexts(entry, tags.texts, path.string());
    entry.path = path.string();
    entry.type = core::SourceType::Mpeg;
    // A tag that claims more than the whole file leaves no audio, not a wrapped-around length.
    std::uint64_t audioBytes = fileSize > tags.id3v2Size ? fileSize - tags.id3v2Size : 0;
    entry.cdBytes = estimatedCdBytes(audioBytes);
    entry.measured = core::LengthKind::Estimated;
    return entry;
}

}
