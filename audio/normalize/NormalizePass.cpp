/*
 * Runs the peak scan that normalization needs before a burn and turns each track's peak into the
 * gain its feed applies. normalizePass walks the tracks in order and skips those that needsScan
 * rejects. It picks the WAV or MP3 scanner by the path's track kind, then writes the peak and the
 * skip decision back into the track, where trackGain later reads them.
 */
#include "audio/normalize/NormalizePass.h"

#include "audio/feed/Mp3Feeds.h"
#include "audio/feed/WavFeeds.h"
#include "core/layout/AddWorker.h"

namespace zd::audio {

bool needsScan(NormalizeTrack const& track)
{
    if (track.skipGain)
        return false;
    // A recorded peak of 0 came from a burn without a pass: there is nothing to divide by.
    return !track.peakKnown || track.peak <= 0;
}

FeedResult normalizePass(std::vector<NormalizeTrack>& tracks, NormalizeOptions const& options, std::uint64_t& bytesDone,
    core::Event& stop, FeedEvents& events, int resyncLimit)
{
    for (auto& track : tracks) {
        // Stop is checked between tracks; a stop during a scan comes back through the scanner's
        // result instead.
        if (stop.isSet())
            return FeedResult::Stopped;
        if (!needsScan(track))
            continue;
        PeakSearch peak;
        FeedResult result = FeedResult::Done;
        switch (core::trackKindOf(track.path)) {
        case core::TrackKind::Wav:
            result = scanWav(track.path, peak, bytesDone, stop, events);
            break;
        case core::TrackKind::Mpeg:
            result = scanMp3(track.path, peak, bytesDone, stop, events, resyncLimit);
            break;
        case core::TrackKind::Unsupported:
            // An unsupported track keeps its peak and flags unchanged, so trackGain later gives it
            // no gain unless its recorded peak allows one.
            continue;
        }
        if (result != FeedResult::Done)
            return result;
        track.peak = peak.peak();
        track.skipGain = skipGainFor(track.peak, options);
    }
    return FeedResult::Done;
}

TrackGain trackGain(NormalizeTrack const& track, bool normalize, NormalizeOptions const& options)
{
    if (!normalize || track.skipGain || track.peak <= 0)
        return {};
    return { true, gainFor(track.peak, options) };
}

}
