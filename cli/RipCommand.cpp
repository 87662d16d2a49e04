/*
 * Implements the rip command: it opens a disc, picks rows from --tracks or all audio tracks,
 * optionally names them from CDDB, prints the disc listing and extracts the ticked tracks to
 * files. Each extracted file is pushed onto an add queue served by an add worker with a
 * LayoutCollector, so files are probed as they appear, and the command waits for that queue to
 * drain before reporting. Progress goes to standard error and the extracted paths to standard
 * output; Ctrl+C sets a flag that a polling loop turns into a cancel.
 */
#include "audio/probe/AudioProbe.h"
#include "cli/Args.h"
#include "cli/DiscImport.h"
#include "cli/LayoutLoading.h"
#include "core/app/AppPaths.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "rip/cddb/CddbLookup.h"
#include "rip/import/TrackExtraction.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace zd::cli {

namespace {

// Set by the SIGINT handler and read by the polling loop; volatile std::sig_atomic_t is the type a
// signal handler may write.
volatile std::sig_atomic_t interrupted = 0;

// "1,3-5": row numbers as the list shows them (01 is the first row), in any order, each once.
Result<std::set<int>> parseTrackList(std::string const& list, int rowCount)
{
    // A set keeps the rows sorted and unique, so overlapping parts such as "1-3,2" give rows 0, 1
    // and 2 once each.
    std::set<int> rows;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        auto dash = part.find('-');
        // A part without a dash is a range of one: "4" gives first and last both "4".
        std::string first = part.substr(0, dash), last = dash == std::string::npos ? first : part.substr(dash + 1);
        // Only plain digits pass, so signs, spaces and empty sides such as "3-" are refused; "03"
        // is taken as 3.
        bool digits = !first.empty() && !last.empty() && first.find_first_not_of("0123456789") == std::string::npos
            && last.find_first_not_of("0123456789") == std::string::npos;
        auto from = digits ? core::text::parseDecimal(first) : std::nullopt;
        auto to = digits ? core::text::parseDecimal(last) : std::nullopt;
        // Zero is refused, and so is a reversed range such as "5-3".
        if (!from || !to || *from < 1 || *to < *from)
            return Error::invalid("--tracks: \"" + part + "\" is not a track number or range such as 3-5");
        // With 12 tracks on the disc, "10-13" is refused here though 10 to 12 exist.
        if (*to > rowCount)
            return Error::invalid(core::text::format("--tracks: the disc has tracks 1 to %d", rowCount));
        for (int n = *from; n <= *to; ++n)
            rows.insert(n - 1);
    }
    // An empty list yields no parts at all and ends here; a lone "," instead fails above as an
    // empty part.
    if (rows.empty())
        return Error::invalid("--tracks names no track");
    return rows;
}

struct NumberedChoice final : rip::MatchChooser {
    explicit NumberedChoice(int number) : m_number(number) { }
    std::optional<std::size_t> chooseMatch(std::vector<rip::CddbMatch> const& matches) override
    {
        // The number is one-based; one outside 1 to the match count chooses nothing.
        if (m_number < 1 || static_cast<std::size_t>(m_number) > matches.size())
            return std::nullopt;
        return static_cast<std::size_t>(m_number - 1);
    }

private:
    int m_number;
};

struct QuietStatus final : rip::CddbStatusSink {
    // Status messages from the lookup are discarded so they do not mix with the command's output.
    void status(std::string const&) override { }
};

// Names the rows from CDDB: the only match or match N, read and applied (and kept in the cache
// when it is on). No match leaves the names as they are.
Status nameFromCddb(rip::ImportState& state, core::Settings const& settings, int matchNumber)
{
    NumberedChoice chooser(matchNumber);
    QuietStatus quiet;
    // The cancel event is never signalled here, so the lookup runs until it ends on its own.
    core::Event cancel;
    auto lookup = rip::lookUpDisc(state.discToc(), rip::cddbServerFrom(settings), chooser, quiet, cancel);
    if (!lookup)
        return lookup.error();
    // A Cancelled decision is reported as an Invalid error naming the match count, which runRip
    // shows as a usage error.
    if (lookup->decision.next == rip::QueryNext::Cancelled)
        return Error::invalid(core::text::format("--match: the server found %zu matches", lookup->query.matches.size()));
    // Finding nothing is not an error: a note goes to standard error and the rows keep their
    // names.
    if (!lookup->read || !lookup->read->found) {
        std::cerr << core::langString(core::StringId::NoMatchFound) << '\n';
        return {};
    }
    // Several matches: the user should know which disc the names came from.
    if (auto const& matches = lookup->query.matches; matches.size() > 1) {
        // The clamp keeps the index inside the list; with 3 matches and --match 2 the index is 1
        // and "match 2" is printed.
        auto used = static_cast<std::size_t>(std::clamp(matchNumber, 1, static_cast<int>(matches.size())) - 1);
        std::cerr << core::text::format("The CDDB server found %zu matches; match %zu was read: %s\n", matches.size(), used + 1,
            matches[used].line.c_str());
    }
    // A cache that cannot be written only produces a warning; the names are still taken from the
    // read.
    if (auto stored = state.applyCddbRead(*lookup->read); !stored)
        std::cerr << "zudevadud-cli: the disc information cache was not written: " << stored.error().text << '\n';
    return {};
}

