#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::cli {

// The arguments of one subcommand. A command asks for its flags and options first, then calls
// `positionals()`, which fails on anything starting with "--" that nobody asked for.
class Args {
public:
    explicit Args(std::vector<std::string> tokens);

    // "--name" present (and removed)?
    bool flag(std::string_view name);
    // "--name VALUE" or "--name=VALUE" (removed); nothing when absent. A missing value is an
    // error reported by `positionals()`.
    std::optional<std::string> option(std::string_view name);
    // An integer option; `error()` is set when the value is not a number.
    std::optional<int> intOption(std::string_view name);

    // What is left once the options are taken; sets `error()` for unknown options.
    std::vector<std::string> positionals();

    bool failed() const { return !m_error.empty(); }
    std::string const& error() const { return m_error; }

private:
    std::vector<std::string> m_tokens;
    std::string m_error;
};

// Writes "zudevadud-cli: TEXT" to standard error; returns the exit status to use.
int fail(std::string_view text, int status = 1);
int usageError(std::string_view command, std::string_view text);

}
