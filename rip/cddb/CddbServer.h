#pragma once

#include <string>
#include <string_view>

namespace zd::core {
struct Settings;
}

namespace zd::rip {

enum class ProxyUse { Direct, ThroughProxy };

// Where a CDDB exchange goes, copied from the settings when a lookup starts.
struct CddbServer {
    std::string host;
    int port { 80 };          // the direct port; the settings give no other
    std::string script;       // path of the server's CDDB script, "/~cddb/cddb.cgi"
    std::string email;        // for the greeting
    ProxyUse proxy { ProxyUse::Direct };
    std::string proxyHost;
    int proxyPort { 80 };
};

// The CDDB section of the settings. A direct connection always goes to port 80, whatever
// ProxyPort holds.
CddbServer cddbServerFrom(core::Settings const& settings);

struct ConnectTarget {
    std::string host;
    int port { 0 };

    bool operator==(ConnectTarget const&) const = default;
};

// The proxy when one is in use, else the server itself.
ConnectTarget cddbConnectTarget(CddbServer const& server);

// The whole HTTP/1.0 request that carries `command` (form data) to the server's script: a POST
// whose request line names the script, or through a proxy the full "http://" address, then the
// content type, the user agent, the content length and the command. No other header is sent.
std::string cddbHttpRequest(CddbServer const& server, std::string_view command);

}
