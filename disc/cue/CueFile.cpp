/*
 * Parses CUE sheet text line by line into a CueFile, keeping only what an image of 2352-byte
 * BINARY sectors needs. words splits each line, and parseNumber and parseTime check its fields.
 * parseCueFile keeps the latest FILE and TRACK as context: INDEX, FLAGS, TITLE and PERFORMER lines
 * apply to the last track, and TITLE and PERFORMER apply to the disc before any TRACK. Each TRACK
 * line checks that the track before it got INDEX 01; after the loop the last track and the order
 * of track starts are checked.
 */
#include "disc/cue/CueFile.h"

#include "core/text/Text.h"
#include "disc/CdLimits.h"
#include "disc/Msf.h"

#include <algorithm>

namespace zd::disc {

namespace {

// Splits a CUE line into words; a double-quoted word may hold blanks.
std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            // An unclosed quote takes the rest of the line as the word; i then passes line.size(),
            // which ends the loop. A pair of quotes with nothing between them gives an empty word.
            std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos)
                end = line.size();
            word = line.substr(i + 1, end - i - 1);
            // No blank is needed after the closing quote: the text "a"b yields the two words a and
            // b.
            i = end + 1;
        } else {
            std::size_t end = line.find_first_of(" \t", i);
            if (end == std::string_view::npos)
                end = line.size();
            word = line.substr(i, end - i);
            i = end;
        }
        result.push_back(std::move(word));
    }
    return result;
}

// "mm:ss:ff" as a count of sectors.
std::optional<std::int32_t> parseTime(std::string_view text)
{
    int parts[3] = {};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        std::size_t end = i < 2 ? text.find(':', start) : text.size();
        // end == start refuses empty fields such as "1::2", and a missing colon refuses texts with
        // fewer than three fields.
        if (end == std::string_view::npos || end == start || end - start > 3)
            return std::nullopt;
        // The last field runs to the end of the text, so trailing characters fail this digit
        // check.
        for (std::size_t k = start; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (text[k] - '0');
        }
        start = end + 1;
    }
    Msf time { parts[0], parts[1], parts[2] };
    // Minutes are bounded only by their three digits: "120:00:00" passes, while "00:60:00" fails.
    if (time.second >= 60 || time.frame >= Msf::kFramesPerSecond)
        return std::nullopt;
    return time.frames();
}

std::optional<int> parseNumber(std::string_view text, int low, int high)
{
    // At most three digits and no sign or blank, so values up to 999 reach the range check.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

}

