// The one place that talks to TagLib. Everything else sees TrackTags and TagTexts.
#include "audio/tags/TrackTags.h"

#include "audio/frames/Id3v2Tag.h"
#include "audio/frames/InputFile.h"
#include "core/layout/LayoutEntry.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <vector>
#include <system_error>

namespace zd::audio {

namespace {

// TagLib reports damaged tags on standard error; a damaged tag is an ordinary input for us, and
// the CLI's output must not be mixed with library chatter.
class SilentListener : public TagLib::DebugListener {
public:
    void printMessage(TagLib::String const&) override { }
};

void silenceTagLib()
{
    static SilentListener listener;
    static std::once_flag once;
    std::call_once(once, [] { TagLib::setDebugListener(&listener); });
}

std::string utf8(TagLib::String const& text)
{
    return core::text::cutUtf8(text.to8Bit(true), core::kLayoutTextLimit);
}

TagLib::String tagString(std::string const& text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

// What the first bytes of a file say before the tag library looks at it.
struct FileStart {
    std::uint32_t tagSize { 0 }; // the size an ID3v2 header at offset 0 declares; 0 without one
    bool tagHasFooter { false }; // that tag is ID3v2.4 with its footer flag set
    // Whether the tag library's search for an ID3v2 tag behind leading junk ends soon: it stops
    // at the first MPEG frame sync or "ID3", and without either it reads the whole file (minutes
    // for a large file of zeros).
    bool searchEnds { false };
};

FileStart readFileStart(std::filesystem::path const& path)
{
    constexpr std::size_t kWindow = 64 * 1024;
    FileStart start;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return start;
    std::vector<std::uint8_t> bytes(kWindow);
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    bool const wholeFile = got < kWindow;
    std::fclose(file);
    start.tagSize = std::uint32_t(std::clamp<std::int64_t>(id3v2TagSize(bytes.data(), got), 0, UINT32_MAX));
    start.tagHasFooter = start.tagSize > 0 && bytes[3] == 4 && (bytes[5] & 0x10) != 0;
    start.searchEnds = start.tagSize > 0 || wholeFile;
    for (std::size_t i = 0; !start.searchEnds && i + 2 < got; ++i) {
        bool const sync = bytes[i] == 0xFF && (bytes[i + 1] & 0xE0) == 0xE0;
        bool const id3 = bytes[i] == 'I' && bytes[i + 1] == 'D' && bytes[i + 2] == '3';
        start.searchEnds = sync || id3;
    }
    return start;
}

// The texts of an ID3v2.4 tag with a footer. The tag library drops the footer's ten bytes from
// the frames it parses, which loses the last frame (often the artist); it is given the tag
// without its footer flag instead, which describes the same frames.
std::optional<TagTexts> readTagWithFooter(std::filesystem::path const& path, std::uint32_t tagSize)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::vector<char> tag(tagSize);
    std::size_t got = std::fread(tag.data(), 1, tag.size(), file);
    std::fclose(file);
    if (got != tag.size())
        return std::nullopt;
    tag[5] = static_cast<char>(tag[5] & ~0x10);
    TagLib::ByteVectorStream stream(TagLib::ByteVector(tag.data(), static_cast<unsigned>(tag.size() - 10)));
    TagLib::MPEG::File parsed(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag const* id3 = parsed.isValid() ? parsed.ID3v2Tag() : nullptr;
    if (!id3)
        return std::nullopt;
    return TagTexts { utf8(id3->title()), utf8(id3->artist()), utf8(id3->album()) };
}

}

TrackTags readTrackTags(std::filesystem::path const& path)
{
    silenceTagLib();
    TrackTags tags;
    // The tag library would read a device to its end (forever, for /dev/zero) or wait on a pipe.
    if (isSpecialFile(path))
        return tags;
    // Only a tag at offset 0 moves the start of the audio (TagLib also finds one behind leading
    // junk). When TagLib cannot read the tag, its header still says how far the audio is.
    FileStart const start = readFileStart(path);
    tags.id3v2Size = start.tagSize;
    if (!start.searchEnds)
        return tags;
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid())
        return tags;
    if (TagLib::Tag const* tag = file.tag()) {
        tags.texts.title = utf8(tag->title());
        tags.texts.artist = utf8(tag->artist());
        tags.texts.album = utf8(tag->album());
    }
    if (tags.id3v2Size > 0 && file.hasID3v2Tag())
        tags.id3v2Size = file.ID3v2Tag()->header()->completeTagSize();
    if (start.tagHasFooter) {
        if (auto texts = readTagWithFooter(path, start.tagSize))
            tags.texts = std::move(*texts);
    }
    return tags;
}

namespace {

std::filesystem::path temporarySibling(std::filesystem::path const& path)
{
    std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tag%08x.tmp", random());
    std::filesystem::path sibling = path;
    sibling += suffix;
    return sibling;
}

Status editCopy(std::filesystem::path const& copy, std::filesystem::path const& original, TagTexts const& texts)
{
    TagLib::MPEG::File file(copy.c_str(), false);
    if (!file.isValid() || file.readOnly())
        return Error::io(core::langFormat(core::StringId::CannotOpenFile, original.c_str()));

    bool hadId3v1 = file.hasID3v1Tag();
    TagLib::ID3v2::Tag* id3v2 = file.ID3v2Tag(true);
    // Keep an ID3v2.3 tag at version 2.3: older players read nothing newer.
    auto version = file.hasID3v2Tag() && id3v2->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    id3v2->setTitle(tagString(texts.title));
    id3v2->setArtist(tagString(texts.artist));
    id3v2->setAlbum(tagString(texts.album));
    int kinds = TagLib::MPEG::File::ID3v2;
    if (hadId3v1) {
        TagLib::ID3v1::Tag* id3v1 = file.ID3v1Tag();
        id3v1->setTitle(tagString(texts.title));
        id3v1->setArtist(tagString(texts.artist));
        id3v1->setAlbum(tagString(texts.album));
        kinds |= TagLib::MPEG::File::ID3v1;
    }
    if (!file.save(kinds, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
        return Error::io(core::langFormat(core::StringId::CannotCreateFile, original.c_str()));
    return {};
}

}

Status writeTrackTags(std::filesystem::path const& path, TagTexts const& texts)
{
    silenceTagLib();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return Error::io(core::langFormat(core::StringId::CannotOpenFile, path.c_str()));

    // TagLib rewrites a file in place; editing a copy and renaming it over the original means an
    // interrupted save never leaves a half-written track behind.
    std::filesystem::path copy = temporarySibling(path);
    if (!std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error))
        return Error::io(core::langFormat(core::StringId::CannotCreateFile, path.c_str()));
    if (auto status = editCopy(copy, path, texts); !status) {
        std::filesystem::remove(copy, error);
        return status;
    }
    std::filesystem::rename(copy, path, error);
    if (error) {
        std::filesystem::remove(copy, error);
        return Error::io(core::langFormat(core::StringId::CannotCreateFile, path.c_str()));
    }
    return {};
}

}
