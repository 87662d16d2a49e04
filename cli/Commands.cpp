#include "cli/Commands.h"

namespace zd::cli {

// Each command lives in a file of its own named after it.
int runSettings(Args&);

namespace {

constexpr Command table[] = {
    { "settings", "show the settings file and every effective setting",
        "usage: zudevadud-cli settings [--json]\n"
        "       zudevadud-cli settings set SECTION/KEY VALUE\n"
        "\n"
        "Prints the path of the settings file, then every setting as \"Section/Key = value\",\n"
        "with defaults and clamps applied. 'set' changes one setting and saves the file.\n"
        "  --json   print the same as a JSON object\n",
        runSettings },
};

}

std::span<Command const> commands() { return table; }

}
