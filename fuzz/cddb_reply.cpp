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

    zd::CddbQueryResult query = zd::parseCddbQueryReply(reply);
    for (auto const& match : query.matches) {
        checkText(match.category, zd::kCddbCategoryLimit);
        checkText(match.discId, zd::kCddbDiscIdLimit);
        checkText(match.artist, zd::kCddbNameLimit);
        checkText(match.discTitle, zd::kCddbNameLimit);
        if (match.category.empty() || match.discId.empty())
            std::abort();
    }

    zd::CddbReadResult read = zd::parseCddbReadReply(reply);
    checkText(read.discTitle, zd::kCddbDiscTitleTextLimit);
    for (auto const& title : read.titles) {
        checkText(title.title, zd::kCddbNameLimit);
        if (title.track < 0 || title.track > 98 || title.title.empty())
            std::abort();
    }
    zd::ReadDecision decision = zd::decideAfterRead(read);
    if (decision.found == (read.discTitle.empty() && read.titles.empty()))
        std::abort();
    return 0;
}
