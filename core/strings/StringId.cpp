/*
 * Expands the same ZD_STRING_IDS list as the enum, so every id gets its name.
 */
#include "core/strings/StringId.h"

namespace zd::core {

namespace {

constexpr StringIdName names[] = {
#define ZD_STRING_ID_NAME(name, number) { StringId::name, #name },
    ZD_STRING_IDS(ZD_STRING_ID_NAME)
#undef ZD_STRING_ID_NAME
};

}

std::span<StringIdName const> stringIdNames() { return names; }

}
