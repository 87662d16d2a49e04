#pragma once

#include "core/base/Error.h"
#include "core/sync/Worker.h"
#include "rip/cddb/CddbConnection.h"
#include "rip/cddb/CddbRecords.h"
#include "rip/cddb/CddbServer.h"

#include <string>

namespace zd::rip {

enum class CddbMode { Query, Read };

// One HTTP exchange with a CDDB server: where it goes, the form data it posts and how the reply
// is read.
struct CddbExchange {
    CddbServer server;
    std::string command;
    CddbMode mode { CddbMode::Query };
};

// Receives the status texts of an exchange (InitializingSockets to ProcessingQueryResult), on the exchange's thread.
class CddbStatusSink {
public:
    virtual ~CddbStatusSink() = default;
    virtual void status(std::string const& text) = 0;
};

// Connects, sends the request and receives the whole reply, reporting each step: 237
// "Initializing WinSock...", 239 "Connect to CDDB server...", 241 "Sending query command...",
// 242 "Receiving query result...". Each step first looks at the cancel event. Fails with string
// 236 and the error code, or with a Cancelled error whose text is 238 "User Canceled.".
Result<std::string> exchangeWithCddb(CddbExchange const& exchange, core::Event const& cancel, CddbStatusSink& sink,
    CddbNetLimits const& limits = {});

// What the CDDB worker reports, on the worker's thread. The GUI posts each call to its own thread;
// an implementation must not start the next exchange from inside a call.
class CddbEvents : public CddbStatusSink {
public:
    // A socket failure (SocketError) or a refused reply: shown in a message box.
    virtual void failed(std::string const& text) = 0;
    virtual void queryFinished(CddbQueryResult result) = 0;
    virtual void readFinished(CddbReadResult result) = 0;
};

// Runs one exchange at a time on a thread of its own. The cancel and finished events belong to
// the import: the worker clears `finished` when it starts and sets it when it has ended, however
// it ended. A cancel reports status 238 and nothing else; it ends a wait for the server at once,
// and so does destroying the worker.
class CddbWorker {
public:
    CddbWorker(CddbEvents& events, core::Event const& cancel, core::Event& finished, CddbNetLimits limits = {});
    CddbWorker(CddbWorker const&) = delete;
    CddbWorker& operator=(CddbWorker const&) = delete;

    // Starts an exchange; waits first for the thread of the previous one to end.
    void start(CddbExchange exchange);

private:
    void run(CddbExchange const& exchange, core::Event const& stop);

    CddbEvents& m_events;
    core::Event const& m_cancel;
    core::Event& m_finished;
    CddbNetLimits m_limits;
    // Last: its thread ends before the members it uses go.
    core::Worker m_worker;
};

}
