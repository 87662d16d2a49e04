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

struct NoChoice final : rip::MatchChooser {
    std::optional<std::size_t> chooseMatch(std::vector<rip::CddbMatch> const&) override { return std::nullopt; }
};

struct NoStatus final : rip::CddbStatusSink {
    void status(std::string const&) override { }
};

std::string hexId(std::uint32_t id) { return core::text::format("%08x", static_cast<unsigned>(id)); }

void printMatchesJson(std::string const& device, rip::CddbLookup const& lookup, std::uint32_t cacheId)
{
    std::cout << "{\n  \"device\": " << core::json::quote(device) << ",\n  \"discId\": " << core::json::quote(hexId(lookup.disc.id))
              << ",\n  \"cacheDiscId\": " << core::json::quote(rip::cacheSectionName(cacheId)) << ",\n  \"query\": " << core::json::quote(lookup.queryCommand)
              << ",\n  \"code\": " << lookup.query.code << ",\n  \"matches\": [";
    for (std::size_t i = 0; i < lookup.query.matches.size(); ++i) {
        auto const& match = lookup.query.matches[i];
        std::cout << (i == 0 ? "\n" : ",\n") << "    { \"category\": " << core::json::quote(match.category) << ", \"discId\": " << core::json::quote(match.discId)
                  << ", \"artist\": " << core::json::quote(match.artist) << ", \"discTitle\": " << core::json::quote(match.discTitle) << " }";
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

    auto startup = core::startUp(core::AppPaths::forRunningProgram());
    auto opened = openDiscForImport(startup, device);
    if (!opened)
        return fail(opened.error().text);
    rip::ImportState const& state = **opened;

    NoChoice chooser;
    NoStatus status;
    core::Event cancel;
    auto lookup = rip::lookUpDisc(state.discToc(), rip::cddbServerFrom(startup.settings), chooser, status, cancel, rip::LookupDepth::QueryOnly);
    if (!lookup)
        return fail(lookup.error().text);

    std::string name = state.deviceNames().at(static_cast<std::size_t>(state.selectedDevice()));
    if (asJson) {
        printMatchesJson(name, *lookup, state.cacheDiscId());
    } else {
        std::cout << "Device: " << name << "\nDisc ID: " << hexId(lookup->disc.id) << "\nCache disc ID: " << rip::cacheSectionName(state.cacheDiscId())
                  << "\nQuery: " << lookup->queryCommand << '\n';
        for (std::size_t i = 0; i < lookup->query.matches.size(); ++i)
            std::cout << "Match " << i + 1 << ": " << lookup->query.matches[i].line << '\n';
        if (lookup->query.matches.empty())
            std::cout << core::langString(core::StringId::NoMatchFound) << '\n';
    }
    return lookup->query.matches.empty() ? 3 : 0;
}

}
