#include "core/layout/AddWorker.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace zd;

namespace {

struct Recorder : core::TrackReaders, core::AddWorkerEvents, core::LogSink {
    std::mutex mutex;
    std::vector<std::string> calls;

    void note(std::string call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    Result<core::LayoutEntry> readWav(core::AddRequest const& request) override
    {
        note("wav " + request.path.string());
        core::LayoutEntry entry;
        entry.path = request.path.string();
        entry.artist = request.artist;
        entry.checked = request.checked;
        return entry;
    }
    Result<core::LayoutEntry> readMpeg(core::AddRequest const& request) override
    {
        note("mp3 " + request.path.string());
        return Error::io("Can't open file " + request.path.string() + ".\n");
    }
    void entryReady(core::LayoutEntry entry) override { note("entry " + entry.path + " " + entry.artist); }
    void busyChanged(bool busy) override { note(busy ? "busy" : "idle"); }
    void showLog() override { note("show log"); }
    void log(std::string_view text) override { note("log " + std::string(text)); }
};

}

TEST(AddWorker, SendsEachFileToItsReaderInOrderAndShowsTheLogOnceIdle)
{
    Recorder recorder;
    core::AddQueue queue;
    core::AddWorker worker(queue, recorder, recorder, recorder);
    queue.push({ { "/a/One.WAV", "Artist", "Album", true }, { "/a/two.mp3", {}, {}, true },
        { "/a/notes.ogg", {}, {}, true }, { "/a/noextension", {}, {}, true } });
    worker.start();
    queue.waitUntilDrained();
    worker.stop();

    EXPECT_EQ(recorder.calls, (std::vector<std::string> {
        "busy",
        "wav /a/One.WAV",
        "entry /a/One.WAV Artist",
        "mp3 /a/two.mp3",
        "log Can't open file /a/two.mp3.",
        "log File format of file /a/notes.ogg is not supported.",
        "log File format of file /a/noextension is not supported.",
        "idle",
        "show log",
    }));
}

TEST(AddWorker, ClearingTheQueueDropsWhatWaits)
{
    Recorder recorder;
    core::AddQueue queue;
    queue.push({ { "/a/1.wav", {}, {}, true }, { "/a/2.wav", {}, {}, true } });
    queue.clear();
    core::AddWorker worker(queue, recorder, recorder, recorder);
    worker.start();
    queue.waitUntilDrained();
    worker.stop();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(AddWorker, ExtensionRule)
{
    EXPECT_EQ(core::trackKindOf("/x/a.wav"), core::TrackKind::Wav);
    EXPECT_EQ(core::trackKindOf("/x/a.Mp3"), core::TrackKind::Mpeg);
    EXPECT_EQ(core::trackKindOf("/x.mp3/a"), core::TrackKind::Unsupported);
    EXPECT_EQ(core::trackKindOf("/x/a.mp3.txt"), core::TrackKind::Unsupported);
    EXPECT_EQ(core::trackKindOf("/x/.wav"), core::TrackKind::Wav);
}
