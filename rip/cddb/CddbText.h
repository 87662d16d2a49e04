#pragma once

#include <string>
#include <string_view>

namespace zd::rip {

// CDDB protocol level 3 sends ISO-8859-1: each byte is one character, U+0000 to U+00FF.
std::string latin1ToUtf8(std::string_view latin1);

// A CDDB value as the program keeps it: the escapes of the CDDB file format decoded ("\n" and
// "\t" become blanks, "\\" one backslash), control characters turned into blanks (they would
// break the cache file and file names), white space trimmed from both ends.
std::string cleanCddbValue(std::string_view value);

}
