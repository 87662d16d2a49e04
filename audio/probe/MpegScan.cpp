#include "audio/probe/MpegScan.h"

#include "audio/decoder/MpegTables.h"
#include "audio/frames/FrameFinder.h"
#include "audio/frames/FrameReader.h"
#include "audio/frames/InputFile.h"
#include "audio/frames/XingFrame.h"
#include "audio/pcm/CdPcm.h"
#include "core/layout/LayoutEntry.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <cmath>
#include <string_view>

namespace zd::audio {

namespace {

Error readError(std::string const& path, std::int64_t position = -1)
{
    return Error::io(core::langString(core::StringId::FileReadErrorWhileDecoding) + core::langFormat(core::StringId::FileNameSuffix, path.c_str()), position);
}

// The file was read, but the bytes hold no chain of MPEG audio frames.
Error noAudioStream(std::string const& path)
{
    return Error::format(core::langString(core::StringId::NoMpegAudioStream) + core::langFormat(core::StringId::FileNameSuffix, path.c_str()));
}

constexpr std::int64_t kId3v1Bytes = 128;

// True when the audio part of the file, from `begin`, opens with a Xing/Info frame.
bool opensWithXingFrame(InputFile& file, std::int64_t begin)
{
    std::uint8_t bytes[64] {};
    if (!file.seek(begin))
        return false;
    auto got = file.read(bytes, sizeof bytes);
    return got && carriesXingTag(bytes, *got);
}

// True when the file holds nothing from `end` on but, at most, an ID3v1 tag.
bool onlyTagFollows(InputFile& file, std::int64_t end)
{
    std::int64_t const size = file.size();
    if (size == end)
        return true;
    if (size - end != kId3v1Bytes || !file.seek(end))
        return false;
    char tag[3] {};
    auto got = file.read(tag, sizeof tag);
    return got && *got == sizeof tag && std::string_view(tag, sizeof tag) == "TAG";
}

core::StringId versionNameId(int versionCode)
{
    switch (versionCode) {
    case kVersionMpeg1:
        return core::StringId::MpegVersion1;
    case kVersionMpeg2:
        return core::StringId::MpegVersion2;
    case kVersionMpeg25:
        return core::StringId::MpegVersion25;
    default:
        return core::StringId::Reserved;
    }
}

core::StringId layerNameId(int layerCode)
{
    switch (layerCode) {
    case kLayerI:
        return core::StringId::MpegLayer1;
    case kLayerII:
        return core::StringId::MpegLayer2;
    case kLayerIII:
        return core::StringId::MpegLayer3;
    default:
        return core::StringId::Reserved;
    }
}

// The channel modes in the order of the header's two mode bits.
core::StringId modeNameId(int mode)
{
    static constexpr core::StringId names[] = { core::StringId::StereoMode, core::StringId::JointStereoMode,
        core::StringId::DualChannelMode, core::StringId::SingleChannelMode };
    return names[mode & 3];
}

}

std::uint64_t MpegScan::cdPcmBytes() const
{
    // 44100 / rate first, then times the bytes, then rounded: the order decides the last bit.
    return std::uint64_t(std::trunc(double(kCdRate) / sampleRate * double(pcmBytes()) + 0.5));
}

Result<MpegScan> scanMpeg(std::filesystem::path const& path, std::int64_t audioStart, int resyncLimit)
{
    std::string const name = path.string();
    auto file = InputFile::open(path);
    if (!file)
        return Error::io(core::langFormat(core::StringId::CannotOpenFile, name.c_str()));
    if (audioStart > 0) {
        if (auto status = file->seek(audioStart); !status)
            return readError(name, audioStart);
    }
    std::int64_t const audioBegin = file->position();
    if (auto status = skipXingFrame(*file, resyncLimit); !status)
        return readError(name, status.error().position);

    auto reader = FrameReader::create(*file);
    if (!reader)
        return Error::io(core::langString(core::StringId::CannotAllocMemory) + core::langFormat(core::StringId::FileNameSuffix, name.c_str()));
    FrameFinder finder(*reader, resyncLimit);

    auto found = finder.next();
    if (!found)
        return found.error().kind == ErrorKind::Io ? readError(name, found.error().position) : noAudioStream(name);
    if (!*found)
        return noAudioStream(name);

    MpegScan scan;
    scan.first = (*found)->header;
    std::int64_t const firstOffset = (*found)->offset;
    // The frame finder accepts no header with a reserved version or sample-rate index.
    scan.sampleRate = sampleRateHz(scan.first.versionCode(), scan.first.sampleRateIndex);
    scan.samplesPerFrame = samplesPerFrame(scan.first.versionCode(), scan.first.layerCode);

    int previousBitRate = 0;
    std::int64_t expectedOffset = -1; // where the frame after the previous one would start
    bool chained = false;
    for (;;) {
        FoundFrame const& frame = **found;
        chained = chained || frame.offset == expectedOffset;
        expectedOffset = frame.offset + fullFrameLength(frame.header, frame.length);
        ++scan.frames;
        scan.kbitSum += frame.bitRate / 1000;
        if (previousBitRate != 0 && frame.bitRate != previousBitRate)
            scan.variableBitRate = true;
        previousBitRate = frame.bitRate;
        // The length without the padding slot: a padded frame's last byte is then passed over
        // as one byte that starts no frame.
        finder.consume(std::size_t(frame.length));
        found = finder.next();
        if (!found)
            return readError(name, found.error().position);
        if (!*found)
            break;
    }
    // Real MPEG audio is a chain of frames, each starting where the one before ends. Text,
    // images and random bytes yield a few scattered headers by chance but never such a chain;
    // without one the file is no audio file. A file of one frame is audio when that frame is
    // all there is: it starts where the audio starts (or after a Xing/Info frame there) and ends
    // where the file (or its ID3v1 tag) ends.
    bool const soleFrame = scan.frames == 1 && onlyTagFollows(*file, expectedOffset)
        && (firstOffset == audioBegin || opensWithXingFrame(*file, audioBegin));
    if (!chained && !soleFrame)
        return noAudioStream(name);
    return scan;
}

std::string mpegFormatInfo(MpegScan const& scan)
{
    std::string info = core::langString(versionNameId(scan.first.versionCode())) + "\t" + core::langString(layerNameId(scan.first.layerCode)) + "\n";
    info += core::langFormat(scan.variableBitRate ? core::StringId::VariableBitRateFrames : core::StringId::BitRateFrames, scan.averageKbps(), int(scan.frames));
    info += core::langFormat(core::StringId::SampleRateMode, scan.sampleRate, core::langString(modeNameId(scan.first.mode)).c_str());
    return core::text::cutUtf8(info, core::kFormatInfoLimit);
}

}
