#include "core/layout/AddWorker.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::core {

TrackKind trackKindOf(std::filesystem::path const& path)
{
    std::string name = path.filename().string();
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return TrackKind::Unsupported;
    std::string extension = text::toLower(name.substr(dot + 1));
    if (extension == "wav")
        return TrackKind::Wav;
    if (extension == "mp3")
        return TrackKind::Mpeg;
    return TrackKind::Unsupported;
}

AddWorker::AddWorker(AddQueue& queue, TrackReaders& readers, AddWorkerEvents& events, LogSink& log)
    : m_queue(queue)
    , m_readers(readers)
    , m_events(events)
    , m_log(log)
{
}

void AddWorker::start()
{
    if (!m_worker.started())
        m_worker.start([this](Event const& stop) { run(stop); });
}

void AddWorker::stop()
{
    m_worker.requestStop();
    m_worker.join();
}

void AddWorker::run(Event const& stop)
{
    while (!stop.isSet()) {
        auto request = m_queue.tryPop();
        if (!request) {
            reportIdle();
            // A closed queue ends the worker as a stop does.
            if (!m_queue.waitForWork(stop))
                return;
            continue;
        }
        if (!m_busy) {
            m_busy = true;
            m_events.busyChanged(true);
        }
        handle(*request);
        // The idle signals go out before the queue reports itself drained, so whoever waits
        // for the queue sees the log shown and the cursor restored.
        if (m_queue.empty())
            reportIdle();
        m_queue.done();
    }
}

void AddWorker::reportIdle()
{
    if (m_busy) {
        m_busy = false;
        m_events.busyChanged(false);
    }
    if (m_failedSinceIdle) {
        m_failedSinceIdle = false;
        m_events.showLog();
    }
}

void AddWorker::handle(AddRequest const& request)
{
    Result<LayoutEntry> entry = Error::unsupported(langFormat(StringId::FileFormatNotSupported, request.path.c_str()));
    switch (trackKindOf(request.path)) {
    case TrackKind::Wav:
        entry = m_readers.readWav(request);
        break;
    case TrackKind::Mpeg:
        entry = m_readers.readMpeg(request);
        break;
    case TrackKind::Unsupported:
        break;
    }
    if (entry.ok()) {
        m_events.entryReady(std::move(entry.value()));
        return;
    }
    // The readers' texts end in a line feed of their own; the log line adds its own.
    std::string text = entry.error().text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    m_log.log(text);
    m_failedSinceIdle = true;
}

}
