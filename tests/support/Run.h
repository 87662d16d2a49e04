#pragma once

#include <string>

namespace zd::test {

struct CommandResult {
    int exitStatus { -1 };
    std::string output; // standard output and standard error together
};

// Runs a shell command line and collects what it prints.
CommandResult runCommand(std::string const& commandLine);

// Quotes a word for the shell.
std::string shellQuote(std::string const& word);

// True when a program is found on PATH (for tests that need test-only tools such as lame).
bool haveProgram(std::string const& name);

}
