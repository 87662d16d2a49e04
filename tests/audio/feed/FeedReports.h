#pragma once

#include "audio/feed/FeedEvents.h"

#include <memory>
#include <string>
#include <vector>

namespace zd::test {

// Keeps what a feed reports.
struct FeedReports : audio::FeedEvents {
    std::vector<std::string> failures;
    std::vector<std::uint64_t> progressed;
    void failed(std::string const& text) override { failures.push_back(text); }
    void progress(std::uint64_t bytes) override { progressed.push_back(bytes); }
};

// Every block waiting in a queue, oldest first.
inline std::vector<std::unique_ptr<audio::PcmBlock>> drainQueue(audio::PcmQueue& queue)
{
    std::vector<std::unique_ptr<audio::PcmBlock>> blocks;
    while (auto block = queue.tryPop())
        blocks.push_back(std::move(block));
    return blocks;
}

}
