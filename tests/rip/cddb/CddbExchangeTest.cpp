/*
 * Drives exchangeWithCddb against a local test server and checks the bytes sent, the reply
 * returned and each failure text. Each test builds a CddbTestServer from scripted replies and
 * calls the exchange helper with a server description, a status log and a cancel event. It then
 * looks at what the server recorded. The reply comes back as raw text with the HTTP headers
 * included, and the CddbReply parsers are applied only where a test needs a parsed field. Errors
 * are checked by their kind and by their exact wording, which holds the host, the port and the
 * system's error text.
 */
#include "CddbTestServer.h"

#include "rip/cddb/CddbExchange.h"
#include "rip/cddb/CddbReply.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zd {
namespace {

using test::CddbTestServer;
using test::httpReply;
using test::ServerReply;
using test::localCddbServer;
using test::quickNetLimits;

// Its 89 bytes are the Content-Length that the direct request must announce.
constexpr char kQuery[] = "cmd=cddb+query+0c025803+3+150+15150+30150+602&hello=me+example.org+Zudevadud+1.20&proto=3";

// The exchange reports each step through status, and the mutex guards texts. receiving is set once
// the wait for the reply begins, so another thread can time a cancel to land inside that wait.
struct StatusLog : rip::CddbStatusSink {
    void status(std::string const& text) override
    {
        std::lock_guard lock(mutex);
        texts.push_back(text);
        if (text == "Receiving query result...")
            receiving.set();
    }
    std::mutex mutex;
    std::vector<std::string> texts;
    core::Event receiving;
};

// Every test uses Query mode. limits defaults to quickNetLimits and is replaced only where a test
// needs the program's own limits or a smaller cap.
Result<std::string> exchange(rip::CddbServer const& server, std::string const& command, StatusLog& log, core::Event const& cancel,
    rip::CddbNetLimits const& limits = quickNetLimits())
{
    return rip::exchangeWithCddb({ server, command, rip::CddbMode::Query }, cancel, log, limits);
}

TEST(CddbExchange, DirectRequestBytesAndTheReplyAsSent)
{
    std::string reply = httpReply("200 rock 0c025803 Some Artist / Some Album\r\n");
    CddbTestServer server({ { reply } });
    StatusLog log;
    core::Event cancel;
    auto received = exchange(localCddbServer(server.port()), kQuery, log, cancel);
    ASSERT_TRUE(received.ok()) << received.error().text;
    // The returned text is the whole reply, HTTP status line and headers included.
    EXPECT_EQ(*received, reply);
    ASSERT_EQ(server.requests().size(), 1u);
    // Written out once here; the other tests use expectedRequest.
    EXPECT_EQ(server.requests()[0],
        "POST /~cddb/cddb.cgi HTTP/1.0\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "User-Agent: VAZEZARU\r\n"
        "Content-Length: 89\r\n"
        "\r\n"
        + std::string(kQuery));
    // One successful exchange reports these four status texts in this order.
    EXPECT_EQ(log.texts, (std::vector<std::string> { "Initializing WinSock...", "Connect to CDDB server...", "Sending query command...",
                             "Receiving query result..." }));
}

TEST(CddbExchange, ThroughAProxyTheRequestLineNamesTheWholeAddress)
{
    CddbTestServer proxy({ { httpReply("202 No match for disc ID 0c025803.\r\n") } });
    // Port 1 is named for the server but never used: with ThroughProxy set, cddbConnectTarget
    // picks the proxy's host and port.
    rip::CddbServer server = localCddbServer(1); // the server itself is never contacted
    server.host = "cddb.example.org";
    server.proxy = rip::ProxyUse::ThroughProxy;
    server.proxyHost = "127.0.0.1";
    server.proxyPort = proxy.port();
    EXPECT_EQ(rip::cddbConnectTarget(server), (rip::ConnectTarget { "127.0.0.1", proxy.port() }));

    StatusLog log;
    core::Event cancel;
    auto received = exchange(server, "cmd=x", log, cancel);
    ASSERT_TRUE(received.ok()) << received.error().text;
    EXPECT_EQ(rip::parseCddbQueryReply(*received).code, 202);
    ASSERT_EQ(proxy.requests().size(), 1u);
    // Through a proxy, the request line carries the server's full http address instead of the path
    // alone.
    EXPECT_EQ(proxy.requests()[0], test::expectedRequest("http://cddb.example.org/~cddb/cddb.cgi", "cmd=x"));
}

TEST(CddbExchange, ReplySplitOverManySmallPacketsArrivesWhole)
{
    std::string text = "210 rock 0c025803 CD database entry follows\r\nDTITLE=Some Artist / Some Album\r\n";
    for (int track = 0; track < 40; ++track)
        text += "TTITLE" + std::to_string(track) + "=Track title number " + std::to_string(track) + "\r\n";
    text += ".\r\n";
    std::string reply = httpReply(text);
    // The 3 in the reply's second field makes the server send it in small pieces, so the exchange
    // has to gather it over many reads.
    CddbTestServer server({ { reply, 3 } });
    StatusLog log;
    core::Event cancel;
    auto received = exchange(localCddbServer(server.port()), "cmd=cddb+read", log, cancel);
    ASSERT_TRUE(received.ok()) << received.error().text;
    EXPECT_EQ(*received, reply);
    // All forty TTITLE lines come through the parse, which shows no piece was lost or doubled.
    EXPECT_EQ(rip::parseCddbReadReply(*received).titles.size(), 40u);
}

TEST(CddbExchange, RepliesLargerThanTheOldBufferArriveWholeAndHugeOnesAreRefused)
{
    // 40000 bytes: far beyond 10240, well inside the 1 MiB limit.
    std::string text = "210 misc 1\r\nDTITLE=Big / Disc\r\n";
    // Each added line is 5 + 70 + 2 = 77 bytes, and lines are added until the text reaches 40000
    // bytes, so the last title lies well past the 10240 mark.
    for (int line = 0; text.size() < 40000; ++line)
        text += "EXTD=" + std::string(70, 'e') + "\r\n";
    text += "TTITLE0=The Last Line Counts\r\n.\r\n";
    CddbTestServer big({ { httpReply(text) } });
    StatusLog log;
    core::Event cancel;
    auto received = exchange(localCddbServer(big.port()), "cmd=x", log, cancel);
    ASSERT_TRUE(received.ok()) << received.error().text;
    auto read = rip::parseCddbReadReply(*received);
    ASSERT_EQ(read.titles.size(), 1u);
    // Only the final title line is checked, because it arrives last.
    EXPECT_EQ(read.titles[0].title, "The Last Line Counts");

    rip::CddbNetLimits small = quickNetLimits();
    // With a 20000-byte cap, the same reply is refused with a Network error instead of being cut
    // short.
    small.maxReplyBytes = 20000;
    CddbTestServer huge({ { httpReply(text) } });
    auto refused = exchange(localCddbServer(huge.port()), "cmd=x", log, cancel, small);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::Network);
    EXPECT_EQ(refused.error().text, "The CDDB server's reply is larger than 20000 bytes; it was not used.");
}

