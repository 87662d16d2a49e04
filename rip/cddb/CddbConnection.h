#pragma once

#include "core/base/Error.h"
#include "core/sync/Event.h"
#include "rip/cddb/CddbServer.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <functional>
#include <string_view>

namespace zd::rip {

// How long the network steps may take and how large a reply may grow.
struct CddbNetLimits {
    // A reply grows its buffer up to this size; a larger one is refused whole rather than parsed
    // without its end.
    std::size_t maxReplyBytes { 1024 * 1024 };
    // A connect, send or receive that makes no progress for this long fails with ETIMEDOUT.
    std::chrono::milliseconds idleTimeout { 30000 };
};

// One TCP connection to a CDDB server or proxy. Every step that waits for the socket also waits
// for the cancel event, so a cancel ends it at once. Failures carry SocketError with the server,
// the port and the system's text for the cause (errno, or the resolver's); a cancel gives a
// Cancelled error with UserCanceled.
class CddbConnection {
public:
    CddbConnection(CddbConnection&& other) noexcept;
    CddbConnection& operator=(CddbConnection&& other) noexcept;
    CddbConnection(CddbConnection const&) = delete;
    CddbConnection& operator=(CddbConnection const&) = delete;
    ~CddbConnection();

    // Resolves the host and connects to the first of its addresses that answers.
    static Result<CddbConnection> open(ConnectTarget const& target, core::Event const& cancel, CddbNetLimits const& limits = {});

    Status sendAll(std::string_view bytes, core::Event const& cancel);

    // What the server sends until the reply is complete (`isComplete` says so of the bytes so
    // far) or the server closes the connection, cut at the first NUL byte. A server that keeps
    // the connection open after a complete reply is not waited for.
    Result<std::string> receiveReply(core::Event const& cancel, std::function<bool(std::string_view)> const& isComplete);

private:
    CddbConnection(int fd, CddbNetLimits const& limits, ConnectTarget target)
        : m_fd(fd)
        , m_limits(limits)
        , m_target(std::move(target))
    {
    }
    Error waitError(int wait) const;

    int m_fd { -1 };
    CddbNetLimits m_limits;
    ConnectTarget m_target;
};

// SocketError with the server, the port and the cause in the system's words.
Error cddbSocketError(ConnectTarget const& target, std::string const& cause);
Error cddbCancelled();

}
