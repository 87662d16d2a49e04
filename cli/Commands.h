#pragma once

#include "cli/Args.h"

#include <span>
#include <string_view>

namespace zd::cli {

struct Command {
    std::string_view name;
    std::string_view summary; // one line for the command list
    std::string_view usage;   // the whole help text of the command
    int (*run)(Args& args);
};

// Every subcommand of zudevadud-cli, in the order the help lists them.
std::span<Command const> commands();

}
