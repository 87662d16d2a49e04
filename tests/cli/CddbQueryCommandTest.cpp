/*
 * Runs the cddb-query command against a local test server that stands in as the HTTP proxy,
 * checking the disc ID and query it builds from a table of contents, how it picks a match and
 * reads that entry, and its errors. Each server is given the replies it returns in order. The
 * tests count the requests it received to see which inputs reached the network.
 */
#include "rip/cddb/CddbTestServer.h"

#include "support/Run.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zd {
namespace {

using test::CddbTestServer;
using test::httpReply;

// Runs zudevadud-cli with a settings file that sends CDDB requests through the test server as
// the proxy (the only way to reach a port other than 80).
test::CommandResult cddbQuery(test::TempDir const& config, int proxyPort, std::string const& arguments)
{
    // The settings file is rewritten on every call, so each run uses the port passed in.
    config.write("Zudevadud.ini",
        "[CDDB]\nServer=cddb.example.org\nQueryScript=/~cddb/cddb.cgi\nEmail=me@example.org\nbProxy=1\nProxyServer=127.0.0.1\nProxyPort="
            + std::to_string(proxyPort) + "\n");
    // 2>&1 puts error messages in the captured output, which the failure checks search.
    return test::runCommand("ZUDEVADUD_CONFIG_DIR=" + test::shellQuote(config.path().string()) + " "
        + test::shellQuote((test::binDir() / "zudevadud-cli").string()) + " cddb-query " + arguments + " 2>&1");
}

TEST(CliCddbQuery, LooksTheDiscUpAndPrintsIdsCommandsAndTitles)
{
    CddbTestServer proxy({ { httpReply("211 close matches\r\nrock 0c025803 First / One\r\nblues 0c025804 Mot\xF6rhead / Two\r\n.\r\n") },
        { httpReply("210 blues 0c025804\r\nDTITLE=Mot\xF6rhead / Two\r\nTTITLE0=Opening\r\nTTITLE2=Closing\r\n.\r\n") } });
    test::TempDir config;
    // Offsets are in frames of 1/75 second: the lead-out at 45150 is 602 seconds, the number that
    // follows the three track offsets in the query line.
    auto result = cddbQuery(config, proxy.port(), "--toc '150 15150 30150 45150' --match 2");
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    // The reply's single high byte in the artist name is expected as a two-byte sequence in the
    // output, so titles are re-encoded before printing; --match 2 makes the read request use the
    // second close match.
    EXPECT_EQ(result.output,
        "Disc ID: 0c025803\n"
        "Cache disc ID: 94200\n"
        "Query: cmd=cddb+query+0c025803+3+150+15150+30150+602&hello=me+example.org+Zudevadud+1.20&proto=3\n"
        "Match 1: rock 0c025803 First / One\n"
        "Match 2: blues 0c025804 Mot\xC3\xB6rhead / Two\n"
        "Read: cmd=cddb+read+blues+0c025804&hello=me+example.org+Zudevadud+1.20&proto=3\n"
        "Import Audio CD Tracks - (Mot\xC3\xB6rhead / Two)\n"
        "Artist: Mot\xC3\xB6rhead\n"
        "Album: Two\n"
        "01 Opening\n"
        "03 Closing\n");
    ASSERT_EQ(proxy.requests().size(), 2u);
    // Through a proxy, the request line carries the full URL of the configured server and script.
    EXPECT_TRUE(proxy.requests()[1].starts_with("POST http://cddb.example.org/~cddb/cddb.cgi HTTP/1.0\r\n"));
}

TEST(CliCddbQuery, NoMatchErrorsAndBadTablesOfContents)
{
    CddbTestServer proxy({ { httpReply("202 No match for disc ID 0c025803.\r\n") } });
    test::TempDir config;
    auto none = cddbQuery(config, proxy.port(), "--toc '150 15150 30150 45150' --json");
    // Exit status 3 is used for a disc that the server does not know.
    EXPECT_EQ(none.exitStatus, 3) << none.output;
    EXPECT_NE(none.output.find("\"code\": 202,\n  \"matches\": []"), std::string::npos) << none.output;

    // A closed port makes the connection fail with ECONNREFUSED, whose system text ends the
    // message.
    auto refused = cddbQuery(config, test::closedPort(), "--toc '150 45150'");
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_TRUE(refused.output.starts_with("zudevadud-cli: Network error with the CDDB server 127.0.0.1, port ")) << refused.output;
    EXPECT_TRUE(refused.output.ends_with(std::string(": ") + std::strerror(ECONNREFUSED) + ".\n")) << refused.output;

    // A single offset, a non-number, a falling order, nothing at all and a negative value are each
    // rejected before any request is sent.
    for (char const* toc : { "'150'", "'150 abc'", "'45150 150'", "''", "'150 -3'" }) {
        auto bad = cddbQuery(config, proxy.port(), std::string("--toc ") + toc);
        EXPECT_NE(bad.exitStatus, 0) << toc;
        EXPECT_NE(bad.output.find("zudevadud-cli"), std::string::npos) << toc << ": " << bad.output;
    }
    // Only the no-match query reached the server.
    EXPECT_EQ(proxy.requests().size(), 1u);
}

}
}
