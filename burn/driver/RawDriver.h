#pragma once

#include "burn/driver/RecorderDriver.h"
#include "disc/subchannel/SubChannel.h"

#include <memory>
#include <vector>

namespace zd::disc {
class PqChannelEncoder;
}

namespace zd::burn {

// The raw-mode driver: the recorder writes exactly what it receives, so every sector from the
// first lead-in sector to the last lead-out sector goes to it as 2352 bytes of audio followed by
// the sub-channel made here (write type raw).
class RawDriver final : public RecorderDriver {
public:
    explicit RawDriver(bool cdTextCapable = false);
    ~RawDriver() override;

    // Speed, disc information, the raw write parameters with the first sub-channel format the
    // recorder takes, power calibration unless simulating, the sub-channel encoder's cue sheet.
    Result<PreparedDisc> prepareDisc(BurnPlan plan, BurnEvents& events, core::Event const& cancel) override;
    // The lead-in and the first pre-gap, as silence with their sub-channel.
    Status startDisc(BurnEvents& events, core::Event const& cancel) override;
    Status writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel) override;
    // The lead-out from `leadOutStart`, then flush, wait and eject.
    Status finishDisc(int leadOutStart, BurnEvents& events, core::Event const& cancel) override;

    std::string name() const override { return "RAW"; }

    // What prepareDisc chose: the sub-channel format and the bytes of one raw block.
    disc::SubChannelFormat subChannelFormat() const { return m_format; }
    int blockSize() const { return m_blockSize; }

private:
    void resetPreparation() override;
    bool chooseSubChannel();
    Status prepareCdText();
    Status writeSilence(int firstLba, int frames, core::Event const& cancel, std::function<void(int)> const& afterChunk);
    void addCdTextRw(int firstAddress, int sectors);

    std::unique_ptr<disc::PqChannelEncoder> m_pqEncoder;
    disc::SubChannelFormat m_format { disc::SubChannelFormat::Pq16 };
    int m_blockSize { 0 };
    std::vector<std::uint8_t> m_rawBuffer;
    int m_firstLeadInAddress { 0 };
};

}
