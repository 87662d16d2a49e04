#pragma once

// The standard values of MPEG audio frames (ISO/IEC 11172-3 and ISO/IEC 13818-3), shared by the
// header parser, the decoder and file probing.

namespace zd::audio {

// Version code as byte 1 bits 4..3 of a frame header give it.
inline constexpr int kVersionMpeg25 = 0;
inline constexpr int kVersionReserved = 1;
inline constexpr int kVersionMpeg2 = 2;
inline constexpr int kVersionMpeg1 = 3;

// Layer code as byte 1 bits 2..1 give it (0 is invalid).
inline constexpr int kLayerIII = 1;
inline constexpr int kLayerII = 2;
inline constexpr int kLayerI = 3;

// Channel modes.
inline constexpr int kModeStereo = 0;
inline constexpr int kModeJointStereo = 1;
inline constexpr int kModeDualChannel = 2;
inline constexpr int kModeSingleChannel = 3;

// Bit rate in kbit/s of bit-rate index 0..15 for a layer code and id (1 = MPEG-1, 0 = MPEG-2;
// MPEG-2.5 uses the MPEG-2 row). Index 0 (free format) and 15 (forbidden) give 0, as does an
// invalid layer code.
int bitRateKbps(int id, int layerCode, int bitRateIndex);

// Sample rate in Hz of a version code and sample-rate index; 0 for index 3 or the reserved
// version.
int sampleRateHz(int versionCode, int sampleRateIndex);

// PCM samples per channel in one frame: 384 for Layer I, 1152 for Layer II, 1152 for MPEG-1
// Layer III and 576 for MPEG-2 and 2.5 Layer III; 0 for an invalid layer code.
int samplesPerFrame(int versionCode, int layerCode);

// Bytes of one padding slot: 4 for Layer I, 1 otherwise.
inline constexpr int paddingSlotBytes(int layerCode) { return layerCode == kLayerI ? 4 : 1; }

}
