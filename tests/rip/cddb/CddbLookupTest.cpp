/*
 * Runs the whole disc lookup, query and then read, against scripted local servers, and drives the
 * worker that reports through events. lookUpDisc computes the disc id and sends the query. It asks
 * a MatchChooser when several matches come back, and then sends the read command for the exact or
 * chosen match. Its result holds the query decision, the read command and the read decision.
 * decideAfterRead turns a parsed read into a found flag, a window title and the artist and album
 * names. CddbWorker runs one exchange per start call, reports status, failure or the parsed result
 * through CddbEvents, and sets the finished event at the end.
 */
#include "CddbTestServer.h"

#include "rip/cddb/CddbCommands.h"
#include "rip/cddb/CddbLookup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zd {
namespace {

using test::CddbTestServer;
using test::httpReply;
using test::ServerReply;
using test::localCddbServer;
using test::quickNetLimits;

// The ADR/CONTROL byte of an audio track as READ TOC reports it: ADR 1, CONTROL 0.
constexpr std::uint8_t kAudioTrack = 0x10;

// The same table as in the id tests, giving the disc id 0c025803.
disc::DiscToc threeTrackDisc()
{
    return { { { 1, 0, kAudioTrack }, { 2, 15000, kAudioTrack }, { 3, 30000, kAudioTrack } }, 45000 };
}

// Collects status texts without a lock; the lookups here are called directly and checked only
// after they return.
struct NoStatus : rip::CddbStatusSink {
    void status(std::string const& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Answers the Inexact Match choice from a script and remembers what it was shown.
struct ScriptedChooser : rip::MatchChooser {
    // A nullopt answer makes the lookup end as Cancelled, as the no-match test shows.
    explicit ScriptedChooser(std::optional<std::size_t> scripted) : answer(scripted) { }
    std::optional<std::size_t> chooseMatch(std::vector<rip::CddbMatch> const& matches) override
    {
        shown = matches;
        return answer;
    }
    std::optional<std::size_t> answer;
    std::vector<rip::CddbMatch> shown;
};

// A read reply for the three-track disc, with three titles and a disc title that splits into
// artist and album.
constexpr char kReadReply[] =
    "210 rock 0c025803 CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n"
    "DISCID=0c025803\r\n"
    "DTITLE=Some Artist / Some Album\r\n"
    "TTITLE0=First Song\r\n"
    "TTITLE1=Second Song\r\n"
    "TTITLE2=Third Song\r\n"
    ".\r\n";

TEST(CddbLookup, ExactMatchIsReadWithItsCategoryAndDiscId)
{
    // The server answers requests in order: the query reply first, then the read reply.
    CddbTestServer server({ { httpReply("200 rock 0c025803 Some Artist / Some Album\r\n") }, { httpReply(kReadReply) } });
    ScriptedChooser chooser(std::nullopt);
    NoStatus sink;
    core::Event cancel;
    auto lookup = rip::lookUpDisc(threeTrackDisc(), localCddbServer(server.port()), chooser, sink, cancel, rip::LookupDepth::QueryAndRead, quickNetLimits());
    ASSERT_TRUE(lookup.ok()) << lookup.error().text;

    EXPECT_EQ(lookup->decision.next, rip::QueryNext::Read);
    EXPECT_EQ(lookup->decision.status, "Retrieve CD information...");
    // An exact 200 match is read without asking the chooser.
    EXPECT_TRUE(chooser.shown.empty());
    // The read command takes the category and disc id from the 200 line and ends in CR LF.
    std::string read = "cmd=cddb+read+rock+0c025803&hello=me+example.org+Zudevadud+1.20&proto=3\r\n";
    EXPECT_EQ(lookup->readCommand, read);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], test::expectedRequest("/~cddb/cddb.cgi", "cmd=cddb+query+0c025803+3+150+15150+30150+602&hello=me+example.org+Zudevadud+1.20&proto=3"));
    // Both requests go to the same path, and the second carries the read command as its body.
    EXPECT_EQ(requests[1], test::expectedRequest("/~cddb/cddb.cgi", read));