void printDisc(rip::ImportState const& state)
{
    std::cout << state.names().windowTitle << '\n';
    for (auto const& track : state.tracks()) {
        // Each title is looked up by the track's row, so rowTitles must have an entry for every
        // row in tracks().
        std::cout << rip::trackNumberText(track.row) << "  " << rip::trackLengthText(track.sectors()) << "  "
                  << state.names().rowTitles[static_cast<std::size_t>(track.row)]
                  << (track.content == disc::TrackContent::Data ? "  (data)" : "") << '\n';
    }
    std::cout << state.selectionTotals() << '\n';
}

// Shows the progress on standard error (one line rewritten in place on a terminal, a line per
// track otherwise) and hands each finished file to the add queue, as the main window does.
class RipProgress final : public rip::ExtractionEvents {
public:
    // isatty on descriptor 2 decides whether standard error is a terminal, which selects between
    // in-place redrawing and one line per track.
    RipProgress(std::vector<rip::ImportJob> const& jobs, core::AddQueue& queue) : m_jobs(jobs), m_queue(queue), m_terminal(::isatty(2) == 1) { }

    void currentTrack(std::string const&) override
    {
        // label() takes the job at m_current - 1, so each call is taken as the start of the next
        // job in plan order.
        ++m_current;
        if (!m_terminal)
            std::cerr << "Extracting " << label() << '\n';
    }
    void progress(rip::ExtractionProgress const& progress) override
    {
        // The line is redrawn only on a terminal and only when the per-mille value changes, which
        // limits writes to standard error.
        if (!m_terminal || progress.permille == m_shown)
            return;
        m_shown = progress.permille;
        auto texts = rip::progressTexts(progress);
        // "\r\033[K" returns to the start of the line and erases it before the new text is
        // written.
        std::cerr << "\r\033[K" << core::text::format("%6s", texts.percent.c_str()) << "  " << texts.elapsed << " / " << texts.estimated
                  << "  " << label() << std::flush;
    }
    // Each finished file goes onto the add queue with the artist and album it was extracted with,
    // so probing overlaps the extraction of the next track.
    void fileExtracted(rip::ExtractedFile const& file) override { m_queue.push({ file.path, file.artist, file.album, true }); }
    void finished(rip::ExtractionResult const&) override { }

    void endLine() const
    {
        // A progress line was drawn only if m_shown left -1, and it has no line feed of its own;
        // this ends it so later output starts on a fresh line.
        if (m_terminal && m_shown >= 0)
            std::cerr << '\n';
    }

private:
    std::string label() const
    {
        auto const& job = m_jobs[static_cast<std::size_t>(m_current - 1)];
        return rip::trackNumberText(job.row) + " " + job.title;
    }

    std::vector<rip::ImportJob> const& m_jobs;
    core::AddQueue& m_queue;
    bool m_terminal;
    int m_current { 0 };
    int m_shown { -1 };
};

// Runs the extraction on its worker; Ctrl+C cancels it before the next read.
rip::ExtractionResult extractWithInterrupt(rip::TrackExtraction& extraction)
{
    // The flag is cleared first so an interrupt from an earlier run does not cancel this one.
    interrupted = 0;
    // A lambda without captures converts to a plain function pointer, as std::signal needs; the
    // previous handler is kept and put back once the extraction ends.
    auto previous = std::signal(SIGINT, [](int) { interrupted = 1; });
    extraction.start();
    // The flag is checked every 100 milliseconds; cancel may be called again on later turns while
    // the flag stays set.
    while (!extraction.waitFinished(std::chrono::milliseconds(100))) {
        if (interrupted)
            extraction.cancel();
    }
    std::signal(SIGINT, previous);
    return extraction.result();
}

}

