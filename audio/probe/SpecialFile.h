#pragma once

#include "core/base/Error.h"
#include "core/strings/Language.h"

#include <string>

namespace zd::audio {

// What probing says of a path that names a folder, device, pipe or socket: "Can't open file"
// with the reason, instead of reading it (a device such as /dev/zero never ends).
inline Error notAnAudioFile(std::string const& path)
{
    return Error::unsupported(core::langFormat(core::StringId::CannotOpenFile, path.c_str()) + " It is not a regular file.");
}

}
