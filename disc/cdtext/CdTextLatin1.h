#pragma once

#include <string>
#include <string_view>

namespace zd::disc {

// The texts of the layout are UTF-8, but CD-TEXT block 0 declares ISO 8859-1 (character code 0
// in the size information), so every title and performer is converted before it becomes a pack:
// characters of ISO 8859-1 stay as they are; letters beyond it lose their marks ("Dvořák" becomes
// "Dvorak", "Łódź" "Lodz", "œ" "oe"), typographic quotes, dashes and the ellipsis become their
// ASCII forms, and anything else (other scripts, symbols, control characters) becomes "?".
// Bytes that are no valid UTF-8 are taken as ISO 8859-1 characters already (a tag written in
// that set).
std::string cdTextLatin1(std::string_view utf8);

}
