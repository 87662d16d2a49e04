#pragma once

#include "audio/frames/InputFile.h"
#include "core/base/Error.h"

#include <filesystem>

namespace zd::audio {

// Opens an MPEG audio file and positions it on its first audio frame: past an ID3v2 tag at the
// start and past a Xing/Info frame.
// `resyncLimit` bounds the search for the first frame candidate.
Result<InputFile> openAtFirstFrame(std::filesystem::path const& path, int resyncLimit);

}
