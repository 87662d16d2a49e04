/*
 * Drives the built zudevadud-cli binary end to end against an emulated drive, checking the printed
 * track list, the extracted WAV bytes, the CDDB exchange and the error exits. Each Cli gets its
 * own settings folder, so every test starts from its own settings and its own CDDB cache. Discs
 * are written as cue images from TrackSpec lists, and the expected audio comes from
 * test::discSectors over the same list, so what is written and what is expected come from one
 * description. CDDB replies come from a CddbTestServer reached as a proxy, which also records the
 * requests the program sent.
 */
#include "rip/import/ImportFixtures.h"

#include "rip/cddb/CddbTestServer.h"
#include "support/Run.h"
#include "support/WavFile.h"

#include <gtest/gtest.h>

#include <regex>

namespace zd {
namespace {

using test::CddbTestServer;
using test::httpReply;
using test::TempDir;
using test::TrackSpec;

// zudevadud-cli with a settings folder of its own: the emulated drive plays `cue`, CDDB requests
// go through a proxy on 127.0.0.1 (the only way to reach a port other than 80).
class Cli {
public:
    explicit Cli(std::filesystem::path const& cue = {}, int proxyPort = 9)
    {
        m_config.write("Zudevadud.ini",
            "[CDDB]\nServer=cddb.example.org\nQueryScript=/~cddb/cddb.cgi\nEmail=me@example.org\nbProxy=1\nProxyServer=127.0.0.1\nProxyPort="
                + std::to_string(proxyPort) + "\n[Misc]\nImageDir=" + (m_config / "images").string() + "\nImageDisc=" + cue.string() + "\n");
        std::smatch match;
        auto listed = run("devices --json");
        if (std::regex_search(listed.output, match, std::regex(R"("index": (\d+), [^\n]*"kind": "emulated")")))
            m_device = match[1];
    }

