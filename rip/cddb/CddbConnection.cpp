/*
 * Opens a nonblocking TCP connection to a CDDB server and moves bytes over it. Every wait polls
 * the socket together with an eventfd that the cancel event's waker writes to. open tries each
 * resolved address in turn. sendAll and receiveReply each set up their own CancelWake and end on
 * an idle timeout, a cancel or a socket error, which they turn into Error values naming the server
 * and port. The connection owns its descriptor and closes it on destruction or move assignment.
 */
#include "rip/cddb/CddbConnection.h"

#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace zd::rip {

namespace {

using Clock = std::chrono::steady_clock;

enum class Wait { Ready, Cancelled, TimedOut, Failed };

// Makes a poll() return when the cancel event is set: the event's waker makes an eventfd
// readable, and every socket wait polls it beside the socket.
class CancelWake {
public:
    // Members are built in declaration order, so the eventfd exists before the waker that calls
    // signal() is registered.
    explicit CancelWake(core::Event const& cancel)
        : m_cancel(cancel)
        , m_fd { ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) }
        , m_waker(cancel, [this] { signal(); })
    {
    }
    core::Event const& cancel() const { return m_cancel; }
    // -1 when eventfd failed; waitForSocket then fails at once rather than wait with no way to be
    // woken.
    int fd() const { return m_fd.fd; }

private:
    struct OwnedFd {
        int fd;
        ~OwnedFd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    void signal()
    {
        // An eventfd write takes exactly eight bytes; a failed write is ignored.
        std::uint64_t one = 1;
        if (m_fd.fd >= 0)
            (void)!::write(m_fd.fd, &one, sizeof one);
    }

    core::Event const& m_cancel;
    OwnedFd m_fd;
    core::Event::Waker m_waker; // last: unregistered before the descriptor closes
};

// Waits until `fd` is ready for `events`, for at most `idleTimeout`; a cancel ends the wait at
// once.
Wait waitForSocket(int fd, short events, CancelWake const& wake, CddbNetLimits const& limits)
{
    if (wake.fd() < 0)
        return Wait::Failed;
    // The deadline is fixed once per wait, so EINTR retries and wakeups all count against the same
    // idleTimeout.
    auto deadline = Clock::now() + limits.idleTimeout;
    for (;;) {
        // A cancel that is already set ends the wait before any poll.
        if (wake.cancel().isSet())
            return Wait::Cancelled;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        // The eventfd is never read back, so once signalled it stays readable, and every later
        // poll returns at once until the check at the top of the loop sees the cancel.
        pollfd entries[2] { { fd, events, 0 }, { wake.fd(), POLLIN, 0 } };
        int ready = ::poll(entries, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return Wait::Failed;
        // Any revents on the socket counts, errors and hang-ups included, so the caller's next
        // call reports them; a wakeup from the eventfd alone loops back to the cancel check.
        if (ready > 0 && entries[0].revents != 0 && !wake.cancel().isSet())
            return Wait::Ready;
    }
}


struct AddressListDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

// Connects one address without blocking; 0 on success, else the error code.
int connectAddress(addrinfo const& address, CancelWake const& wake, CddbNetLimits const& limits, int& fd, Wait& wait)
{
    // Nonblocking, so connect returns EINPROGRESS and the wait for it can be cancelled or timed
    // out.
    fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return errno;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    wait = waitForSocket(fd, POLLOUT, wake, limits);
    if (wait != Wait::Ready)
        return wait == Wait::TimedOut ? ETIMEDOUT : errno;
    int error = 0;
    socklen_t size = sizeof error;
    // A nonblocking connect that has finished reports its outcome through SO_ERROR; 0 means
    // connected.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

}

Error cddbSocketError(ConnectTarget const& target, std::string const& cause)
{
    return { ErrorKind::Network, core::langFormat(core::StringId::SocketError, target.host.c_str(), target.port, cause.c_str()), -1 };
}

Error CddbConnection::waitError(int wait) const
{
    // The parameter is an int because Wait is local to this file and the header cannot name it.
    if (static_cast<Wait>(wait) == Wait::Cancelled)
        return cddbCancelled();
    return cddbSocketError(m_target, std::strerror(static_cast<Wait>(wait) == Wait::TimedOut ? ETIMEDOUT : errno));
}

Error cddbCancelled()
{
    return Error::cancelled(core::langString(core::StringId::UserCanceled));
}

// The moved-from object is left with fd -1, so its destructor closes nothing.
CddbConnection::CddbConnection(CddbConnection&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_limits(other.m_limits)
    , m_target(std::move(other.m_target))
{
}

CddbConnection& CddbConnection::operator=(CddbConnection&& other) noexcept
{
    // Without this check a self-move would close the descriptor and then keep it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_limits = other.m_limits;
        m_target = std::move(other.m_target);
    }
    return *this;
}

CddbConnection::~CddbConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<CddbConnection> CddbConnection::open(ConnectTarget const& target, core::Event const& cancel, CddbNetLimits const& limits)
{
    if (cancel.isSet())
        return cddbCancelled();
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string port = std::to_string(target.port);
    int resolved = ::getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found);
    // EAI_SYSTEM puts the cause in errno; every other code has its own text from gai_strerror.
    if (resolved != 0)
        return cddbSocketError(target, resolved == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(resolved));
    std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);