int runRip(Args& args)
{
    auto device = args.intOption("--device");
    auto trackList = args.option("--tracks");
    bool useCddb = args.flag("--cddb");
    bool cddbOptional = args.flag("--cddb-optional");
    auto matchNumber = args.intOption("--match");
    auto outDir = args.option("--out");
    auto rest = args.positionals();
    if (args.failed())
        return usageError("rip", args.error());
    if (!rest.empty())
        return usageError("rip", "unexpected \"" + rest[0] + "\"");
    // --match and --cddb-optional only have a meaning with --cddb.
    if ((matchNumber || cddbOptional) && !useCddb)
        return usageError("rip", matchNumber ? "--match goes with --cddb" : "--cddb-optional goes with --cddb");
    if (outDir && outDir->empty())
        return usageError("rip", "--out needs a folder");

    auto startup = core::startUp(core::AppPaths::forRunningProgram());
    auto opened = openDiscForImport(startup, device);
    if (!opened)
        return fail(opened.error().text);
    rip::ImportState& state = **opened;

    std::set<int> rows;
    if (trackList) {
        // The track count of the opened disc bounds the numbers --tracks may name.
        auto parsed = parseTrackList(*trackList, static_cast<int>(state.tracks().size()));
        if (!parsed)
            return usageError("rip", parsed.error().text);
        rows = *parsed;
    } else {
        // Without --tracks, every audio track is chosen and data tracks are left out.
        for (auto const& track : state.tracks()) {
            if (track.content == disc::TrackContent::Audio)
                rows.insert(track.row);
        }
    }
    if (useCddb) {
        // Without --match the first match is used.
        if (auto named = nameFromCddb(state, startup.settings, matchNumber.value_or(1)); !named) {
            // Invalid errors such as a bad --match stay usage errors even with --cddb-optional;
            // only other lookup errors can be passed over.
            if (named.error().kind == ErrorKind::Invalid)
                return usageError("rip", named.error().text);
            if (!cddbOptional)
                return fail(named.error().text + " (--cddb-optional rips under the default names instead)");
            std::cerr << "zudevadud-cli: " << named.error().text << " The tracks keep their default names.\n";
        }
    }
    // Rows are ticked after naming, so the printed listing shows the final names and totals.
    for (int row : rows)
        state.setTicked(row, true);
    printDisc(state);

    auto plan = state.prepareExtraction();
    if (!plan)
        return fail(plan.error().text);
    // Ticked data tracks can come only from --tracks, since the default choice holds audio tracks
    // only.
    for (int row : plan->dataRows)
        std::cerr << "zudevadud-cli: track " << rip::trackNumberText(row) << " is a data track and is not extracted\n";

    // Files go to --out when given, otherwise to the settings' temporary folder.
    rip::ExtractionSettings settings { outDir.value_or(startup.settings.tempDir), startup.settings.replaceStr1, state.cacheDiscId() };
    core::AddQueue queue;
    audio::AudioProbe probe(startup.settings.mp3DecoderWatchDog);
    LayoutCollector collector;
    // The collector serves as both the worker's event receiver and its log sink, so entries and
    // failures land in one place.
    core::AddWorker worker(queue, probe, collector, collector);
    worker.start();
    RipProgress progress(plan->jobs, queue);
    rip::StatvfsFreeSpace freeSpace;
    rip::TrackExtraction extraction(plan->jobs, state.transport(), settings, progress, freeSpace);
    auto result = extractWithInterrupt(extraction);
    // The progress line is ended before draining, so anything the worker logs starts on its own
    // line.
    progress.endLine();
    // Draining before stopping the worker lets every extracted file be probed before the failures
    // are counted.
    queue.waitUntilDrained();
    worker.stop();

    // Files finished before a cancel or failure are still listed.
    for (auto const& file : result.files)
        std::cout << file.path.string() << '\n';
    if (result.outcome == rip::ExtractionOutcome::Cancelled)
        return fail(core::langString(core::StringId::UserCanceled));
    if (result.outcome == rip::ExtractionOutcome::Failed)
        return fail(result.detail.empty() ? result.message : result.message + "\n" + result.detail);
    // Extraction succeeded; status 1 means at least one extracted file could not be added.
    return collector.failures() == 0 ? 0 : 1;
}

}
