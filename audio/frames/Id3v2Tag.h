#pragma once

#include "audio/frames/InputFile.h"
#include "core/base/Error.h"

#include <cstddef>
#include <cstdint>

namespace zd::audio {

// The whole size in bytes of an ID3v2 tag (header, body and, for a tag with the footer flag, the
// 10-byte footer) from its 10-byte header at `bytes`; 0 when the bytes are no ID3v2 tag header
// ("ID3", version bytes below 0xFF, four size bytes below 0x80).
std::int64_t id3v2TagSize(std::uint8_t const* bytes, std::size_t available);

// Reads the tag header at the start of `file` and returns the tag size (0 without a tag). The
// file position afterwards is unspecified; callers seek.
Result<std::int64_t> readId3v2TagSize(InputFile& file);

}
