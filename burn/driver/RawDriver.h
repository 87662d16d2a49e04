#pragma once

#include "burn/driver/BaseDriver.h"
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
class RawDriver final : public BaseDriver {
public:
    RawDriver();
    ~RawDriver() override;

    // Speed, disc information, the raw write parameters with the first sub-channel format the
    // recorder takes, power calibration unless simulating, the sub-channel encoder's cue sheet.
    bool prepareDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel) override;
    // The lead-in and the first pre-gap, as silence with their sub-channel.
    bool startDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel) override;
    bool writeSectors(int lba, std::uint8_t const* data, std::size_t length, core::Event const& cancel) override;
    // The lead-out from leadOutStart, then flush, wait and eject.
    bool finishDisc(BurnEvents& events, std::string& errorText, core::Event const& cancel) override;

    std::string name() const override { return "RAW"; }

    // What prepareDisc chose: the sub-channel format and the bytes of one raw block.
    disc::SubChannelFormat subChannelFormat() const { return m_format; }
    int blockSize() const { return m_blockSize; }

private:
    void resetPreparation() override;
    bool chooseSubChannel();
    bool prepareCdText(std::string& errorText);
    bool writeSilence(int firstLba, int frames, core::Event const& cancel, std::function<void(int)> const& afterChunk);
    void addCdTextRw(int firstAddress, int sectors);

    std::unique_ptr<disc::PqChannelEncoder> m_pqEncoder;
    disc::SubChannelFormat m_format { disc::SubChannelFormat::Pq16 };
    int m_blockSize { 0 };
    std::vector<std::uint8_t> m_rawBuffer;
    int m_firstLeadInAddress { 0 };
};

}
