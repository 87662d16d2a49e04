#include "core/ini/IniFile.h"

#include "core/text/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zd::core {

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A line's value ends at the first NUL byte, as the private-profile reader's C strings do.
std::string_view untilNul(std::string_view text)
{
    auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}

IniFile IniFile::parse(std::string_view text)
{
    IniFile file;
    text = text::skipByteOrderMark(text);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view rawLine = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        // A line ends at LF; the CRs before it belong to the line end (CR LF, and the CR CR LF
        // that some editors leave), so a saved file reads back to the same lines.
        while (rawLine.ends_with('\r'))
            rawLine.remove_suffix(1);

        Line line;
        line.raw = std::string(rawLine);
        std::string_view content = text::trim(untilNul(rawLine));
        if (content.starts_with('[')) {
            auto close = content.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::Section;
                line.section = std::string(text::trim(content.substr(1, close - 1)));
            }
        } else if (!content.empty() && content.front() != ';') {
            auto equals = content.find('=');
            if (equals != std::string_view::npos && equals > 0) {
                line.kind = Line::Kind::Key;
                line.key = std::string(text::trim(content.substr(0, equals)));
                line.value = std::string(text::trim(content.substr(equals + 1)));
                if (line.key.empty())
                    line.kind = Line::Kind::Other;
            }
        }
        file.m_lines.push_back(std::move(line));
    }
    return file;
}

Result<IniFile> IniFile::load(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            return IniFile {};
        return Error::io("Can't open file " + path.string() + ".");
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return Error::io("Read file " + path.string() + " error.");
    return parse(bytes.str());
}

std::size_t IniFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && text::equalsIgnoringCase(m_lines[i].section, section))
            return i;
    }
    return npos;
}

std::size_t IniFile::findKey(std::string_view section, std::string_view key) const
{
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line const& line = m_lines[i];
        if (line.kind == Line::Kind::Section)
            inSection = text::equalsIgnoringCase(line.section, section);
        else if (inSection && line.kind == Line::Kind::Key && text::equalsIgnoringCase(line.key, key))
            return i;
    }
    return npos;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const
{
    std::size_t index = findKey(section, key);
    if (index == npos)
        return std::nullopt;
    std::string_view value = m_lines[index].value;
    // A value in matching quotes is given without them, as the private-profile reader does.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    return std::string(untilNul(value));
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value)
{
    Line line;
    line.kind = Line::Kind::Key;
    line.key = std::string(key);
    line.value = std::string(text::trim(value));
    line.raw = line.key + "=" + std::string(value);

    std::size_t existing = findKey(section, key);
    if (existing != npos) {
        m_lines[existing] = std::move(line);
        return;
    }
    std::size_t header = findSection(section);
    if (header == npos) {
        Line sectionLine;
        sectionLine.kind = Line::Kind::Section;
        sectionLine.section = std::string(section);
        sectionLine.raw = "[" + sectionLine.section + "]";
        m_lines.push_back(std::move(sectionLine));
        m_lines.push_back(std::move(line));
        return;
    }
    // Insert after the section's last key line, so blank lines and comments that separate it
    // from the next section stay where they are.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Line::Kind::Section; ++i) {
        if (m_lines[i].kind == Line::Kind::Key)
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

void IniFile::remove(std::string_view section, std::string_view key)
{
    std::size_t index = findKey(section, key);
    if (index != npos)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::string> IniFile::sectionNames() const
{
    std::vector<std::string> names;
    for (auto const& line : m_lines) {
        if (line.kind != Line::Kind::Section)
            continue;
        bool seen = false;
        for (auto const& name : names)
            seen = seen || text::equalsIgnoringCase(name, line.section);
        if (!seen)
            names.push_back(line.section);
    }
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    std::vector<std::string> names;
    bool inSection = false;
    for (auto const& line : m_lines) {
        if (line.kind == Line::Kind::Section)
            inSection = text::equalsIgnoringCase(line.section, section);
        if (!inSection || line.kind != Line::Kind::Key)
            continue;
        bool seen = false;
        for (auto const& name : names)
            seen = seen || text::equalsIgnoringCase(name, line.key);
        if (!seen)
            names.push_back(line.key);
    }
    return names;
}

std::string IniFile::serialize() const
{
    std::string out;
    for (auto const& line : m_lines) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

Status IniFile::save(std::filesystem::path const& path) const
{
    return writeFileAtomically(path, serialize());
}

Status writeFileAtomically(std::filesystem::path const& path, std::string_view bytes)
{
    auto failure = [&](char const* what) {
        return Error::io("Error while create file " + path.string() + ". (" + what + ": " + std::strerror(errno) + ")");
    };
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);

    std::string temporary = path.string() + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failure("create");

    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat existing {};
    ::fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);

    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            auto error = failure("write");
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        written += static_cast<std::size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        auto error = failure("flush");
        ::unlink(temporary.c_str());
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        auto error = failure("rename");
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

}
