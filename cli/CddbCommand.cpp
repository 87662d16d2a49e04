#include "cli/Args.h"
#include "cli/DiscImport.h"
#include "core/app/AppPaths.h"
#include "core/strings/Language.h"
#include "core/text/Json.h"
#include "core/text/Text.h"
#include "rip/cache/CacheDiscId.h"
#include "rip/cddb/CddbLookup.h"

#include <iostream>

namespace zd::cli {

namespace {

constexpr int kNoMatch = 288; // "No Match Found!"

struct NoChoice final : MatchChooser {
    std::optional<std::size_t> chooseMatch(std::vector<CddbMatch> const&) override { return std::nullopt; }
};

struct NoStatus final : CddbStatusSink {
    void status(std::string const&) override { }
};

std::string hexId(std::uint32_t id) { return text::format("%08x", static_cast<unsigned>(id)); }

void printMatchesJson(std::string const& device, CddbLookup const& lookup, std::uint32_t cacheId)
{
    std::cout << "{\n  \"device\": " << json::quote(device) << ",\n  \"discId\": " << json::quote(hexId(lookup.disc.id))
              << ",\n  \"cacheDiscId\": " << json::quote(cacheSectionName(cacheId)) << ",\n  \"query\": " << json::quote(lookup.queryCommand)
              << ",\n  \"code\": " << lookup.query.code << ",\n  \"matches\": [";
    for (std::size_t i = 0; i < lookup.query.matches.size(); ++i) {
        auto const& match = lookup.query.matches[i];
        std::cout << (i == 0 ? "\n" : ",\n") << "    { \"category\": " << json::quote(match.category) << ", \"discId\": " << json::quote(match.discId)
                  << ", \"artist\": " << json::quote(match.artist) << ", \"discTitle\": " << json::quote(match.discTitle) << " }";
    }
    std::cout << (lookup.query.matches.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}

int runCddb(Args& args)
{
    auto device = args.intOption("--device");
    bool asJson = args.flag("--json");
    auto rest = args.positionals();
    if (args.failed())
        return usageError("cddb", args.error());
    if (!rest.empty())
        return usageError("cddb", "unexpected \"" + rest[0] + "\"");

    auto startup = startUp(AppPaths::forRunningProgram());
    auto opened = openDiscForImport(startup, device);
    if (!opened)
        return fail(opened.error().text);
    ImportState const& state = **opened;

    NoChoice chooser;
    NoStatus status;
    Event cancel;
    auto lookup = lookUpDisc(state.discToc(), cddbServerFrom(startup.settings), chooser, status, cancel, LookupDepth::QueryOnly);
    if (!lookup)
        return fail(lookup.error().text);

    std::string name = state.deviceNames().at(static_cast<std::size_t>(state.selectedDevice()));
    if (asJson) {
        printMatchesJson(name, *lookup, state.cacheDiscId());
    } else {
        std::cout << "Device: " << name << "\nDisc ID: " << hexId(lookup->disc.id) << "\nCache disc ID: " << cacheSectionName(state.cacheDiscId())
                  << "\nQuery: " << lookup->queryCommand << '\n';
        for (std::size_t i = 0; i < lookup->query.matches.size(); ++i)
            std::cout << "Match " << i + 1 << ": " << lookup->query.matches[i].line << '\n';
        if (lookup->query.matches.empty())
            std::cout << langString(kNoMatch) << '\n';
    }
    return lookup->query.matches.empty() ? 3 : 0;
}

}