Result<CueFile> parseCueFile(std::string_view text)
{
    text = core::text::skipByteOrderMark(text);
    CueFile cue;
    int lineNumber = 0;
    // lineNumber is captured by reference, so each error names the line being parsed when fail is
    // called.
    auto fail = [&](std::string what) {
        return Error::format(core::text::format("CUE sheet line %d: ", lineNumber) + what, lineNumber);
    };

    std::size_t start = 0;
    // The <= lets a text without a final newline still give its last line; a text that ends in a
    // newline yields one more empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = end + 1;
        ++lineNumber;

        auto w = words(line);
        if (w.empty())
            continue;
        std::string keyword = core::text::toLower(w[0]);
        // Taken before this line's push_back, so on a TRACK line this is the previous track and on
        // any other line the current one.
        CueTrack* track = cue.tracks.empty() ? nullptr : &cue.tracks.back();

        if (keyword == "file") {
            if (w.size() < 3 || w[1].empty())
                return fail("FILE needs a name and a type");
            if (!core::text::equalsIgnoringCase(w[2], "BINARY"))
                return fail("file type " + w[2] + " is not supported; images hold raw BINARY sectors");
            cue.files.push_back(w[1]);
        } else if (keyword == "track") {
            if (cue.files.empty())
                return fail("TRACK before any FILE");
            if (w.size() < 3)
                return fail("TRACK needs a number and a mode");
            auto number = parseNumber(w[1], 1, kMaxTracks);
            if (!number)
                return fail("track number " + w[1] + " is not 1 to 99");
            // Only the first track may have any number from 1 to kMaxTracks; each later one must
            // be exactly one more than the last.
            if (track && *number != track->number + 1)
                return fail(core::text::format("track %d follows track %d", *number, track->number));
            CueTrack next;
            next.number = *number;
            // This is the latest FILE until INDEX 01 sets the file it lies in.
            next.file = cue.files.size() - 1;
            // Audio tracks start with control 0, data tracks with kControlDataTrack; a FLAGS line
            // may add bits to either.
            if (core::text::equalsIgnoringCase(w[2], "AUDIO")) {
                next.audio = true;
            } else if (core::text::equalsIgnoringCase(w[2], "MODE1/2352") || core::text::equalsIgnoringCase(w[2], "MODE2/2352")) {
                next.audio = false;
                next.control = kControlDataTrack;
            } else {
                return fail("track mode " + w[2] + " is not supported; images hold 2352-byte sectors");
            }
            // The check is made when the next track opens, because INDEX 01 may appear anywhere
            // before that.
            if (track && track->index1 < 0)
                return fail(core::text::format("track %d has no INDEX 01", track->number));
            cue.tracks.push_back(std::move(next));
        } else if (keyword == "index") {
            if (!track)
                return fail("INDEX outside a track");
            if (w.size() < 3)
                return fail("INDEX needs a number and a time");
            auto number = parseNumber(w[1], 0, kMaxIndex);
            auto time = parseTime(w[2]);
            if (!number)
                return fail("index number " + w[1] + " is not 0 to 99");
            if (!time)
                return fail("time " + w[2] + " is not mm:ss:ff");
            // Index times count from the current FILE, so the file is stored with the time.
            std::size_t file = cue.files.size() - 1;
            if (*number == 0) {
                track->index0 = *time;
                track->index0File = file;
            } else if (*number == 1) {
                // INDEX 01 is compared with INDEX 00 only when both lie in the same file; an INDEX
                // 00 in an earlier file may have any time.
                if (track->index0 && track->index0File == file && *time < *track->index0)
                    return fail("INDEX 01 lies before INDEX 00");
                track->index1 = *time;
                track->file = file;
            } else if (track->index1 < 0 || *time < track->index1) {
                return fail(core::text::format("INDEX %02d before INDEX 01", *number));
            }
        } else if (keyword == "flags") {
            if (!track)
                return fail("FLAGS outside a track");
            // Unknown flags are ignored, and bits only accumulate, so a repeated FLAGS line cannot
            // clear one.
            for (std::size_t i = 1; i < w.size(); ++i) {
                std::string flag = core::text::toLower(w[i]);
                if (flag == "pre")
                    track->control |= 0x01;
                else if (flag == "dcp")
                    track->control |= 0x02;
                else if (flag == "4ch")
                    track->control |= 0x08;
            }
        } else if (keyword == "pregap" || keyword == "postgap") {
            return fail(w[0] + " (silence that is not in the file) is not supported");
        } else if (keyword == "title" || keyword == "performer") {
            std::string value = w.size() > 1 ? w[1] : std::string();
            // A missing value clears the field, and a repeated line replaces the earlier value.
            auto& field = keyword == "title" ? (track ? track->title : cue.title) : (track ? track->performer : cue.performer);
            field = value;
        } else if (keyword == "cdtextfile") {
            // A CDTEXTFILE line without a name leaves the field as it was.
            if (w.size() > 1)
                cue.cdTextFile = w[1];
        } else if (keyword == "catalog") {
            // The media catalog number is 13 decimal digits (EAN/UPC); anything else is a damaged
            // sheet, refused like any other bad line.
            std::string value = w.size() > 1 ? w[1] : std::string();
            if (value.size() != 13 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return fail("CATALOG must be 13 digits, not \"" + value + "\"");
            cue.catalog = value;
        }
        // REM, ISRC, SONGWRITER and the like describe nothing the drive plays.
    }

    if (cue.tracks.empty())
        return Error::format("The CUE sheet lists no track");
    // No TRACK line follows the last track, so its INDEX 01 is checked here.
    if (cue.tracks.back().index1 < 0)
        return Error::format(core::text::format("The CUE sheet's track %d has no INDEX 01", cue.tracks.back().number));
    for (std::size_t i = 1; i < cue.tracks.size(); ++i) {
        auto const& previous = cue.tracks[i - 1];
        auto const& track = cue.tracks[i];
        // A track starts at INDEX 00 when that lies in the previous track's file, otherwise at
        // INDEX 01; overlap is only checked when both times count from the same file. For example,
        // with the previous INDEX 01 at 1000, an INDEX 00 at 1000 in that file fails and 1001
        // passes.
        bool pauseInPreviousFile = track.index0 && track.index0File == previous.file;
        std::int32_t trackStart = pauseInPreviousFile ? *track.index0 : track.index1;
        if ((pauseInPreviousFile || track.file == previous.file) && trackStart <= previous.index1)
            return Error::format(core::text::format("The CUE sheet's track %d starts before the end of track %d", track.number, previous.number));
    }
    return cue;
}

}
