// CDDB replies over arbitrary bytes: the framing, the query and read parsers and the cache's
// handling of what a read gives. Every text that comes out must be cut to its limit and hold no
// control character, whatever the server sent.

#include "rip/cddb/CddbLookup.h"
#include "rip/cddb/CddbReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void checkText(std::string const& text, std::size_t limit)
{
    if (text.size() > limit)
        std::abort();
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20)
            std::abort();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view reply(reinterpret_cast<char const*>(data), size);

    zd::rip::CddbQueryResult query = zd::rip::parseCddbQueryReply(reply);
    for (auto const& match : query.matches) {
        checkText(match.category, zd::rip::kCddbCategoryLimit);
        checkText(match.discId, zd::rip::kCddbDiscIdLimit);
        checkText(match.artist, zd::rip::kCddbNameLimit);
        checkText(match.discTitle, zd::rip::kCddbNameLimit);
        if (match.category.empty() || match.discId.empty())
            std::abort();
    }

    zd::rip::CddbReadResult read = zd::rip::parseCddbReadReply(reply);
    checkText(read.discTitle, zd::rip::kCddbDiscTitleTextLimit);
    for (auto const& title : read.titles) {
        checkText(title.title, zd::rip::kCddbNameLimit);
        if (title.track < 0 || title.track > 98 || title.title.empty())
            std::abort();
    }
    zd::rip::ReadDecision decision = zd::rip::decideAfterRead(read);
    if (decision.found == (read.discTitle.empty() && read.titles.empty()))
        std::abort();
    return 0;
}