    ASSERT_TRUE(lookup->read);
    EXPECT_TRUE(lookup->read->found);
    // The window title wraps the DTITLE text as sent, while the names come from splitting it at
    // the slash.
    EXPECT_EQ(lookup->read->windowTitle, "Import Audio CD Tracks - (Some Artist / Some Album)");
    ASSERT_TRUE(lookup->read->names);
    EXPECT_EQ(lookup->read->names->artist, "Some Artist");
    EXPECT_EQ(lookup->read->names->title, "Some Album");
    EXPECT_EQ(lookup->read->titles.size(), 3u);
    // Processing query result... is still the last status after the read, and Retrieve CD
    // information... appears earlier in the list.
    EXPECT_EQ(sink.texts.back(), "Processing query result...");
    EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), "Retrieve CD information..."), sink.texts.end());
}

TEST(CddbLookup, SeveralMatchesAskTheChooserAndReadTheChosenOne)
{
    CddbTestServer server({ { httpReply("211 Found inexact matches, list follows (until terminating `.')\r\n"
                                        "rock 0c025803 First / One\r\n"
                                        "jazz 0c0258ff Second / Two\r\n"
                                        "misc 0c025800 Third / Three\r\n"
                                        ".\r\n") },
        { httpReply(kReadReply) } });
    // Index 1 picks the second listed match, so the read names jazz and 0c0258ff.
    ScriptedChooser chooser(1);
    NoStatus sink;
    core::Event cancel;
    auto lookup = rip::lookUpDisc(threeTrackDisc(), localCddbServer(server.port()), chooser, sink, cancel, rip::LookupDepth::QueryAndRead, quickNetLimits());
    ASSERT_TRUE(lookup.ok()) << lookup.error().text;
    ASSERT_EQ(chooser.shown.size(), 3u);
    // The chooser sees every listed match, already split into artist and title.
    EXPECT_EQ(chooser.shown[2].discTitle, "Three");
    EXPECT_EQ(lookup->readCommand, "cmd=cddb+read+jazz+0c0258ff&hello=me+example.org+Zudevadud+1.20&proto=3\r\n");
    EXPECT_EQ(server.requests()[1], test::expectedRequest("/~cddb/cddb.cgi", lookup->readCommand));
}

TEST(CddbLookup, NoMatchAndACancelledChoiceReadNothing)
{
    CddbTestServer none({ { httpReply("202 No match for disc ID 0c025803.\r\n") } });
    ScriptedChooser chooser(std::nullopt);
    NoStatus sink;
    core::Event cancel;
    auto noMatch = rip::lookUpDisc(threeTrackDisc(), localCddbServer(none.port()), chooser, sink, cancel, rip::LookupDepth::QueryAndRead, quickNetLimits());
    ASSERT_TRUE(noMatch.ok());
    // A 202 reply ends the lookup with a message for the user and sends no read request.
    EXPECT_EQ(noMatch->decision.next, rip::QueryNext::NoMatch);
    EXPECT_EQ(noMatch->decision.message, "No Match Found!");
    EXPECT_FALSE(noMatch->read);
    EXPECT_EQ(none.requests().size(), 1u);

    CddbTestServer two({ { httpReply("211 close\r\nrock 1 A / B\r\njazz 2 C / D\r\n.\r\n") } });
    // The same nullopt chooser is asked this time, because the 211 reply lists two matches. Its
    // refusal ends the lookup with no message, after only one request.
    auto cancelled = rip::lookUpDisc(threeTrackDisc(), localCddbServer(two.port()), chooser, sink, cancel, rip::LookupDepth::QueryAndRead, quickNetLimits());
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(cancelled->decision.next, rip::QueryNext::Cancelled);
    EXPECT_TRUE(cancelled->decision.message.empty());
    EXPECT_EQ(two.requests().size(), 1u);

    // A server that answers with the CDDB text alone, without the HTTP status line and headers.
    CddbTestServer bare({ { "200 rock 0c025803 Some Artist / Some Album\r\n" } });
    // Without HTTP framing, the reply gets code 0 and is treated as no match.
    auto unframed = rip::lookUpDisc(threeTrackDisc(), localCddbServer(bare.port()), chooser, sink, cancel, rip::LookupDepth::QueryAndRead, quickNetLimits());
    ASSERT_TRUE(unframed.ok());
    EXPECT_EQ(unframed->decision.next, rip::QueryNext::NoMatch);
    EXPECT_EQ(unframed->query.code, 0);

    // An empty table fails with an Invalid error; this call relies on the default depth and
    // limits.
    auto badToc = rip::lookUpDisc({ {}, 0 }, localCddbServer(two.port()), chooser, sink, cancel);
    ASSERT_FALSE(badToc.ok());
    EXPECT_EQ(badToc.error().kind, ErrorKind::Invalid);
}

