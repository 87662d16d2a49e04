/*
 * Reads command-line tokens by consuming them. flag() and option() remove what they match, so
 * positionals(), called last, sees only unclaimed tokens and reports any leftover dash token as
 * unknown. A lone "--" stops option matching in every lookup. option() and intOption() overwrite
 * the stored error, while positionals() keeps an earlier one. fail() and usageError() print to
 * standard error and return the exit status.
 */
#include "cli/Args.h"

#include "core/text/Text.h"

#include <cstdio>
#include <iostream>

namespace zd::cli {

Args::Args(std::vector<std::string> tokens)
    : m_tokens(std::move(tokens))
{
}

bool Args::flag(std::string_view name)
{
    for (auto it = m_tokens.begin(); it != m_tokens.end(); ++it) {
        if (*it == "--")
            break;
        if (*it == name) {
            // Only the first match goes. A repeated flag leaves its copy, which positionals() then
            // reports as an unknown option.
            m_tokens.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<std::string> Args::option(std::string_view name)
{
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        std::string_view token = m_tokens[i];
        if (token == "--")
            break;
        if (token == name) {
            // The dangling name is still removed, so positionals() does not also report it as
            // unknown.
            if (i + 1 >= m_tokens.size()) {
                m_error = std::string(name) + " needs a value";
                m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(i));
                return std::nullopt;
            }
            std::string value = m_tokens[i + 1];
            m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(i), m_tokens.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return value;
        }
        // The "--name=value" form. "--name=" yields an empty value, and "--named" matches nothing.
        if (token.size() > name.size() && token.starts_with(name) && token[name.size()] == '=') {
            std::string value(token.substr(name.size() + 1));
            m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(i));
            return value;
        }
    }
    return std::nullopt;
}

std::optional<int> Args::intOption(std::string_view name)
{
    auto value = option(name);
    if (!value)
        return std::nullopt;
    auto number = core::text::parseDecimal(*value);
    // The trimmed text must be as long as the number's decimal form, plus one for a leading '+'.
    // "+8" passes with 2 = 1 + 1, while "08" fails against "8" even when it parses.
    if (!number || core::text::trim(*value).size() != std::to_string(*number).size() + (value->front() == '+' ? 1 : 0)) {
        m_error = std::string(name) + " wants a number, not \"" + *value + "\"";
        return std::nullopt;
    }
    return number;
}

std::vector<std::string> Args::positionals()
{
    std::vector<std::string> rest;
    bool optionsEnded = false;
    for (auto const& token : m_tokens) {
        // Only the first "--" is dropped; any later one is kept as a positional.
        if (!optionsEnded && token == "--") {
            optionsEnded = true;
            continue;
        }
        // A negative number ("-8") is a value, not an option: no option starts with a digit.
        bool const negativeNumber = token.size() > 1 && token[0] == '-' && token[1] >= '0' && token[1] <= '9';
        if (!optionsEnded && token.size() > 1 && token[0] == '-' && !negativeNumber) {
            // The first problem wins, whether it came from option() or an earlier unknown token.
            if (m_error.empty())
                m_error = "unknown option " + token;
            continue;
        }
        rest.push_back(token);
    }
    return rest;
}

// The message gets the program's prefix; the caller picks the status.
int fail(std::string_view text, int status)
{
    std::cerr << "zudevadud-cli: " << text << '\n';
    return status;
}

int usageError(std::string_view command, std::string_view text)
{
    std::cerr << "zudevadud-cli " << command << ": " << text << "\n"
              << "Try 'zudevadud-cli " << command << " --help'.\n";
    // Usage errors always exit with status 2.
    return 2;
}

}