    // Hidden sends standard error to /dev/null, so tests that compare the whole output see only
    // what the command prints for the user. Tests that look for error text use Shown.
    enum class Errors { Shown, Hidden };
    test::CommandResult run(std::string const& arguments, Errors errors = Errors::Shown) const
    {
        // The config folder travels in ZUDEVADUD_CONFIG_DIR, so the run never reads or writes the
        // user's own settings.
        std::string line = "ZUDEVADUD_CONFIG_DIR=" + test::shellQuote(m_config.path().string()) + " "
            + test::shellQuote((test::binDir() / "zudevadud-cli").string()) + " " + arguments;
        // The braces group the command so the stderr redirection applies to the whole line,
        // including the environment assignment.
        return test::runCommand(errors == Errors::Shown ? line : "{ " + line + " 2>/dev/null; }");
    }
    // A command on the emulated drive.
    test::CommandResult onDrive(std::string const& command, std::string const& arguments, Errors errors = Errors::Shown) const
    {
        return run(command + " --device " + m_device + " " + arguments, errors);
    }
    std::filesystem::path const& config() const { return m_config.path(); }

private:
    TempDir m_config;
    std::string m_device { "-1" };
};

// Skips the first 44 bytes, the size of a canonical WAV header, so only sample data is compared. A
// file shorter than a header yields an empty string instead of failing inside substr.
std::string audioOf(std::filesystem::path const& wav)
{
    auto bytes = test::readFile(wav);
    return bytes.size() < 44 ? std::string() : bytes.substr(44);
}

// "" when equal, else where the bytes first differ, for a short message about large strings.
std::string difference(std::string const& got, std::string const& wanted)
{
    // For "abc" against "abd" the loop stops at 2 and the result is "sizes 3 and 3, first
    // difference at byte 2". For "ab" against "abc" it stops at 2 because got ran out, and the
    // sizes show which string is the prefix.
    std::size_t at = 0;
    while (at < got.size() && at < wanted.size() && got[at] == wanted[at])
        ++at;
    if (at == got.size() && at == wanted.size())
        return {};
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(wanted.size()) + ", first difference at byte " + std::to_string(at);
}

// Turns the disc bytes of count sectors from lba into a string, so they compare directly with
// audioOf.
std::string sectorsOf(std::vector<TrackSpec> const& tracks, std::int32_t lba, std::int32_t count)
{
    auto bytes = test::discSectors(tracks, lba, count);
    return { bytes.begin(), bytes.end() };
}

TEST(CliRip, ListsTheDiscAndExtractsTheChosenTracks)
{
    TempDir dir;
    // At 75 sectors per second these tracks last 1 s, 1.33 s and 0.67 s. The listing truncates
    // them to 00:01, 00:01 and 00:00.
    std::vector<TrackSpec> tracks { { 75 }, { 100 }, { 50 } };
    Cli cli(test::writeDisc(dir, "disc", tracks));
    auto out = dir / "out";
    auto rip = cli.onDrive("rip", "--tracks 1,3 --out " + test::shellQuote(out.string()), Cli::Errors::Hidden);
    ASSERT_EQ(rip.exitStatus, 0) << rip.output;
    // 919 is the cache disc ID that the cddb command also prints for this layout, and it names the
    // output folder.
    auto folder = out / "DISC#919";
    // The total is minutes:seconds:sectors. Tracks 1 and 3 give 75 + 50 = 125 sectors, that is 1
    // second and 50 sectors, hence 00:01:50.
    EXPECT_EQ(rip.output, "Import Audio CD Tracks\n"
                          "01  00:01  Track 01\n"
                          "02  00:01  Track 02\n"
                          "03  00:00  Track 03\n"
                          "Total 2 tracks selected, Length : 00:01:50\n"
            + (folder / "Track 01.wav").string() + "\n" + (folder / "Track 03.wav").string() + "\n");
    EXPECT_EQ(difference(audioOf(folder / "Track 01.wav"), sectorsOf(tracks, 0, 75)), "");
    // Track 3 starts after the first two tracks, at sector 75 + 100 = 175.
    EXPECT_EQ(difference(audioOf(folder / "Track 03.wav"), sectorsOf(tracks, 175, 50)), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "Track 02.wav"));
}

TEST(CliRip, NamesComeFromCddbAndThenFromTheCache)
{
    // The first reply answers the query with one exact match, and the second answers the read. The
    // second title carries a single non-ASCII byte.
    CddbTestServer proxy({ { httpReply("200 rock 09000303 Band / Record\r\n") },
        { httpReply("210 rock 09000303\r\nDTITLE=Band / Record\r\nTTITLE0=AC/DC: Live?\r\nTTITLE1=Se\xE7ond\r\n.\r\n") } });
    TempDir dir;
    std::vector<TrackSpec> tracks { { 75 }, { 100 }, { 50 } };
    Cli cli(test::writeDisc(dir, "disc", tracks), proxy.port());
    auto rip = cli.onDrive("rip", "--cddb --tracks 1 --out " + test::shellQuote((dir / "out").string()), Cli::Errors::Hidden);
    ASSERT_EQ(rip.exitStatus, 0) << rip.output;
    // Characters the file system path can't take, '/' and ':' and '?', become '_' in the file
    // name, while the listing keeps the title as sent.
    auto file = dir / "out" / "DISC#919" / "AC_DC_ Live_.wav";
    // The one-byte character in TTITLE1 is printed re-encoded as two bytes. Track 3 has no title
    // in the reply and keeps its default name. One 75-sector track prints as "00:01: 0", with the
    // sector field padded by a space.
    EXPECT_EQ(rip.output, "Import Audio CD Tracks - (Band / Record)\n"
                          "01  00:01  AC/DC: Live?\n"
                          "02  00:01  Se\xC3\xA7ond\n"
                          "03  00:00  Track 03\n"
                          "Total 1 tracks selected, Length : 00:01: 0\n"
            + file.string() + "\n");
    EXPECT_EQ(difference(audioOf(file), sectorsOf(tracks, 0, 75)), "");
    ASSERT_EQ(proxy.requests().size(), 2u);
    // The query lists 3 tracks with start frames offset by the 150-frame lead-in: 150, 150 + 75 =
    // 225 and 225 + 100 = 325. The disc length is (225 + 150) / 75 = 5 seconds.
    EXPECT_NE(proxy.requests()[0].find("\r\n\r\ncmd=cddb+query+09000303+3+150+225+325+5&hello=me+example.org+Zudevadud+1.20&proto=3"), std::string::npos)
        << proxy.requests()[0];
    // The looked-up names are cached under the cache disc ID in Cdplayer.ini, in the settings
    // folder. That cache is what lets the second rip skip the server.
    EXPECT_NE(test::readFile(cli.config() / "Cdplayer.ini").find("[919]\nArtist=Band\nTitle=Record\n0=AC/DC: Live?\n"), std::string::npos);

    // The names are kept: the next rip shows them without asking the server.
    auto again = cli.onDrive("rip", "--tracks 2 --out " + test::shellQuote((dir / "out").string()), Cli::Errors::Hidden);
    ASSERT_EQ(again.exitStatus, 0) << again.output;
    EXPECT_NE(again.output.find("DISC#919/Se\xC3\xA7ond.wav\n"), std::string::npos) << again.output;
    // The count is unchanged, so the second rip, run without --cddb, took its names from the
    // cache.
    EXPECT_EQ(proxy.requests().size(), 2u);
}

// Several matches: the rip says how many and which one it read. A failed lookup stops the rip
// unless the user said the names are optional; then the rip goes on under the default names.
TEST(CliRip, SeveralMatchesAreReportedAndAFailedLookupStopsUnlessOptional)
{
    // A 211 reply lists two close matches, and the second reply is the read of the chosen one.
    CddbTestServer proxy({ { httpReply("211 close matches\r\nrock 09000303 First / One\r\nblues 09000304 Second / Two\r\n.\r\n") },
        { httpReply("210 blues 09000304\r\nDTITLE=Second / Two\r\nTTITLE0=Opening\r\n.\r\n") } });
    TempDir dir;
    std::vector<TrackSpec> tracks { { 75 }, { 100 }, { 50 } };
    Cli cli(test::writeDisc(dir, "disc", tracks), proxy.port());
    // --match 2 picks the second listed match. This run keeps standard error, where the match
    // report can appear.
    auto two = cli.onDrive("rip", "--cddb --match 2 --tracks 1 --out " + test::shellQuote((dir / "out").string()));
    ASSERT_EQ(two.exitStatus, 0) << two.output;
    EXPECT_NE(two.output.find("The CDDB server found 2 matches; match 2 was read: blues 09000304 Second / Two\n"), std::string::npos) << two.output;
    EXPECT_NE(two.output.find("DISC#919/Opening.wav"), std::string::npos) << two.output;

    TempDir other;
    // The proxy port is closed, so every lookup fails with a network error.
    Cli offline(test::writeDisc(other, "disc", tracks), test::closedPort());
    auto stopped = offline.onDrive("rip", "--cddb --tracks 1 --out " + test::shellQuote((other / "out").string()));
    EXPECT_EQ(stopped.exitStatus, 1) << stopped.output;
    EXPECT_NE(stopped.output.find("Network error with the CDDB server"), std::string::npos) << stopped.output;
    // The failed lookup stops the rip before anything is written, not even the output folder.
    EXPECT_FALSE(std::filesystem::exists(other / "out"));
    auto optional = offline.onDrive("rip", "--cddb --cddb-optional --tracks 1 --out " + test::shellQuote((other / "out").string()));
    ASSERT_EQ(optional.exitStatus, 0) << optional.output;
    EXPECT_NE(optional.output.find("The tracks keep their default names."), std::string::npos) << optional.output;
    EXPECT_NE(optional.output.find("Track 01.wav"), std::string::npos) << optional.output;
}

TEST(CliCddb, PrintsTheIdsTheQueryAndTheMatches)
{
    CddbTestServer proxy({ { httpReply("211 close matches\r\nrock 09000303 First / One\r\nblues 09000304 Second / Two\r\n.\r\n") },
        { httpReply("202 No match for disc ID 09000303.\r\n") } });
    TempDir dir;
    Cli cli(test::writeDisc(dir, "disc", { { 75 }, { 100 }, { 50 } }), proxy.port());
    auto found = cli.onDrive("cddb", "", Cli::Errors::Hidden);
    ASSERT_EQ(found.exitStatus, 0) << found.output;
    // The device line is compared byte for byte, including its double space. The Query line is
    // exactly the body that the rip test found in the proxy request.
    EXPECT_EQ(found.output, "Device: ZUDEVADUImage Recorder  (0:0:0)\n"
                            "Disc ID: 09000303\n"
                            "Cache disc ID: 919\n"
                            "Query: cmd=cddb+query+09000303+3+150+225+325+5&hello=me+example.org+Zudevadud+1.20&proto=3\n"
                            "Match 1: rock 09000303 First / One\n"
                            "Match 2: blues 09000304 Second / Two\n");
    // The second reply, 202, means no match. The command then exits with 3, yet still prints the
    // IDs and an empty match list.
    auto none = cli.onDrive("cddb", "--json", Cli::Errors::Hidden);
    EXPECT_EQ(none.exitStatus, 3) << none.output;
    EXPECT_NE(none.output.find("\"discId\": \"09000303\",\n  \"cacheDiscId\": \"919\",\n"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("\"code\": 202,\n  \"matches\": []\n}\n"), std::string::npos) << none.output;
}

TEST(CliRip, BadRequestsAndDrivesWithoutADiscAreClearErrors)
{
    TempDir dir;
    // The third track is marked as data, which the later rip of track 3 depends on.
    Cli cli(test::writeDisc(dir, "disc", { { 75 }, { 100 }, { 50, true } }));
    // Each list is rejected as a usage error, exit 2, naming --tracks: 0 and 4 are out of range
    // for three tracks, and the others are not a well-formed list or range.
    for (char const* tracks : { "0", "4", "x", "2-1", "1,,2", "3-" }) {
        auto bad = cli.onDrive("rip", std::string("--tracks ") + tracks);
        EXPECT_EQ(bad.exitStatus, 2) << tracks << ": " << bad.output;
        EXPECT_NE(bad.output.find("--tracks"), std::string::npos) << bad.output;
    }
    // --match without --cddb is also a usage error.
    EXPECT_EQ(cli.onDrive("rip", "--match 2").exitStatus, 2);

    auto dataOnly = cli.onDrive("rip", "--tracks 3 --out " + test::shellQuote((dir / "out").string()));
    EXPECT_EQ(dataOnly.exitStatus, 1);
    EXPECT_NE(dataOnly.output.find("zudevadud-cli: Track 03 is a data track: only audio tracks can be extracted.\n"), std::string::npos)
        << dataOnly.output;

    // A plain file stands where the output folder should be, so creating the DISC# subfolder fails
    // with exit 1.
    dir.write("plain-file", "x");
    auto blocked = cli.onDrive("rip", "--tracks 1 --out " + test::shellQuote((dir / "plain-file").string()));
    EXPECT_EQ(blocked.exitStatus, 1);
    EXPECT_NE(blocked.output.find("zudevadud-cli: Can't create file.\nCan't create the folder " + (dir / "plain-file").string() + "/DISC#"), std::string::npos)
        << blocked.output;

    // Built without a cue, the emulated drive is empty, so any rip fails with exit 1.
    Cli empty;
    auto none = empty.onDrive("rip", "");
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_NE(none.output.find(": No Audio CD Found.\n"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("the emulated drive holds no disc"), std::string::npos) << none.output;
}

TEST(CliRip, ABurnedLayoutRipsBackByteForByte)
{
    TempDir dir;
    // 2.004 seconds and exactly 1 second of distinct ramps.
    auto first = test::rampSamples(44100 * 2 + 176, 2, 3, 11);
    auto second = test::rampSamples(44100, 2, -5000, 29);
    auto a = dir.write("a.wav", test::wavBytes(44100, 2, first));
    auto b = dir.write("b.wav", test::wavBytes(44100, 2, second));
    Cli cli;
    // The burn writes a cue image into the ImageDir set by Cli. The setting change below then
    // loads that image into the emulated drive.
    auto burn = cli.onDrive("burn", "--yes " + test::shellQuote(a.string()) + " " + test::shellQuote(b.string()));
    ASSERT_EQ(burn.exitStatus, 0) << burn.output;
    std::filesystem::path cue;
    for (auto const& entry : std::filesystem::directory_iterator(cli.config() / "images")) {
        if (entry.path().extension() == ".cue")
            cue = entry.path();
    }
    ASSERT_FALSE(cue.empty()) << "the burn left no image";
    ASSERT_EQ(cli.run("settings set Misc/ImageDisc " + test::shellQuote(cue.string())).exitStatus, 0);

    auto rip = cli.onDrive("rip", "--out " + test::shellQuote((dir / "out").string()), Cli::Errors::Hidden);
    ASSERT_EQ(rip.exitStatus, 0) << rip.output;
    std::vector<std::string> paths;
    std::istringstream lines(rip.output);
    // Only lines ending in .wav are taken, and they come in track order. That order is what pairs
    // paths[0] with first.
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with(".wav"))
            paths.push_back(line);
    }
    ASSERT_EQ(paths.size(), 2u) << rip.output;
    // A layout track lasts its whole seconds plus one, filled up with silence.
    auto burned = [](std::vector<std::int16_t> const& samples) {
        std::string bytes(reinterpret_cast<char const*>(samples.data()), samples.size() * 2);
        // One second of 16-bit stereo at 44100 Hz is 176400 bytes. The second ramp is exactly
        // 176400 bytes and still pads to 352800, a whole second of silence, while the first pads
        // to 3 * 176400.
        bytes.resize((bytes.size() / 176400 + 1) * 176400, '\0');
        return bytes;
    };
    EXPECT_EQ(difference(audioOf(paths[0]), burned(first)), "");
    EXPECT_EQ(difference(audioOf(paths[1]), burned(second)), "");
}

}
}
