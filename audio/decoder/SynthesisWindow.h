#pragma once

#include <cstdint>

namespace zd::audio::mp3 {

// The 512 coefficients of the polyphase synthesis window, times 65536.
extern std::int32_t const kSynthesisWindow[512];

}