TEST(CddbLookup, AfterTheRead)
{
    struct Case {
        char const* what;
        rip::CddbReadResult result;
        bool found;
        char const* windowTitle;
        std::optional<std::pair<char const*, char const*>> names;
    };
    // In these cases found is false just when neither a disc title nor a title exists. The window
    // title wraps the untrimmed disc title. The names come from splitting at the first slash that
    // is not at position 0 and trimming each side; with no such slash, both names get the whole
    // text. Percent signs pass through unchanged.
    Case const cases[] = {
        { "nothing", { 210, "", {} }, false, "", std::nullopt },
        { "titles only", { 210, "", { { 0, "One" } } }, true, "Import Audio CD Tracks - ()", std::nullopt },
        { "artist and album", { 210, "  A / B  ", {} }, true, "Import Audio CD Tracks - (  A / B  )", std::make_pair("A", "B") },
        { "no slash", { 210, "Only Words", {} }, true, "Import Audio CD Tracks - (Only Words)", std::make_pair("Only Words", "Only Words") },
        { "slash first", { 210, "/Odd", {} }, true, "Import Audio CD Tracks - (/Odd)", std::make_pair("/Odd", "/Odd") },
        { "percent", { 210, "100% / %s%n", {} }, true, "Import Audio CD Tracks - (100% / %s%n)", std::make_pair("100%", "%s%n") },
    };
    for (auto const& c : cases) {
        rip::ReadDecision decision = rip::decideAfterRead(c.result);
        EXPECT_EQ(decision.found, c.found) << c.what;
        EXPECT_EQ(decision.windowTitle, c.windowTitle) << c.what;
        EXPECT_EQ(decision.names.has_value(), c.names.has_value()) << c.what;
        if (decision.names && c.names) {
            EXPECT_EQ(decision.names->artist, c.names->first) << c.what;
            EXPECT_EQ(decision.names->title, c.names->second) << c.what;
        }
    }
    rip::CddbReadResult titled { 210, "A / B", { { 3, "Fourth Song" }, { 0, "First" } } };
    // Titles are passed on in the order given, not sorted by track number.
    EXPECT_EQ(rip::decideAfterRead(titled).titles, titled.titles);
}

// Records what the worker reports, as the import dialog's message handlers would.
struct RecordingEvents : rip::CddbEvents {
    void status(std::string const& text) override
    {
        std::lock_guard lock(mutex);
        log.push_back("status " + text);
    }
    void failed(std::string const& text) override
    {
        std::lock_guard lock(mutex);
        log.push_back("failed " + text);
    }
    void queryFinished(rip::CddbQueryResult result) override
    {
        std::lock_guard lock(mutex);
        log.push_back("query finished");
        query = std::move(result);
    }
    void readFinished(rip::CddbReadResult result) override
    {
        std::lock_guard lock(mutex);
        log.push_back("read finished");
        read = std::move(result);
    }
    std::mutex mutex;
    std::vector<std::string> log;
    rip::CddbQueryResult query;
    rip::CddbReadResult read;
};

