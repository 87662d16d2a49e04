#include "audio/frames/MpegFileStart.h"

#include "audio/frames/Id3v2Tag.h"
#include "audio/frames/XingFrame.h"

namespace zd::audio {

Result<InputFile> openAtFirstFrame(std::filesystem::path const& path, int resyncLimit)
{
    auto file = InputFile::open(path);
    if (!file)
        return file.error();
    auto tagSize = readId3v2TagSize(*file);
    if (!tagSize)
        return tagSize.error();
    if (auto status = file->seek(*tagSize); !status)
        return status.error();
    if (auto status = skipXingFrame(*file, resyncLimit); !status)
        return status.error();
    return std::move(file).value();
}

}
