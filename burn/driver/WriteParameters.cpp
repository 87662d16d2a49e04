#include "burn/driver/WriteParameters.h"

#include <algorithm>

namespace zd::burn {

void applyWriteParameters(std::vector<std::uint8_t>& page, WriteParameterChoice const& choice)
{
    page[0] &= 0x7F; // PS is reported by the device, never sent
    std::uint8_t writeType = choice.type == WriteType::Raw ? 0x03 : 0x02;
    std::uint8_t kept = choice.type == WriteType::Raw ? 0xE3 : 0xE2;
    page[2] = static_cast<std::uint8_t>((page[2] & kept) | writeType);
    if (choice.testWrite)
        page[2] |= 0x10;
    if (choice.bufferUnderrunFree)
        page[2] |= 0x40;
    if (choice.type == WriteType::Raw) {
        page[3] = 0;
        page[4] = static_cast<std::uint8_t>(choice.dataBlockType & 0x0F);
    } else {
        page[3] &= 0x3F;
        page[4] &= 0xF0;
    }
    page[8] = 0;
}

std::vector<std::uint8_t> modeSelectParameters(scsi::ModePage const& page)
{
    auto header = page.header;
    // The mode data length is reserved in MODE SELECT, bytes 4-5 too, and no block descriptor
    // goes back.
    header[0] = header[1] = 0;
    header[4] = header[5] = 0;
    header[6] = header[7] = 0;
    std::size_t pageLength = page.page.size() >= 2 ? std::size_t { page.page[1] } + 2 : page.page.size();
    std::vector<std::uint8_t> list(header.size() + pageLength, 0);
    std::copy(header.begin(), header.end(), list.begin());
    std::copy_n(page.page.begin(), std::min(pageLength, page.page.size()), list.begin() + static_cast<std::ptrdiff_t>(header.size()));
    return list;
}

}
