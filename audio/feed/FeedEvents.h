#pragma once

#include "audio/pcm/PcmQueue.h"
#include "core/sync/Event.h"

#include <cstdint>
#include <string>

namespace zd::audio {

// What the feeds and scans report: the progress of a scan (bytes of source audio done in the
// whole job) and failures with their message text. The burn job, the player and the command
// line each implement it; calls come from the feed's thread.
class FeedEvents {
public:
    virtual ~FeedEvents() = default;
    virtual void progress(std::uint64_t bytesDone) { (void)bytesDone; }
    // A track failed; the feed has set the job's stop event as well.
    virtual void failed(std::string const& text) = 0;
};

enum class FeedResult {
    Done,    // every block of the track is queued (or, for a scan, the peak is known)
    Stopped, // the stop event was set: nothing reported
    Failed,  // reported through FeedEvents::failed, and the stop event set
};

// Reports a failure and stops the whole job.
inline FeedResult reportFailure(FeedEvents& events, core::Event& stop, std::string const& text)
{
    events.failed(text);
    stop.set();
    return FeedResult::Failed;
}

// The gain of a normalized track, applied to every sample of its blocks.
struct TrackGain {
    bool apply { false };
    double gain { 1.0 };
};

// What the feeds of one job share: the queue they fill, the job's stop event and the receiver
// of their reports.
struct FeedTarget {
    PcmQueue& queue;
    core::Event& stop;
    FeedEvents& events;

    FeedResult fail(std::string const& text) const { return reportFailure(events, stop, text); }
};

}
