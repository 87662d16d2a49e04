#include "disc/cue/ImageCueText.h"

#include "disc/cdtext/CdTextDecoder.h"
#include "disc/cdtext/CdTextItem.h"
#include "disc/Msf.h"
#include "core/text/Text.h"

#include <algorithm>
#include <map>

namespace zd::disc {

namespace {

constexpr int kLanguageEnglish = 0x09;
constexpr int kCharacterCodeLatin1 = 0x00;

// A CUE text is one quoted word: no way to escape a double quote or a line break in it. The
// characters stay ISO 8859-1 as on the disc: CUE readers (libcdio among them) take a sheet's
// texts in that character set.
std::string cueText(std::string const& raw, bool latin1)
{
    std::string out;
    for (char c : raw) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '"')
            out += '\'';
        else if (byte < 0x20 || byte == 0x7F)
            out += ' ';
        else if (byte < 0x80 || latin1)
            out += c;
        else
            out += '?';
    }
    return out;
}

std::string timeOf(int lba)
{
    Msf time = Msf::fromFrames(std::max(lba, 0));
    return core::text::format("%02d:%02d:%02d", time.minute, time.second, time.frame);
}

CdTextBlock const* chosenBlock(CdTextContent const& content)
{
    for (auto const& block : content.blocks) {
        if (block.language == kLanguageEnglish)
            return &block;
    }
    return content.blocks.empty() ? nullptr : &content.blocks.front();
}

std::string flagsOf(int control)
{
    std::string flags;
    if (control & 0x20)
        flags += " DCP";
    if (control & 0x10)
        flags += " PRE";
    if (control & 0x80)
        flags += " 4CH";
    return flags;
}

}

std::vector<CdTextPack> recoverCdTextPacks(std::span<std::uint8_t const> leadInRw)
{
    std::map<std::pair<int, int>, CdTextPack> unique;
    for (auto const& pack : packsFromRwBlocks(leadInRw)) {
        if (pack.crcValid())
            unique.emplace(std::pair { pack.block(), pack.sequence() }, pack);
    }
    std::vector<CdTextPack> packs;
    packs.reserve(unique.size());
    for (auto const& [key, pack] : unique)
        packs.push_back(pack);
    return packs;
}

std::string imageCueText(ImageLayout const& layout, std::string const& binName, std::span<CdTextPack const> packs,
    std::string const& cdTextName)
{
    CdTextContent content = readCdTextPacks(packs);
    CdTextBlock const* block = chosenBlock(content);
    bool latin1 = block && (!block->hasSizeInfo || block->sizeInfo[0] == kCharacterCodeLatin1);
    // One line per text the CD-TEXT holds; empty texts give none.
    auto line = [&](char const* indent, char const* keyword, int type, int track) {
        std::string value = block ? block->text(type, track) : std::string();
        return value.empty() ? std::string() : std::string(indent) + keyword + " \"" + cueText(value, latin1) + "\"\n";
    };

    std::string cue;
    if (!layout.catalogNumber.empty())
        cue += "CATALOG " + layout.catalogNumber + "\n";
    cue += line("", "PERFORMER", cdtext::kPerformer, 0);
    cue += line("", "TITLE", cdtext::kTitle, 0);
    if (!cdTextName.empty())
        cue += "CDTEXTFILE \"" + cdTextName + "\"\n";
    cue += "FILE \"" + binName + "\" BINARY\n";
    for (auto const& track : layout.tracks) {
        cue += core::text::format("  TRACK %02d AUDIO\n", track.number);
        if (auto flags = flagsOf(track.control); !flags.empty())
            cue += "    FLAGS" + flags + "\n";
        cue += line("    ", "TITLE", cdtext::kTitle, track.number);
        cue += line("    ", "PERFORMER", cdtext::kPerformer, track.number);
        if (!track.isrc.empty())
            cue += "    ISRC " + track.isrc + "\n";
        for (std::size_t i = 0; i < track.indexes.size(); ++i) {
            auto const& index = track.indexes[i];
            // The file starts at LBA 0: a pause that begins before it is cut to the file's start,
            // and one that lies wholly before it (the first track's usual two seconds) is left out.
            bool beforeFile = index.lba < 0 && (i + 1 == track.indexes.size() || track.indexes[i + 1].lba <= 0);
            if (beforeFile)
                continue;
            cue += core::text::format("    INDEX %02d ", index.number) + timeOf(index.lba) + "\n";
        }
    }
    return cue;
}

}
