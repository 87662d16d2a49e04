#include "audio/pcm/PcmQueue.h"

#include <gtest/gtest.h>

#include <future>

using namespace zd;
using namespace std::chrono_literals;

// Neither wait has a period: they end when what they wait for happens or their stop is set. The
// tests hold each wait until the event and give it a bound far above any scheduling delay.

TEST(PcmQueue, PopWaitsForABlockAndEndsOnStop)
{
    audio::PcmQueue queue;
    core::Event stop;
    auto first = std::async(std::launch::async, [&] { return queue.pop(stop); });
    EXPECT_EQ(first.wait_for(50ms), std::future_status::timeout) << "an empty queue holds the consumer";
    queue.push(audio::PcmBlock::make(audio::BlockKind::TrackEnd));
    ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
    ASSERT_TRUE(first.get());

    auto second = std::async(std::launch::async, [&] { return queue.pop(stop); });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    stop.set();
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(second.get(), nullptr);

    // With the stop set, blocks that still wait are handed out first.
    queue.push(audio::PcmBlock::make(audio::BlockKind::JobEnd));
    auto left = queue.pop(stop);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->kind, audio::BlockKind::JobEnd);
    EXPECT_EQ(queue.pop(stop), nullptr);
}

TEST(PcmQueue, RoomWaitEndsWhenABlockIsTakenOrOnStop)
{
    audio::PcmQueue queue;
    core::Event stop;
    for (std::size_t i = 0; i < audio::PcmQueue::kCapacity; ++i)
        queue.push(audio::PcmBlock::make(audio::BlockKind::Audio));

    auto room = std::async(std::launch::async, [&] { return queue.waitForRoom(stop); });
    EXPECT_EQ(room.wait_for(50ms), std::future_status::timeout) << "a full queue holds the producer";
    ASSERT_TRUE(queue.tryPop());
    ASSERT_EQ(room.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(room.get());

    queue.push(audio::PcmBlock::make(audio::BlockKind::Audio));
    auto stopped = std::async(std::launch::async, [&] { return queue.waitForRoom(stop); });
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout);
    stop.set();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(stopped.get());

    // A stop wins over room.
    queue.clear();
    EXPECT_FALSE(queue.waitForRoom(stop));
}
