#include "burn/driver/WriteParameters.h"

#include <algorithm>

namespace zd::burn {

using namespace scsi::mmc;

void applyWriteParameters(std::vector<std::uint8_t>& page, WriteParameterChoice const& choice)
{
    page[0] &= static_cast<std::uint8_t>(~kPageSavable); // PS is reported by the device, never sent
    bool raw = choice.type == WriteType::Raw;
    auto writeType = static_cast<std::uint8_t>(raw ? WriteType::Raw : WriteType::SessionAtOnce);
    page[2] = static_cast<std::uint8_t>((page[2] & ~(kWriteTypeMask | kTestWrite)) | writeType);
    if (choice.testWrite)
        page[2] |= kTestWrite;
    if (choice.bufferUnderrunFree)
        page[2] |= kBufferUnderrunFree;
    if (raw) {
        page[3] = 0;
        page[4] = static_cast<std::uint8_t>(choice.dataBlockType & kDataBlockTypeMask);
    } else {
        page[3] &= 0x3F; // the multi-session field (bits 6-7) cleared: one session, closed
        page[4] &= static_cast<std::uint8_t>(~kDataBlockTypeMask); // data block type 0: 2352 bytes of audio
    }
    page[8] = kSessionFormatCdDa;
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
