#pragma once

#include "core/base/Error.h"
#include "core/sync/Event.h"
#include "rip/cddb/CddbServer.h"

#include <chrono>
#include <cstddef>
#include <string>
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
// for the cancel event, so a cancel ends it at once. Failures carry SocketError with the system's
// error code (errno, or the resolver's EAI_ code); a cancel gives a Cancelled error with
// UserCanceled.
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

    // Everything the server sends until it closes the connection, cut at the first NUL byte.
    Result<std::string> receiveAll(core::Event const& cancel);

private:
    CddbConnection(int fd, CddbNetLimits const& limits) : m_fd(fd), m_limits(limits) { }

    int m_fd { -1 };
    CddbNetLimits m_limits;
};

Error cddbSocketError(int code);
Error cddbCancelled();

}
