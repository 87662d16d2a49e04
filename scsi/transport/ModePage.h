#pragma once

#include "core/base/Error.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zd::scsi {

// One mode page as MODE SENSE(10) returned it, with what a later MODE SELECT(10) hands back:
// the 8-byte mode parameter header and the first 8 bytes of the block descriptor, when the
// device sent one of at least 8 bytes.
struct ModePage {
    std::vector<std::uint8_t> page;
    std::array<std::uint8_t, 8> header {};
    std::optional<std::array<std::uint8_t, 8>> blockDescriptor;
};

// Reads page data from a MODE SENSE(10) reply (`reply` holds what the device transferred): the
// mode data length is bytes 0-1, the block descriptor length bytes 6-7, and the page starts
// after the header and the descriptor. The page is copied for min(wanted, page byte 1 + 2)
// bytes and never beyond the reply. The reply must hold the header, the descriptor and at least
// six page bytes within its mode data length.
Result<ModePage> parseModeSense10(std::span<std::uint8_t const> reply, int wantedLength);

}