TEST(CddbExchange, TheReplyEndsAtTheFirstNulByte)
{
    // The 26 bytes hold a NUL right after the first CR LF, and the length form of the constructor
    // keeps the bytes after it. Everything from the NUL on must be missing from the result.
    CddbTestServer server({ { httpReply(std::string("200 rock 1 A / B\r\n\0garbage", 26)) } });
    StatusLog log;
    core::Event cancel;
    auto received = exchange(localCddbServer(server.port()), "cmd=x", log, cancel);
    ASSERT_TRUE(received.ok());
    EXPECT_EQ(received->find("garbage"), std::string::npos);
    EXPECT_TRUE(received->ends_with("A / B\r\n"));
}

TEST(CddbExchange, SocketFailuresGiveString236WithServerPortAndCause)
{
    StatusLog log;
    core::Event cancel;

    // A refused connection gives the error text for ECONNREFUSED after the host and port.
    int const closed = test::closedPort();
    auto refused = exchange(localCddbServer(closed), "cmd=x", log, cancel);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "Network error with the CDDB server 127.0.0.1, port " + std::to_string(closed) + ": " + std::strerror(ECONNREFUSED) + ".");

    rip::CddbServer unknown = localCddbServer(80);
    // Names under the .invalid top-level domain never resolve, so the name lookup itself fails.
    unknown.host = "cddb.zudevadud-test.invalid";
    auto unresolved = exchange(unknown, "cmd=x", log, cancel);
    ASSERT_FALSE(unresolved.ok());
    EXPECT_EQ(unresolved.error().kind, ErrorKind::Network);
    // The resolver's own words, not a number.
    EXPECT_TRUE(unresolved.error().text.starts_with("Network error with the CDDB server cddb.zudevadud-test.invalid, port 80: ")) << unresolved.error().text;
    EXPECT_EQ(unresolved.error().text.find("-2"), std::string::npos) << unresolved.error().text;

    // A connection reset in the middle of a reply is an error even though some bytes arrived,
    // unlike the orderly close tested further down.
    CddbTestServer reset({ { "HTTP/1.0 200 OK\r\n\r\n210 rock", 0, ServerReply::Ending::Reset } });
    auto dropped = exchange(localCddbServer(reset.port()), "cmd=x", log, cancel);
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error().text, "Network error with the CDDB server 127.0.0.1, port " + std::to_string(reset.port()) + ": " + std::strerror(ECONNRESET) + ".");
}

