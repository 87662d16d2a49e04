#pragma once

#include <span>
#include <string_view>

namespace zd::scsi {

// The three built-in model lists, in their order; the first match decides.
std::span<std::string_view const> cdTextRecorderList();
std::span<std::string_view const> mmcRecorderList();
std::span<std::string_view const> rawRecorderList();

}
