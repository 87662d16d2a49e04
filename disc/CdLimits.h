#pragma once

#include "audio/pcm/CdPcm.h"
#include "core/base/Error.h"
#include "disc/Msf.h"

#include <cstddef>
#include <cstdint>

namespace zd::disc {

// The numbers and rules of an audio CD (Red Book) that more than one part of the program relies
// on. The audio format itself (rate, channels, bytes a second and a sector) is in
// audio/pcm/CdPcm.h, the disc time in disc/Msf.h.

// Bytes of one sector of CD audio (1/75 s), which is also the size of a raw sector.
inline constexpr int kSectorBytes = audio::kCdSectorBytes;

// The pause before a track that the disc-at-once plans use: the 2 seconds that the Red Book puts
// before track 1, and after which the program area's logical block 0 begins.
inline constexpr int kPregapFrames = Msf::kLbaOffset;

// Tracks are numbered 1 to 99 and index marks 0 to 99 (two BCD digits in the Q sub-channel);
// the lead-out has the track number 0xAA.
inline constexpr int kMaxTracks = 99;
inline constexpr int kMaxIndex = 99;
inline constexpr int kLeadOutTrack = 0xAA;

constexpr bool isTrackNumber(int number) { return number >= 1 && number <= kMaxTracks; }
constexpr bool isIndexNumber(int number) { return number >= 0 && number <= kMaxIndex; }

// The CONTROL bit of a data track (Red Book), where the ADR/CONTROL byte of READ TOC (MMC) and a
// CUE sheet's data tracks have it: CONTROL in the low four bits, ADR in the high four.
inline constexpr std::uint8_t kControlDataTrack = 0x04;

// The last address a disc time can hold, 99:59:74, as a logical block address.
inline constexpr std::int32_t kLastLba = Msf::kLastFrames - Msf::kLbaOffset;

// Times of the lead-in (90:00:00 and later) count on to 100:00:00, where the program area's
// 00:00:00 begins, so a lead-in time of `frames` is the logical block address frames - 450150.
inline constexpr int kLeadInLbaOffset = Msf::kMinuteLimit * Msf::kFramesPerMinute + Msf::kLbaOffset;

// The 99-track rule: more than 99 tracks do not fit on one disc. The error's text is "A disc
// holds at most 99 tracks."; callers that tell their users more word it themselves.
Status checkTrackCount(std::size_t count);

// The 99:59:74 rule: a disc whose lead-out starts at `leadOutLba` is too long when that address
// lies beyond 99:59:74. The error's text is "The disc is longer than 99:59:74."; callers that
// tell their users more word it themselves.
Status checkDiscLength(std::int64_t leadOutLba);

}
