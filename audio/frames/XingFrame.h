#pragma once

#include "audio/frames/InputFile.h"
#include "core/base/Error.h"

#include <cstddef>
#include <cstdint>

namespace zd::audio {

// True when the frame header at `bytes` is followed, right after its side information, by the
// tag of a Xing (variable bit rate) or Info (constant bit rate) frame: such a frame carries no
// audio. The tag lies at header offset 36 for MPEG-1 two-channel, 21 for MPEG-1 single channel
// and MPEG-2/2.5 two-channel, 13 for MPEG-2/2.5 single channel.
bool carriesXingTag(std::uint8_t const* bytes, std::size_t available);

// Positions `file`, which stands just after any ID3v2 tag, on its first audio frame: the first
// frame candidate that is no Xing/Info frame. The file is read in blocks of 1441 bytes; when no
// such candidate is found the file is left at its end, or where the search passed `searchLimit`
// bytes without a candidate (the resync limit: a file of junk or zeros is given up on there, and
// the frame finder reports it). Fails only on a read or seek error.
Status skipXingFrame(InputFile& file, std::int64_t searchLimit);

}
