#pragma once

#include "core/base/Error.h"
#include "core/sync/Event.h"
#include "rip/cddb/CddbDiscId.h"
#include "rip/cddb/CddbExchange.h"
#include "rip/cddb/CddbReply.h"
#include "disc/toc/DiscToc.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zd::rip {

// Picks one of several close matches (the Inexact Match dialog, or the command line's --match).
class MatchChooser {
public:
    virtual ~MatchChooser() = default;
    // Called with two or more matches in reply order; the index of the chosen one, or nothing
    // when the user cancels.
    virtual std::optional<std::size_t> chooseMatch(std::vector<CddbMatch> const& matches) = 0;
};

// What follows a query.
enum class QueryNext {
    NoMatch,  // NoMatchFound "No Match Found!", the controls enabled again
    Read,     // status 228 "Retrieve CD information...", then the read of `match`
    Cancelled // the user cancelled the choice: the controls enabled again, nothing said
};

struct QueryDecision {
    QueryNext next { QueryNext::NoMatch };
    std::optional<CddbMatch> match;
    std::string message; // NoMatch: NoMatchFound for a message box
    std::string status;  // Read: RetrievingCdInformation for the status text
};

// No match, the only match, or the chooser's pick among several.
QueryDecision decideAfterQuery(CddbQueryResult const& result, MatchChooser& chooser);

// What a read reply changes.
struct ReadDecision {
    bool found { false };       // false: `message` and nothing else changes
    std::string message;        // NoMatchFound "No Match Found!" when nothing was found
    std::string windowTitle;    // ImportTitleWithDisc "Import Audio CD Tracks - (%s)" with the DTITLE text
    // The disc's artist and album, when the DTITLE text is not empty.
    std::optional<ArtistAndTitle> names;
    // For each title: the Title of row `track` (counting from 0; a number without a row changes
    // nothing), in reply order.
    std::vector<CddbTrackTitle> titles;
};

ReadDecision decideAfterRead(CddbReadResult const& result);

// A whole lookup on the calling thread: query, choice, read. For the command line and tests;
// the import dialog runs the same steps through CddbWorker and its finished events.
struct CddbLookup {
    CddbDiscId disc;
    std::string queryCommand;
    CddbQueryResult query;
    QueryDecision decision;
    std::string readCommand;           // empty when nothing was read
    std::optional<ReadDecision> read;  // present when a read ran
};

enum class LookupDepth { QueryOnly, QueryAndRead };

// Fails on an unusable table of contents, a socket error (SocketError) or a cancel (UserCanceled).
Result<CddbLookup> lookUpDisc(disc::DiscToc const& toc, CddbServer const& server, MatchChooser& chooser, CddbStatusSink& sink,
    core::Event const& cancel, LookupDepth depth = LookupDepth::QueryAndRead, CddbNetLimits const& limits = {});

}
