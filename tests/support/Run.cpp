#include "support/Run.h"

#include <cstdio>
#include <sys/wait.h>

namespace zd::test {

CommandResult runCommand(std::string const& commandLine)
{
    CommandResult result;
    std::string full = commandLine + " 2>&1";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(std::string const& word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool haveProgram(std::string const& name)
{
    return runCommand("command -v " + shellQuote(name) + " >/dev/null").exitStatus == 0;
}

}
