#pragma once

#include "core/base/Error.h"
#include "core/layout/AddQueue.h"
#include "core/layout/LayoutEntry.h"
#include "core/settings/Settings.h"

#include <cstdint>
#include <filesystem>

namespace zd::audio {

// Measures an MPEG audio file by walking every frame header and builds its layout entry: title,
// artist and album from the ID3 tags (an empty title becomes the file name), the exact length
// and the format description. `resyncLimit` is the MP3DecoderWatchDog setting. The error
// carries CannotOpenFile, or CannotAllocMemory or FileReadErrorWhileDecoding followed by
// FileNameSuffix.
Result<core::LayoutEntry> probeMpeg(core::AddRequest const& request, int resyncLimit = core::kMinDecoderWatchDog);

// Measures the file of an existing MPEG entry again: rewrites its type, format description,
// length and `measured`, leaving the texts alone, and returns the exact length as CD audio
// bytes, rounded up to whole CD frames of 2352 bytes. On failure the entry is left unchanged.
Result<std::uint64_t> measureMpeg(core::LayoutEntry& entry, int resyncLimit = core::kMinDecoderWatchDog);

// An entry for a file the folder search found, from its tags and its size alone: frames of 417
// bytes giving 4608 bytes of CD audio each (a 128 kbit/s 44100 Hz Layer III file). Never fails.
core::LayoutEntry estimateMpeg(std::filesystem::path const& path, std::uint64_t fileSize);

// The estimated CD audio bytes of `audioBytes` bytes of MPEG audio; 0 bytes give one second.
std::uint32_t estimatedCdBytes(std::uint64_t audioBytes);

}
