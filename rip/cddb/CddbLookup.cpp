/*
 * Runs a whole lookup on the calling thread: the disc id, the query exchange, the choice of a
 * match and the read exchange. decideAfterQuery and decideAfterRead turn parsed replies into what
 * happens next, and lookUpDisc uses both and gathers every step in a CddbLookup.
 */
#include "rip/cddb/CddbLookup.h"

#include "core/strings/Language.h"
#include "rip/cddb/CddbCommands.h"

namespace zd::rip {

QueryDecision decideAfterQuery(CddbQueryResult const& result, MatchChooser& chooser)
{
    QueryDecision decision;
    // No matches give only the NoMatchFound message, with next left at its default.
    if (result.matches.empty()) {
        decision.message = core::langString(core::StringId::NoMatchFound);
        return decision;
    }
    std::size_t chosen = 0;
    // A single match is read without asking the chooser.
    if (result.matches.size() > 1) {
        auto answer = chooser.chooseMatch(result.matches);
        // A chooser that gives no answer or an index out of range counts as a cancel.
        if (!answer || *answer >= result.matches.size()) {
            decision.next = QueryNext::Cancelled;
            return decision;
        }
        chosen = *answer;
    }
    decision.next = QueryNext::Read;
    decision.match = result.matches[chosen];
    decision.status = core::langString(core::StringId::RetrievingCdInformation);
    return decision;
}

ReadDecision decideAfterRead(CddbReadResult const& result)
{
    ReadDecision decision;
    // A read counts as found when it has a disc title or at least one track title.
    if (result.discTitle.empty() && result.titles.empty()) {
        decision.message = core::langString(core::StringId::NoMatchFound);
        return decision;
    }
    decision.found = true;
    // The window title is set even when the disc title is empty.
    decision.windowTitle = core::langFormat(core::StringId::ImportTitleWithDisc, result.discTitle.c_str());
    // splitArtistAndTitle is called only on a non-empty DTITLE.
    if (!result.discTitle.empty())
        decision.names = splitArtistAndTitle(result.discTitle);
    decision.titles = result.titles;
    return decision;
}

Result<CddbLookup> lookUpDisc(disc::DiscToc const& toc, CddbServer const& server, MatchChooser& chooser, CddbStatusSink& sink,
    core::Event const& cancel, LookupDepth depth, CddbNetLimits const& limits)
{
    auto disc = computeCddbDiscId(toc);
    if (!disc)
        return disc.error();
    CddbLookup lookup;
    lookup.disc = *disc;
    lookup.queryCommand = cddbQueryCommand(lookup.disc, server.email);

    auto queryReply = exchangeWithCddb({ server, lookup.queryCommand, CddbMode::Query }, cancel, sink, limits);
    // Transport failures end the lookup with an error, while a reply with no match is still
    // returned as a result.
    if (!queryReply)
        return queryReply.error();
    sink.status(core::langString(core::StringId::ProcessingQueryResult));
    lookup.query = parseCddbQueryReply(*queryReply);
    // QueryOnly returns after parsing, without asking the chooser or reading.
    if (depth == LookupDepth::QueryOnly)
        return lookup;

    lookup.decision = decideAfterQuery(lookup.query, chooser);
    // A cancel or no match returns without a read; the caller looks at decision.
    if (lookup.decision.next != QueryNext::Read)
        return lookup;
    sink.status(lookup.decision.status);
    lookup.readCommand = cddbReadCommand(*lookup.decision.match, server.email);
    auto readReply = exchangeWithCddb({ server, lookup.readCommand, CddbMode::Read }, cancel, sink, limits);
    if (!readReply)
        return readReply.error();
    sink.status(core::langString(core::StringId::ProcessingQueryResult));
    // The read reply is parsed and turned into a ReadDecision in one step.
    lookup.read = decideAfterRead(parseCddbReadReply(*readReply));
    return lookup;
}

}
