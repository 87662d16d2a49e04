#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zd::rip {

// The longest texts the CDDB records keep, in bytes of UTF-8; longer texts are cut on a
// character boundary.
inline constexpr std::size_t kCddbLineLimit = 1023;
inline constexpr std::size_t kCddbCategoryLimit = 99;
inline constexpr std::size_t kCddbNameLimit = 255; // artist, disc title, track title
inline constexpr std::size_t kCddbDiscIdLimit = 29;
inline constexpr std::size_t kCddbDiscTitleTextLimit = 1023;

// One disc that a query found.
struct CddbMatch {
    std::string line;     // the reply line from the category on
    std::string category; // first word: "rock", "jazz", ...
    std::string discId;   // second word, as the server wrote it
    std::string artist;
    std::string discTitle;

    bool operator==(CddbMatch const&) const = default;
};

// The result of a query: the CDDB status code (0 when the reply had none) and the matches.
struct CddbQueryResult {
    int code { 0 };
    std::vector<CddbMatch> matches;
};

// One track title of a read reply; `track` is the n of TTITLEn, counting from 0.
struct CddbTrackTitle {
    int track { 0 };
    std::string title;

    bool operator==(CddbTrackTitle const&) const = default;
};

// The result of a read: the status code, the disc-title text of DTITLE ("Artist / Album") and the
// track titles in the order the reply first names them.
struct CddbReadResult {
    int code { 0 };
    std::string discTitle;
    std::vector<CddbTrackTitle> titles;
};

}
