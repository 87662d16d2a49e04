/*
 * Builds a 16-byte P-Q block by copying the raw bytes unchanged.
 */
#include "disc/subchannel/PqSubChannel16.h"

#include <algorithm>

namespace zd::disc {

PqSubChannel16::PqSubChannel16(std::span<std::uint8_t const, kLength> raw)
{
    std::copy(raw.begin(), raw.end(), m_bytes.begin());
}

}
