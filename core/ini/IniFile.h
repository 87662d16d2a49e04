#pragma once

#include "core/base/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::core {

// An ini file with private-profile semantics: "[Section]" lines open sections, "key=value" lines
// follow; section and key names match without regard to case; the first occurrence of a key wins.
// Every line of the file is kept as it was, so rewriting one key leaves all others untouched,
// including lines the program does not understand.
class IniFile {
public:
    IniFile() = default;

    // Parses text of any quality: LF or CRLF lines, a UTF-8 byte order mark, lines without "=",
    // keys before any section, NUL bytes. Never fails.
    static IniFile parse(std::string_view text);

    // Reads a file. A missing file gives an empty IniFile; an unreadable one an Io error.
    static Result<IniFile> load(std::filesystem::path const& path);

    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    void set(std::string_view section, std::string_view key, std::string_view value);
    void remove(std::string_view section, std::string_view key);

    // The names of the sections in file order, each once (the first spelling).
    std::vector<std::string> sectionNames() const;
    // The keys of a section in file order, each once (the first spelling).
    std::vector<std::string> keys(std::string_view section) const;

    std::string serialize() const;

    // Writes to a temporary file beside `path`, flushes it to disk and renames it into place, so
    // an interrupted save leaves the previous file whole. Creates the parent folder if needed.
    Status save(std::filesystem::path const& path) const;

private:
    struct Line {
        std::string raw;      // the line as read, without its line end
        std::string section;  // for a section header: its name; empty otherwise
        std::string key;      // for a key line: the key, trimmed
        std::string value;    // for a key line: the value, trimmed
        enum class Kind { Other, Section, Key } kind { Kind::Other };
    };

    // Index of the first header of `section`, or npos.
    std::size_t findSection(std::string_view section) const;
    // Index of the key line of `key` in the first section of that name that holds it, or npos.
    std::size_t findKey(std::string_view section, std::string_view key) const;

    std::vector<Line> m_lines;
};

// Writes `bytes` to `path` through a temporary file and a rename (see IniFile::save).
Status writeFileAtomically(std::filesystem::path const& path, std::string_view bytes);

}
