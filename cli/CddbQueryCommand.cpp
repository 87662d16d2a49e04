#include "cli/Args.h"
#include "core/app/AppPaths.h"
#include "core/app/Application.h"
#include "core/settings/SettingsStore.h"
#include "core/strings/Language.h"
#include "core/text/Json.h"
#include "core/text/Text.h"
#include "rip/cache/CacheDiscId.h"
#include "rip/cddb/CddbLookup.h"

#include <iostream>
#include <sstream>

namespace zd::cli {

namespace {

// "150 15150 30150 45150": each track's start in frames (LBA + 150) and last the lead-out's; a
// "d" after a number marks a data track.
Result<disc::DiscToc> parseTocText(std::string const& text)
{
    std::istringstream words(text);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
        tokens.push_back(word);
    if (tokens.size() < 2)
        return Error::invalid("--toc needs each track's start and the lead-out, in frames");
    disc::DiscToc toc;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string word = tokens[i];
        bool data = word.ends_with('d') || word.ends_with('D');
        if (data)
            word.pop_back();
        auto frames = core::text::parseDecimal(word);
        if (!frames || word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
            return Error::invalid("--toc: \"" + tokens[i] + "\" is not a frame address");
        std::int32_t lba = *frames - disc::Msf::kLbaOffset;
        if (i + 1 == tokens.size())
            toc.leadOutLba = lba;
        else
            toc.tracks.push_back({ static_cast<int>(i) + 1, lba, data ? disc::kControlDataTrack : std::uint8_t { 0 } });
    }
    return toc;
}

struct FirstOrNumbered : rip::MatchChooser {
    explicit FirstOrNumbered(int number) : m_number(number) { }
    std::optional<std::size_t> chooseMatch(std::vector<rip::CddbMatch> const& matches) override
    {
        if (m_number < 1 || static_cast<std::size_t>(m_number) > matches.size()) {
            outOfRange = true;
            return std::nullopt;
        }
        return static_cast<std::size_t>(m_number - 1);
    }
    bool outOfRange { false };

private:
    int m_number;
};

struct StatusToStandardError : rip::CddbStatusSink {
    explicit StatusToStandardError(bool verbose) : m_verbose(verbose) { }
    void status(std::string const& text) override
    {
        if (m_verbose)
            std::cerr << text << '\n';
    }

private:
    bool m_verbose;
};

std::string withoutLineEnd(std::string text)
{
    while (text.ends_with('\n') || text.ends_with('\r'))
        text.pop_back();
    return text;
}

void printJson(rip::CddbLookup const& lookup, std::uint32_t cacheId)
{
    std::cout << "{\n  \"discId\": " << core::json::quote(core::text::format("%08x", static_cast<unsigned>(lookup.disc.id)))
              << ",\n  \"cacheDiscId\": " << core::json::quote(rip::cacheSectionName(cacheId))
              << ",\n  \"query\": " << core::json::quote(lookup.queryCommand) << ",\n  \"code\": " << lookup.query.code
              << ",\n  \"matches\": [";
    char const* separator = "\n";
    for (auto const& match : lookup.query.matches) {
        std::cout << separator << "    { \"category\": " << core::json::quote(match.category) << ", \"discId\": " << core::json::quote(match.discId)
                  << ", \"artist\": " << core::json::quote(match.artist) << ", \"discTitle\": " << core::json::quote(match.discTitle) << " }";
        separator = ",\n";
    }
    std::cout << (lookup.query.matches.empty() ? "]" : "\n  ]");
    if (lookup.read) {
        std::cout << ",\n  \"read\": " << core::json::quote(lookup.readCommand) << ",\n  \"found\": " << (lookup.read->found ? "true" : "false");
        if (lookup.read->found)
            std::cout << ",\n  \"windowTitle\": " << core::json::quote(lookup.read->windowTitle);
        if (lookup.read->names)
            std::cout << ",\n  \"artist\": " << core::json::quote(lookup.read->names->artist) << ",\n  \"album\": " << core::json::quote(lookup.read->names->title);
        std::cout << ",\n  \"titles\": [";
        separator = "\n";
        for (auto const& title : lookup.read->titles) {
            std::cout << separator << "    { \"track\": " << title.track << ", \"title\": " << core::json::quote(title.title) << " }";
            separator = ",\n";
        }
        std::cout << (lookup.read->titles.empty() ? "]" : "\n  ]");
    }
    std::cout << "\n}\n";
}

void printText(rip::CddbLookup const& lookup, std::uint32_t cacheId)
{
    std::cout << "Disc ID: " << core::text::format("%08x", static_cast<unsigned>(lookup.disc.id)) << '\n'
              << "Cache disc ID: " << rip::cacheSectionName(cacheId) << '\n'
              << "Query: " << lookup.queryCommand << '\n';
    for (std::size_t i = 0; i < lookup.query.matches.size(); ++i)
        std::cout << "Match " << i + 1 << ": " << lookup.query.matches[i].line << '\n';
    if (!lookup.read)
        return;
    std::cout << "Read: " << withoutLineEnd(lookup.readCommand) << '\n';
    if (!lookup.read->found)
        return;
    std::cout << lookup.read->windowTitle << '\n';
    if (lookup.read->names)
        std::cout << "Artist: " << lookup.read->names->artist << "\nAlbum: " << lookup.read->names->title << '\n';
    for (auto const& title : lookup.read->titles)
        std::cout << core::text::format("%02d ", title.track + 1) << title.title << '\n';
}

}

int runCddbQuery(Args& args)
{
    auto tocText = args.option("--toc");
    auto matchNumber = args.intOption("--match");
    bool queryOnly = args.flag("--query-only");
    bool verbose = args.flag("--verbose");
    bool asJson = args.flag("--json");
    auto rest = args.positionals();
    if (args.failed())
        return usageError("cddb-query", args.error());
    if (!rest.empty())
        return usageError("cddb-query", "unexpected \"" + rest[0] + "\"");
    if (!tocText)
        return usageError("cddb-query", "--toc is required");
    auto toc = parseTocText(*tocText);
    if (!toc)
        return usageError("cddb-query", toc.error().text);

    core::Settings settings = core::startUp(core::AppPaths::forRunningProgram()).settings;
    FirstOrNumbered chooser(matchNumber.value_or(1));
    StatusToStandardError sink(verbose);
    core::Event cancel;
    auto lookup = rip::lookUpDisc(*toc, rip::cddbServerFrom(settings), chooser, sink, cancel,
        queryOnly ? rip::LookupDepth::QueryOnly : rip::LookupDepth::QueryAndRead);
    if (!lookup)
        return fail(lookup.error().text);
    if (chooser.outOfRange)
        return fail(core::text::format("--match: the server found %zu matches", lookup->query.matches.size()));

    if (asJson)
        printJson(*lookup, rip::computeCacheDiscId(*toc));
    else
        printText(*lookup, rip::computeCacheDiscId(*toc));
    bool found = queryOnly ? !lookup->query.matches.empty() : (lookup->read && lookup->read->found);
    if (!found && !asJson)
        std::cout << core::langString(core::StringId::NoMatchFound) << '\n';
    return found ? 0 : 3;
}

}
