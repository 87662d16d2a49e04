#include "cli/Args.h"
#include "cli/Commands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

void printHelp()
{
    std::cout << "usage: zudevadud-cli [--help] [--version] COMMAND [ARGS...]\n\n"
                 "The command-line front end of Zudevadud, the audio CD burner and ripper.\n\n"
                 "Commands:\n";
    for (auto const& command : zd::cli::commands()) {
        std::string name(command.name);
        name.resize(std::max<std::size_t>(name.size() + 2, 14), ' ');
        std::cout << "  " << name << command.summary << '\n';
    }
    std::cout << "\nRun 'zudevadud-cli COMMAND --help' for the options of a command.\n";
}

}

int main(int argc, char** argv)
{
    std::vector<std::string> tokens(argv + 1, argv + argc);
    if (tokens.empty() || tokens[0] == "--help" || tokens[0] == "-h" || tokens[0] == "help") {
        printHelp();
        return tokens.empty() ? 2 : 0;
    }
    if (tokens[0] == "--version") {
        std::cout << "zudevadud-cli " << ZD_VERSION << '\n';
        return 0;
    }
    for (auto const& command : zd::cli::commands()) {
        if (command.name != tokens[0])
            continue;
        zd::cli::Args args({ tokens.begin() + 1, tokens.end() });
        if (args.flag("--help") || args.flag("-h")) {
            std::cout << command.usage;
            return 0;
        }
        return command.run(args);
    }
    return zd::cli::fail("unknown command \"" + tokens[0] + "\" (see zudevadud-cli --help)", 2);
}
