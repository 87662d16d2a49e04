#include "audio/decoder/MpegTables.h"

namespace zd::audio {

namespace {

// ISO/IEC 11172-3 2.4.2.3 (MPEG-1) and ISO/IEC 13818-3 2.4.2.3 (low sampling frequencies), in
// kbit/s, by bit-rate index. Index 0 is free format, index 15 forbidden.
constexpr int kMpeg1Rates[3][16] = {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 }, // Layer I
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },    // Layer II
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },     // Layer III
};
constexpr int kMpeg2Rates[3][16] = {
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 }, // Layer I
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },      // Layers II and III
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
};

constexpr int kSampleRates[4][3] = {
    { 11025, 12000, 8000 },  // MPEG-2.5
    { 0, 0, 0 },             // reserved
    { 22050, 24000, 16000 }, // MPEG-2
    { 44100, 48000, 32000 }, // MPEG-1
};

}

int bitRateKbps(int id, int layerCode, int bitRateIndex)
{
    if (layerCode < kLayerIII || layerCode > kLayerI || bitRateIndex < 0 || bitRateIndex > 15)
        return 0;
    int layer = 3 - layerCode; // 0 = Layer I, 1 = Layer II, 2 = Layer III
    return id == 1 ? kMpeg1Rates[layer][bitRateIndex] : kMpeg2Rates[layer][bitRateIndex];
}

int sampleRateHz(int versionCode, int sampleRateIndex)
{
    if (versionCode < 0 || versionCode > 3 || sampleRateIndex < 0 || sampleRateIndex > 2)
        return 0;
    return kSampleRates[versionCode][sampleRateIndex];
}

int samplesPerFrame(int versionCode, int layerCode)
{
    switch (layerCode) {
    case kLayerI:
        return 384;
    case kLayerII:
        return 1152;
    case kLayerIII:
        return versionCode == kVersionMpeg1 ? 1152 : 576;
    default:
        return 0;
    }
}

}
