/*
 * Runs a loopback HTTP server for CDDB client tests. The constructor binds the listener and then
 * starts a thread in run(), which accepts one connection at a time and passes it to serve. serve
 * reads the request through readRequest, stores it under the mutex for requests(), and sends the
 * chosen reply. The destructor sets m_stopping, which the accept, read and hang loops all poll,
 * and then joins the thread. The free helpers build replies, a port with no listener, the client's
 * server settings and the exact request bytes the client should send.
 */
#include "CddbTestServer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zd::test {

namespace {

// Binding to port 0 lets the kernel choose a free ephemeral port, and getsockname reads that port
// back into `port`. A failing socket, bind or listen throws std::runtime_error. The listen backlog
// is 8.
int listenOnLoopback(int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

bool readable(int fd, int milliseconds)
{
    pollfd entry { fd, POLLIN, 0 };
    // Any nonzero revents makes poll return 1, so hang-up and error count as readable too; accept
    // or recv then sorts them out.
    return ::poll(&entry, 1, milliseconds) > 0;
}

}

CddbTestServer::CddbTestServer(std::vector<ServerReply> replies)
    : m_replies(std::move(replies))
{
    // The listener and port exist before the thread starts, so run never sees -1 and port() is
    // valid as soon as construction returns.
    m_listener = listenOnLoopback(m_port);
    m_thread = std::thread([this] { run(); });
}

CddbTestServer::~CddbTestServer()
{
    m_stopping = true;
    // Joining before closing keeps the server thread from ever touching a closed listener. The
    // join waits for any connection still being served.
    m_thread.join();
    ::close(m_listener);
}

std::vector<std::string> CddbTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void CddbTestServer::run()
{
    std::size_t served = 0;
    while (!m_stopping) {
        if (!readable(m_listener, 10))
            continue;
        int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Replies are picked by connection count and the last one repeats: with two replies, the
        // third connection gets replies[1]. With no replies, a default ServerReply (no bytes,
        // Close) just closes the connection after reading.
        serve(connection, m_replies.empty() ? ServerReply {} : m_replies[std::min(served, m_replies.size() - 1)]);
        ++served;
    }
}

std::string CddbTestServer::readRequest(int connection)
{
    std::string request;
    std::size_t wanted = std::string::npos;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_stopping && request.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        if (!readable(connection, 10))
            continue;
        char buffer[4096];
        // While `wanted` is npos the subtraction is huge, so min gives 4096. Once the length is
        // known, no byte past the declared body is consumed.
        ssize_t got = ::recv(connection, buffer, std::min(sizeof buffer, wanted - request.size()), 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(got));
        std::size_t headersEnd = request.find("\r\n\r\n");
        if (wanted == std::string::npos && headersEnd != std::string::npos) {
            std::size_t length = 0;
            std::size_t field = request.find("Content-Length: ");
            if (field != std::string::npos && field < headersEnd)
                length = std::strtoul(request.c_str() + field + 16, nullptr, 10);
            // Example: with the blank line at offset 100 and Content-Length 20, wanted is 100 + 4
            // + 20 = 124. Without the exact field "Content-Length: " before the blank line, the
            // body counts as 0 bytes; 16 is the length of that field name.
            wanted = headersEnd + 4 + length;
        }
    }
    return request;
}

void CddbTestServer::serve(int connection, ServerReply const& reply)
{
    std::string request = readRequest(connection);
    {
        std::lock_guard lock(m_mutex);
        // The request is recorded before anything is sent, so it is kept even if the client leaves
        // during the reply.
        m_requests.push_back(request);
    }
    // Small pieces go out as packets of their own: no coalescing, and a pause between them.
    int noDelay = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // When bytes is empty and pieceSize is 0, the step is 0 but the loop condition already fails,
    // so nothing repeats.
    std::size_t piece = reply.pieceSize == 0 ? reply.bytes.size() : reply.pieceSize;
    for (std::size_t at = 0; at < reply.bytes.size(); at += piece) {
        ::send(connection, reply.bytes.data() + at, std::min(piece, reply.bytes.size() - at), MSG_NOSIGNAL);
        if (reply.pieceSize != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (reply.ending == ServerReply::Ending::Hang) {
        // A hanging reply keeps the only server thread here, so no later connection is accepted
        // until the destructor runs.
        while (!m_stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else if (reply.ending == ServerReply::Ending::Reset) {
        // Linger on with a zero timeout makes the following close send a TCP reset instead of a
        // normal FIN.
        linger hard { 1, 0 };
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(connection);
}

std::string httpReply(std::string const& cddbText)
{
    // There is no Content-Length, so the client has to read until the server closes the
    // connection.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + cddbText;
}

int closedPort()
{
    int port = 0;
    // The kernel picked this port as free. After the close nothing listens on it, so connecting is
    // refused unless something else binds it in between.
    int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

rip::CddbServer localCddbServer(int port)
{
    rip::CddbServer server;
    server.host = "127.0.0.1";
    server.port = port;
    server.script = "/~cddb/cddb.cgi";
    server.email = "me@example.org";
    server.proxyPort = 3128; // not used without the proxy flag
    return server;
}

rip::CddbNetLimits quickNetLimits()
{
    rip::CddbNetLimits limits;
    limits.idleTimeout = std::chrono::milliseconds(3000);
    return limits;
}

std::string expectedRequest(std::string const& target, std::string const& command)
{
    // Content-Length is the byte size of the command, matching what readRequest records: the
    // header and exactly that many body bytes.
    return "POST " + target + " HTTP/1.0\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "User-Agent: VAZEZARU\r\n"
        "Content-Length: " + std::to_string(command.size()) + "\r\n"
        "\r\n" + command;
}

}