TEST(CddbWorker, ReportsEachStepAndSetsTheFinishedEvent)
{
    CddbTestServer server({ { httpReply("200 rock 0c025803 Some Artist / Some Album\r\n") }, { httpReply(kReadReply) } });
    RecordingEvents events;
    core::Event cancel;
    // finished starts set, so each wait below marks the worker's end only if start clears it
    // first.
    core::Event finished(core::Event::Initially::Set);
    rip::CddbWorker worker(events, cancel, finished, quickNetLimits());

    auto disc = rip::computeCddbDiscId(threeTrackDisc());
    ASSERT_TRUE(disc.ok());
    // The query command is built from the disc id and the e-mail, just as lookUpDisc builds it.
    worker.start({ localCddbServer(server.port()), rip::cddbQueryCommand(*disc, "me@example.org"), rip::CddbMode::Query });
    ASSERT_TRUE(finished.waitFor(std::chrono::seconds(10)));
    ASSERT_EQ(events.query.matches.size(), 1u);

    // The read command is built from the match that the worker's query reported.
    worker.start({ localCddbServer(server.port()), rip::cddbReadCommand(events.query.matches[0], "me@example.org"), rip::CddbMode::Read });
    ASSERT_TRUE(finished.waitFor(std::chrono::seconds(10)));
    EXPECT_EQ(events.read.titles.size(), 3u);
    // Each exchange reports the same five statuses, ending with Processing query result..., before
    // its finished event.
    std::vector<std::string> oneExchange = { "status Initializing WinSock...", "status Connect to CDDB server...",
        "status Sending query command...", "status Receiving query result...", "status Processing query result..." };
    std::vector<std::string> expected = oneExchange;
    expected.push_back("query finished");
    expected.insert(expected.end(), oneExchange.begin(), oneExchange.end());
    expected.push_back("read finished");
    EXPECT_EQ(events.log, expected);
}

TEST(CddbWorker, FailuresAndCancelEndTheExchangeAndSetTheFinishedEvent)
{
    RecordingEvents events;
    core::Event cancel;
    core::Event finished;
    {
        // Inside the inner scope, the worker is destroyed after the refused connection has been
        // reported.
        rip::CddbWorker worker(events, cancel, finished, quickNetLimits());
        worker.start({ localCddbServer(test::closedPort()), "cmd=x", rip::CddbMode::Query });
        ASSERT_TRUE(finished.waitFor(std::chrono::seconds(10)));
    }
    // A connection failure comes through failed, with the same text that exchangeWithCddb gives.
    EXPECT_TRUE(events.log.back().starts_with("failed Network error with the CDDB server 127.0.0.1, port ")) << events.log.back();
    EXPECT_TRUE(events.log.back().ends_with(std::string(": ") + std::strerror(ECONNREFUSED) + ".")) << events.log.back();

    // A server that accepts and never answers, with the program's own 30 s time-out: the
    // import's cancel ends the exchange far inside that time.
    CddbTestServer hanging({ { "", 0, ServerReply::Ending::Hang } });
    // No limits argument, so the program's own time-out applies. This worker shares events, cancel
    // and finished with the first one.
    rip::CddbWorker worker(events, cancel, finished);
    worker.start({ localCddbServer(hanging.port()), "cmd=x", rip::CddbMode::Query });
    // The hanging server keeps the worker busy, so finished stays unset for 100 ms.
    EXPECT_FALSE(finished.waitFor(std::chrono::milliseconds(100)));
    cancel.set();
    ASSERT_TRUE(finished.waitFor(std::chrono::seconds(5)));
    // A cancel is reported as a status, not as a failure.
    EXPECT_EQ(events.log.back(), "status User Canceled.");
}

TEST(CddbWorker, DestroyingTheWorkerEndsAWaitingExchangeAtOnce)
{
    CddbTestServer hanging({ { "", 0, ServerReply::Ending::Hang } });
    RecordingEvents events;
    core::Event cancel;
    core::Event finished;
    std::chrono::steady_clock::time_point destroyed;
    {
        // The worker is destroyed while its exchange is still waiting for a reply that never
        // comes.
        rip::CddbWorker worker(events, cancel, finished);
        worker.start({ localCddbServer(hanging.port()), "cmd=x", rip::CddbMode::Query });
        EXPECT_FALSE(finished.waitFor(std::chrono::milliseconds(100)));
        destroyed = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - destroyed, std::chrono::seconds(5)) << "the 30 s time-out is not waited for";
    // Destroying the worker still sets finished and reports the cancel status.
    EXPECT_TRUE(finished.isSet());
    EXPECT_EQ(events.log.back(), "status User Canceled.");
    EXPECT_FALSE(cancel.isSet()) << "the import's cancel is left alone";
}

}
}
