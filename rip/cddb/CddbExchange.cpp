/*
 * Runs one CDDB HTTP exchange (connect, send, receive) and reports a status text at each step.
 * CddbWorker runs that exchange on its own thread and hands the parsed outcome or the error to
 * CddbEvents. The import's cancel event is forwarded to the worker's stop event, which every
 * socket wait watches.
 */
#include "rip/cddb/CddbExchange.h"

#include "core/strings/Language.h"
#include "rip/cddb/CddbReply.h"

namespace zd::rip {

Result<std::string> exchangeWithCddb(CddbExchange const& exchange, core::Event const& cancel, CddbStatusSink& sink,
    CddbNetLimits const& limits)
{
    // POSIX sockets need no start-up; the status keeps the steps the user knows.
    sink.status(core::langString(core::StringId::InitializingSockets));
    if (cancel.isSet())
        return cddbCancelled();

    sink.status(core::langString(core::StringId::ConnectingToCddb));
    auto connection = CddbConnection::open(cddbConnectTarget(exchange.server), cancel, limits);
    if (!connection)
        return connection.error();

    sink.status(core::langString(core::StringId::SendingQuery));
    if (auto sent = connection->sendAll(cddbHttpRequest(exchange.server, exchange.command), cancel); !sent)
        return sent.error();

    sink.status(core::langString(core::StringId::ReceivingQueryResult));
    // isCompleteCddbReply ends the receive without waiting for the server to close.
    auto reply = connection->receiveReply(cancel, isCompleteCddbReply);
    if (!reply)
        return reply;
    // A proxy's 407 or a server's 404 is no CDDB reply: say what the server answered.
    if (auto status = failedHttpStatus(*reply)) {
        auto target = cddbConnectTarget(exchange.server);
        return Error { ErrorKind::Network, "The CDDB server " + target.host + ", port " + std::to_string(target.port) + ", answered \""
            + *status + "\".", -1 };
    }
    return reply;
}

CddbWorker::CddbWorker(CddbEvents& events, core::Event const& cancel, core::Event& finished, CddbNetLimits limits)
    : m_events(events)
    , m_cancel(cancel)
    , m_finished(finished)
    , m_limits(limits)
{
}

void CddbWorker::start(CddbExchange exchange)
{
    // Joining first keeps a single thread running and keeps the reset from racing a previous
    // thread's set of m_finished.
    m_worker.join();
    m_finished.reset();
    m_worker.start([this, exchange = std::move(exchange)](core::Event const& stop) {
        // The import's cancel stops the exchange as the worker's own stop (its destruction) does.
        core::Event::Waker forward(m_cancel, [this] { m_worker.requestStop(); });
        // Covers a cancel that was set before the waker was registered.
        if (m_cancel.isSet())
            m_worker.requestStop();
        run(exchange, stop);
        // Reached on every path, failure and cancel included, because run reports each outcome
        // itself and returns.
        m_finished.set();
    });
}

void CddbWorker::run(CddbExchange const& exchange, core::Event const& stop)
{
    auto reply = exchangeWithCddb(exchange, stop, m_events, m_limits);
    if (!reply) {
        // A cancel is shown as a status text; other failures go to failed() for a message box.
        if (reply.error().kind == ErrorKind::Cancelled)
            m_events.status(reply.error().text);
        else
            m_events.failed(reply.error().text);
        return;
    }
    m_events.status(core::langString(core::StringId::ProcessingQueryResult));
    // The exchange's mode picks the parser and the event that receives the result.
    if (exchange.mode == CddbMode::Query)
        m_events.queryFinished(parseCddbQueryReply(*reply));
    else
        m_events.readFinished(parseCddbReadReply(*reply));
}

}
