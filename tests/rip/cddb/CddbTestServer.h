#pragma once

#include "rip/cddb/CddbConnection.h"
#include "rip/cddb/CddbServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zd::test {

// How the test server answers one connection.
struct ServerReply {
    std::string bytes;             // sent after the whole request has arrived
    std::size_t pieceSize { 0 };   // 0: in one send; else in pieces of this size, each its own packet
    enum class Ending {
        Close, // close normally after the reply
        Reset, // close with a TCP reset (SO_LINGER 0)
        Hang,  // keep the connection open, silent, until the server stops
    } ending { Ending::Close };
};

// A small HTTP/1.0 server on 127.0.0.1 and an ephemeral port, in a thread of its own. It takes
// connections one after the other, answers the n-th with the n-th reply (the last reply again
// when there are more connections), and records the exact bytes of every request: the header up
// to the blank line and then as many bytes as its Content-Length says.
class CddbTestServer {
public:
    explicit CddbTestServer(std::vector<ServerReply> replies);
    ~CddbTestServer();
    CddbTestServer(CddbTestServer const&) = delete;
    CddbTestServer& operator=(CddbTestServer const&) = delete;

    int port() const { return m_port; }
    std::vector<std::string> requests() const;

private:
    void run();
    void serve(int connection, ServerReply const& reply);
    std::string readRequest(int connection);

    std::vector<ServerReply> m_replies;
    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// An HTTP/1.0 reply around a CDDB text.
std::string httpReply(std::string const& cddbText);

// A port on 127.0.0.1 that nothing listens on (bound and closed again).
int closedPort();

// The test server as a direct CDDB server: script "/~cddb/cddb.cgi", e-mail "me@example.org".
rip::CddbServer localCddbServer(int port);

// Limits that keep a failing test short.
rip::CddbNetLimits quickNetLimits();

// The request the client sends: request line, the three headers, a blank line, the command.
std::string expectedRequest(std::string const& target, std::string const& command);

}