TEST(CddbExchange, ACompleteReplyIsUsedWhileTheServerKeepsTheConnectionOpen)
{
    // Servers that keep the connection open after the reply must not cost the 30 s time-out.
    struct Case {
        char const* reply;
        char const* endsWith;
    };
    // Each reply is complete by a different rule: a single status line ending in CR LF, a list
    // closed by the dot line, or a body as long as Content-Length says (12 bytes here).
    Case const cases[] = {
        { "HTTP/1.0 200 OK\r\n\r\n200 rock 0c025803 A / B\r\n", "A / B\r\n" },
        { "HTTP/1.0 200 OK\r\n\r\n211 close matches\r\nrock 1 A / B\r\njazz 2 C / D\r\n.\r\n", "\r\n.\r\n" },
        { "HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n202 No match", "202 No match" },
    };
    for (auto const& c : cases) {
        // Hang keeps the connection open after the reply, so only spotting the reply's end can
        // finish the exchange in time.
        CddbTestServer hanging({ { c.reply, 0, ServerReply::Ending::Hang } });
        StatusLog log;
        core::Event cancel;
        auto result = exchange(localCddbServer(hanging.port()), "cmd=x", log, cancel);
        ASSERT_TRUE(result.ok()) << c.reply << ": " << result.error().text;
        EXPECT_TRUE(result->ends_with(c.endsWith)) << *result;
    }
}

TEST(CddbExchange, AnHttpStatusOtherThan200IsShown)
{
    for (char const* status : { "HTTP/1.0 404 Not Found", "HTTP/1.1 407 Proxy Authentication Required" }) {
        CddbTestServer server({ { std::string(status) + "\r\nContent-Type: text/html\r\n\r\n<html>gone</html>" } });
        StatusLog log;
        core::Event cancel;
        auto result = exchange(localCddbServer(server.port()), "cmd=x", log, cancel);
        ASSERT_FALSE(result.ok());
        // The error quotes the whole status line, HTTP version included, and the HTML body is not
        // returned.
        EXPECT_EQ(result.error().text, "The CDDB server 127.0.0.1, port " + std::to_string(server.port()) + ", answered \"" + status + "\".");
    }
}

TEST(CddbExchange, AServerThatClosesEarlyGivesWhatItSent)
{
    // An empty script makes the server close without sending anything. That counts as success,
    // with an empty text that parses to no matches.
    CddbTestServer silent({ { "" } });
    StatusLog log;
    core::Event cancel;
    auto nothing = exchange(localCddbServer(silent.port()), "cmd=x", log, cancel);
    ASSERT_TRUE(nothing.ok());
    EXPECT_TRUE(nothing->empty());
    EXPECT_TRUE(rip::parseCddbQueryReply(*nothing).matches.empty());

    // A cut-off read reply still parses, and its incomplete last title line yields one title.
    CddbTestServer cut({ { "HTTP/1.0 200 OK\r\n\r\n210 rock 1\r\nDTITLE=Cut / Off\r\nTTITLE0=Half a li" } });
    auto partial = exchange(localCddbServer(cut.port()), "cmd=x", log, cancel);
    ASSERT_TRUE(partial.ok());
    auto read = rip::parseCddbReadReply(*partial);
    EXPECT_EQ(read.discTitle, "Cut / Off");
    ASSERT_EQ(read.titles.size(), 1u);
}

TEST(CddbExchange, CancelBeforeAndDuringTheExchangeEndsItWithString238)
{
    StatusLog log;
    // With the cancel set before the call, the exchange stops before any request is sent, so the
    // server records none.
    core::Event cancel(core::Event::Initially::Set);
    CddbTestServer unused({ { httpReply("200 rock 1 A / B") } });
    auto before = exchange(localCddbServer(unused.port()), "cmd=x", log, cancel);
    ASSERT_FALSE(before.ok());
    EXPECT_EQ(before.error().kind, ErrorKind::Cancelled);
    EXPECT_EQ(before.error().text, "User Canceled.");
    EXPECT_TRUE(unused.requests().empty());

    // A server that accepts and never answers, with the program's own 30 s time-out: the cancel
    // wakes the wait for the reply at once, far inside that time.
    CddbTestServer hanging({ { "", 0, ServerReply::Ending::Hang } });
    core::Event later;
    std::chrono::steady_clock::time_point cancelled;
    // The canceller waits for the receiving status, then sets the event 20 ms later and notes the
    // time.
    std::thread canceller([&] {
        log.receiving.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // into the wait for the reply
        cancelled = std::chrono::steady_clock::now();
        later.set();
    });
    // Default CddbNetLimits gives the program's own time-out, so only the cancel can end this call
    // inside the 5 s bound.
    auto during = exchange(localCddbServer(hanging.port()), "cmd=x", log, later, rip::CddbNetLimits {});
    auto ended = std::chrono::steady_clock::now();
    canceller.join();
    ASSERT_FALSE(during.ok());
    EXPECT_EQ(during.error().text, "User Canceled.");
    EXPECT_LT(ended - cancelled, std::chrono::seconds(5));
}

TEST(CddbExchange, ASilentServerTimesOut)
{
    CddbTestServer hanging({ { "", 0, ServerReply::Ending::Hang } });
    StatusLog log;
    core::Event cancel;
    rip::CddbNetLimits limits = quickNetLimits();
    // With a 200 ms idle limit, a server that never writes ends the exchange with the text for
    // ETIMEDOUT.
    limits.idleTimeout = std::chrono::milliseconds(200);
    auto result = exchange(localCddbServer(hanging.port()), "cmd=x", log, cancel, limits);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, "Network error with the CDDB server 127.0.0.1, port " + std::to_string(hanging.port()) + ": " + std::strerror(ETIMEDOUT) + ".");
}

}
}