    // One CancelWake serves every address attempt.
    CancelWake wake(cancel);
    // ECONNREFUSED is reported only when the list gave no address to try.
    int lastError = ECONNREFUSED;
    for (addrinfo const* address = addresses.get(); address; address = address->ai_next) {
        int fd = -1;
        Wait wait = Wait::Ready;
        int error = connectAddress(*address, wake, limits, fd, wait);
        if (error == 0)
            return CddbConnection(fd, limits, target);
        if (fd >= 0)
            ::close(fd);
        // A cancel ends the whole open instead of moving on to the next address.
        if (wait == Wait::Cancelled)
            return cddbCancelled();
        lastError = error;
    }
    return cddbSocketError(target, std::strerror(lastError));
}

Status CddbConnection::sendAll(std::string_view bytes, core::Event const& cancel)
{
    CancelWake wake(cancel);
    while (!bytes.empty()) {
        Wait wait = waitForSocket(m_fd, POLLOUT, wake, m_limits);
        if (wait != Wait::Ready)
            return waitError(static_cast<int>(wait));
        // MSG_NOSIGNAL: a server that has gone away gives EPIPE here instead of killing the process.
        ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            // These errors go back to waiting for POLLOUT rather than fail the send.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return cddbSocketError(m_target, std::strerror(errno));
        }
        // A partial send leaves the rest of the bytes for the next pass of the loop.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

Result<std::string> CddbConnection::receiveReply(core::Event const& cancel, std::function<bool(std::string_view)> const& isComplete)
{
    constexpr std::size_t kStep = 16384;
    std::string reply;
    CancelWake wake(cancel);
    for (;;) {
        Wait wait = waitForSocket(m_fd, POLLIN, wake, m_limits);
        if (wait != Wait::Ready)
            return waitError(static_cast<int>(wait));
        // Read at most one byte past the limit: enough to know that the reply is too large.
        std::size_t want = std::min(kStep, m_limits.maxReplyBytes + 1 - reply.size());
        std::size_t used = reply.size();
        // The string grows before recv so it can write straight into the buffer, then shrinks back
        // to the bytes actually received.
        reply.resize(used + want);
        ssize_t got = ::recv(m_fd, reply.data() + used, want, 0);
        if (got < 0) {
            reply.resize(used);
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return cddbSocketError(m_target, std::strerror(errno));
        }
        reply.resize(used + static_cast<std::size_t>(got));
        // got == 0 means the server closed the connection.
        if (got == 0 || (isComplete && isComplete(reply)))
            break;
        if (reply.size() > m_limits.maxReplyBytes) {
            return Error { ErrorKind::Network,
                core::text::format("The CDDB server's reply is larger than %zu bytes; it was not used.", m_limits.maxReplyBytes), -1 };
        }
    }
    // Everything from the first NUL onward is dropped.
    if (auto nul = reply.find('\0'); nul != std::string::npos)
        reply.resize(nul);
    return reply;
}

}
