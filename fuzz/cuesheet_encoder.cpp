// Feeds arbitrary cue sheets to the raw-mode sub-channel encoder. Byte 0 picks the sub-channel
// format, byte 1 the disc type, bytes 2-3 the lead-in start (99:ss:ff, a short lead-in), the rest
// is the sheet. An accepted sheet is walked from the first lead-in sector for a bounded number of
// sectors: every sector must come with a sub-channel whose CRC checks.
#include "disc/subchannel/PqChannelEncoder.h"
#include "core/log/LogLine.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {

class DiscardLog : public zd::core::LogSink {
public:
    void log(std::string_view) override { }
};

constexpr int kMaxSectors = 20000;

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 4)
        return 0;
    auto format = (data[0] & 1) ? zd::disc::SubChannelFormat::Pw96 : zd::disc::SubChannelFormat::Pq16;
    int const types[4] = { 0x00, 0x10, 0x20, data[1] };
    zd::disc::Msf leadInStart { 99, data[2] % 60, data[3] % 75 };
    DiscardLog log;
    zd::disc::PqChannelEncoder encoder(&log);
    auto prototype = zd::disc::SubChannel::create(format, zd::disc::QMode::Position);
    if (!encoder.setCueSheet(*prototype, types[data[1] & 3], std::span(data + 4, size - 4), leadInStart).ok())
        return 0;
    int address = encoder.firstLeadInAddress();
    for (int i = 0; i < kMaxSectors; ++i, ++address) {
        zd::disc::SubChannel const* channel = encoder.nextSubChannel(address);
        if (!channel || !channel->checkCrc())
            __builtin_trap();
    }
    std::vector<std::uint8_t> audio(2 * zd::disc::kSectorBytes);
    std::vector<std::uint8_t> blocks(2 * static_cast<std::size_t>(encoder.blockSize()));
    if (!encoder.encodeBlocks(address, audio, 2, blocks).ok())
        __builtin_trap();
    return 0;
}
