#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace zd::rip {

// The folder that receives a disc's WAV files: TempDir without its trailing slashes, then
// "/DISC#" and the cache disc id in upper-case hexadecimal, then "/".
std::string discFolder(std::string_view tempDir, std::uint32_t cacheDiscId);

// The characters a title cannot keep in a file name, replaced in this order by replaceStr1.
inline constexpr std::string_view kReplacedCharacters = "*:?\"|/\\<>";

// A file name holds at most this many bytes before " (n)" and ".wav" are added, so the whole
// name stays well inside the 255 bytes Linux file systems allow.
inline constexpr std::size_t kMaxFileTitleBytes = 200;

// The file name of a title, without ".wav": each of the nine characters above, and every control
// character, becomes `replacement`; leading dots (a hidden file) and surrounding blanks go; the
// rest is cut to kMaxFileTitleBytes on a UTF-8 boundary. Empty when nothing is left. A
// replacement that itself holds one of those characters is not used: "_" stands for it.
std::string cleanFileTitle(std::string_view title, std::string_view replacement);

// Gives each track of one extraction its own file name: a title that is empty once cleaned is
// named after its row (TrackNumberTitle, "Track %02d"), and a name an earlier track already got, in
// any letter case, gets " (2)", " (3)" and so on.
class TrackFileNames {
public:
    explicit TrackFileNames(std::string replacement) : m_replacement(std::move(replacement)) { }

    // The name of the track in `row` (counting from 0), without ".wav".
    std::string nameFor(std::string_view title, int row);

private:
    std::string m_replacement;
    std::set<std::string> m_used; // lower-cased
};

}
