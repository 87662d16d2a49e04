#pragma once

#include "disc/cdtext/CdTextPack.h"
#include "disc/cue/ImageLayout.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zd::disc {

// The CD-TEXT packs that R-W blocks of a lead-in carry: the packs whose CRC checks, each block and
// sequence number once (the lead-in repeats them), in block and sequence order.
std::vector<CdTextPack> recoverCdTextPacks(std::span<std::uint8_t const> leadInRw);

// The CUE sheet of a recorded disc whose program area lies in `binName` from LBA 0: CATALOG,
// the disc's TITLE and PERFORMER, CDTEXTFILE (when `cdTextName` is not empty), the FILE line, and
// per track FLAGS, TITLE, PERFORMER, ISRC and its INDEX lines as times from the start of the
// file. Titles and performers come from the CD-TEXT block in English (else the first block), in
// its ISO 8859-1 characters, which is how CUE readers such as libcdio take them; an empty text
// gives no line.
std::string imageCueText(ImageLayout const& layout, std::string const& binName, std::span<CdTextPack const> packs,
    std::string const& cdTextName);

}
