/*
 * Builds where a CDDB exchange goes from the settings, picks the host to connect to (the proxy or
 * the server itself), and writes the HTTP request around a CDDB command.
 */
#include "rip/cddb/CddbServer.h"

#include "core/settings/Settings.h"

namespace zd::rip {

CddbServer cddbServerFrom(core::Settings const& settings)
{
    CddbServer server;
    server.host = settings.cddbServer;
    server.port = 80;
    server.script = settings.queryScript;
    server.email = settings.email;
    server.proxy = settings.useProxy ? ProxyUse::ThroughProxy : ProxyUse::Direct;
    server.proxyHost = settings.proxyServer;
    server.proxyPort = settings.proxyPort;
    return server;
}

ConnectTarget cddbConnectTarget(CddbServer const& server)
{
    if (server.proxy == ProxyUse::ThroughProxy)
        return { server.proxyHost, server.proxyPort };
    return { server.host, server.port };
}

std::string cddbHttpRequest(CddbServer const& server, std::string_view command)
{
    std::string request = "POST ";
    if (server.proxy == ProxyUse::ThroughProxy)
        request += "http://" + server.host;
    request += server.script;
    request += " HTTP/1.0\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\n"
               "User-Agent: VAZEZARU\r\n"
               "Content-Length: ";
    // The length is in bytes of the command, so a command of 20 bytes sends "Content-Length: 20".
    request += std::to_string(command.size());
    request += "\r\n\r\n";
    request += command;
    return request;
}

}
