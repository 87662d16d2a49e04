// Feeds arbitrary bytes to the MPEG probe as a file: tags, the ID3v2 size, the Xing scan and the
// frame count must end on every input and stay inside their buffers. The first two bytes choose
// the resync limit, so that short inputs reach the limit too.
#include "audio/probe/ProbeMpeg.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile()
{
    static int fd = memfd_create("probe_mpeg", 0);
    return fd;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 2)
        return 0;
    int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return 0;
    std::size_t content = size - 2;
    if (content > 0 && pwrite(fd, data + 2, content, 0) != static_cast<ssize_t>(content))
        return 0;
    int resyncLimit = data[0] | data[1] << 8;
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    auto entry = zd::audio::probeMpeg(zd::core::AddRequest { path, "", "", true }, resyncLimit);
    if (entry)
        (void)zd::audio::measureMpeg(*entry, resyncLimit);
    (void)zd::audio::estimateMpeg(path, content);
    return 0;
}
