#pragma once

#include "core/app/Application.h"
#include "core/base/Error.h"
#include "rip/import/ImportState.h"

#include <memory>
#include <optional>

namespace zd::cli {

// The disc in a reader as the import sees it: the device `index` of 'zudevadud-cli devices' (or
// nCDReader), both tables of contents read, titles from Cdplayer.ini when CDPlayerINI is set.
// A drive without a readable audio disc is an error that says NoAudioCdFound and why.
Result<std::unique_ptr<rip::ImportState>> openDiscForImport(core::Startup const& startup, std::optional<int> index);

}
