/*
 * Reads and writes one disc's section of an INI cache file, the section named by the disc's
 * hexadecimal cache id. load always returns one optional title per requested row and fills only
 * what the file holds. store loads the whole file, sets the disc's keys and saves it back. Both
 * leave the file alone when the cache use is Off.
 */
#include "rip/cache/DiscInfoCache.h"

#include "core/ini/IniFile.h"
#include "core/settings/Settings.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "rip/cache/CacheDiscId.h"

namespace zd::rip {

namespace {

// An empty value counts as missing, so a blank key never replaces a default name; kept values are
// cut to kCacheValueLimit bytes by cutUtf8.
std::optional<std::string> nonEmptyValue(core::IniFile const& file, std::string_view section, std::string_view key)
{
    auto value = file.get(section, key);
    if (!value || value->empty())
        return std::nullopt;
    return core::text::cutUtf8(*value, kCacheValueLimit);
}

// A value stays on its line: a line break inside it would end the key and start a new line.
std::string oneLine(std::string_view value)
{
    // Every byte below 0x20, tab included, becomes a blank; bytes from 0x80 up, such as UTF-8
    // sequences, are left as they are.
    std::string line(value);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return line;
}

}

CacheUse cacheUseFrom(core::Settings const& settings)
{
    return settings.useCdPlayerIni ? CacheUse::On : CacheUse::Off;
}

DiscInfoCache::DiscInfoCache(std::filesystem::path file, CacheUse use)
    : m_file(std::move(file))
    , m_use(use)
{
}

CachedDiscInfo DiscInfoCache::load(std::uint32_t cacheDiscId, int rowCount) const
{
    CachedDiscInfo info;
    // A negative rowCount gives no rows instead of a huge size from the cast.
    info.rowTitles.resize(static_cast<std::size_t>(std::max(rowCount, 0)));
    if (m_use == CacheUse::Off)
        return info;
    // A file that cannot be loaded reads as an empty cache; its error is dropped here.
    auto file = core::IniFile::load(m_file);
    if (!file)
        return info;

    std::string section = cacheSectionName(cacheDiscId);
    info.artist = nonEmptyValue(*file, section, "Artist");
    info.album = nonEmptyValue(*file, section, "Title");
    // "Artist / Album"; a missing artist still leaves the separator in front of the album.
    std::string display = info.artist.value_or("");
    if (info.album)
        display += " / " + *info.album;
    if (!display.empty())
        info.windowTitle = core::langFormat(core::StringId::ImportTitleWithDisc, display.c_str());
    // Track keys are zero-based decimal row numbers: row 0 reads key "0".
    for (std::size_t row = 0; row < info.rowTitles.size(); ++row)
        info.rowTitles[row] = nonEmptyValue(*file, section, std::to_string(row));
    return info;
}

Status DiscInfoCache::store(std::uint32_t cacheDiscId, std::string_view artist, std::string_view album,
    std::vector<CddbTrackTitle> const& titles) const
{
    if (m_use == CacheUse::Off)
        return {};
    auto file = core::IniFile::load(m_file);
    // Unlike load, a load failure is returned before anything is saved, so an unreadable file is
    // not replaced by one holding only this disc.
    if (!file)
        return file.error();

    std::string section = cacheSectionName(cacheDiscId);
    file->set(section, "Artist", oneLine(artist));
    file->set(section, "Title", oneLine(album));
    for (CddbTrackTitle const& title : titles)
        file->set(section, std::to_string(title.track), oneLine(title.title));
    // NumTracks is the count of titles in the reply, not the highest track number and not the row
    // count.
    file->set(section, "NumTracks", std::to_string(titles.size()));
    return file->save(m_file);
}

}
