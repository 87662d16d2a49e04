#include "cli/Commands.h"

namespace zd::cli {

// Each command lives in a file of its own named after it.
int runSettings(Args&);
int runProbe(Args&);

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
    { "probe", "measure audio files as the CD layout shows them",
        "usage: zudevadud-cli probe [--estimate] [--json] FILE...\n"
        "\n"
        "Measures each WAV or MP3 file as a row of the CD layout shows it: title, artist,\n"
        "album, length (mm:ss, whole seconds plus one) and the format text. An MP3 file is\n"
        "measured by walking all of its frames. The exit status is 1 when any file failed.\n"
        "  --estimate  estimate MP3 lengths from the file size, as the folder search does\n"
        "              (shown with a leading \"~\")\n"
        "  --json      print a JSON array with one object per file\n",
        runProbe },
};

}

std::span<Command const> commands() { return table; }

}
