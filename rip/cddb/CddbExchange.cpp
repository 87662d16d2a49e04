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
    return connection->receiveAll(cancel);
}

CddbWorker::CddbWorker(CddbEvents& events, core::Event const& cancel, core::Event& finished, CddbNetLimits limits)
    : m_events(events)
    , m_cancel(cancel)
    , m_finished(finished)
    , m_limits(limits)
{
}

CddbWorker::~CddbWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CddbWorker::start(CddbExchange exchange)
{
    if (m_thread.joinable())
        m_thread.join();
    m_finished.reset();
    m_thread = std::thread([this, exchange = std::move(exchange)] { run(exchange); });
}

void CddbWorker::run(CddbExchange const& exchange)
{
    auto reply = exchangeWithCddb(exchange, m_cancel, m_events, m_limits);
    if (!reply) {
        if (reply.error().kind == ErrorKind::Cancelled)
            m_events.status(reply.error().text);
        else
            m_events.failed(reply.error().text);
        m_finished.set();
        return;
    }
    m_events.status(core::langString(core::StringId::ProcessingQueryResult));
    if (exchange.mode == CddbMode::Query)
        m_events.queryFinished(parseCddbQueryReply(*reply));
    else
        m_events.readFinished(parseCddbReadReply(*reply));
    m_finished.set();
}

}
