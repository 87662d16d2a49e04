// Parsing a CDDB read reply as large as the receive limit allows (1 MiB): 99 track titles, each
// continued over many lines, with comments and extended data in between and Latin-1 text. The
// parse must stay far below the time of the network exchange.

#include "rip/cddb/CddbReply.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string largeReadReply()
{
    std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n210 rock 0c025803 CD database entry follows\r\n# xmcd\r\n";
    reply += "DTITLE=Bj\xF6rk and Friends / A Very Long Collection\r\n";
    for (int line = 0; reply.size() < 1024 * 1024 - 200; ++line) {
        int track = line % 99;
        reply += "TTITLE" + std::to_string(track) + "=Part " + std::to_string(line) + " of a long title with \xE9 accents \r\n";
        if (line % 10 == 0)
            reply += "# comment line between the titles\r\nEXTD=extended data that is ignored\r\n";
    }
    reply += ".\r\n";
    return reply;
}

void parseLargeReadReply(benchmark::State& state)
{
    std::string reply = largeReadReply();
    for (auto _ : state) {
        auto result = zd::rip::parseCddbReadReply(reply);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(parseLargeReadReply)->Unit(benchmark::kMillisecond);

}
