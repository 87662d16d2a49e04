#pragma once

#include "disc/Msf.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace zd::disc {

// What the Q data of a sector holds; the ADR nibble decides it.
enum class QMode {
    Position = 1, // ADR 1: track, index and times, or a lead-in table of contents item
    Catalog = 2,  // ADR 2: the disc's catalog number (UPC/EAN)
    Isrc = 3,     // ADR 3: the track's ISRC
    Adr5 = 4,     // ADR 5
    Empty = 5,    // ADR 0
};

// The two formats a recorder takes in raw mode (MMC write parameters, data block types).
enum class SubChannelFormat {
    Pq16, // 16 bytes of P-Q data (data block type 1)
    Pw96, // 96 bytes, one byte per P-W symbol (data block types 2 and 3)
};

// The P flag and Q data (Red Book Q sub-channel, 12 bytes with CRC) of one sector. The two
// concrete formats differ in where the bits lie and in how the CRC is stored; every field is read
// and written through `qByte`/`setQByte`. Setters take binary values and store BCD.
class SubChannel {
public:
    static constexpr int kQBytes = 12;

    virtual ~SubChannel() = default;

    static std::unique_ptr<SubChannel> create(SubChannelFormat format, QMode kind);
    // A sub-channel over a copy of 16 or 96 raw bytes; null for any other length.
    static std::unique_ptr<SubChannel> fromRaw(std::span<std::uint8_t const> bytes);
    // A new, cleared sub-channel of this one's format with the ADR of `kind`.
    std::unique_ptr<SubChannel> createOfKind(QMode kind) const { return create(format(), kind); }
    virtual std::unique_ptr<SubChannel> clone() const = 0;

    virtual SubChannelFormat format() const = 0;
    virtual int dataLength() const = 0;
    virtual std::uint8_t const* data() const = 0;
    std::span<std::uint8_t const> bytes() const { return { data(), static_cast<std::size_t>(dataLength()) }; }

    QMode kind() const;
    int adr() const { return qByte(0) & 0x0F; }
    void setAdr(int adr);

    virtual void setP(bool on) = 0;
    virtual bool p() const = 0;

    // Control bits in place (bits 4-7 of Q byte 0), as a cue sheet entry carries them.
    int control() const { return qByte(0) & 0xF0; }
    void setControl(int control);

    int track() const;
    void setTrack(int track);
    int index() const;
    void setIndex(int index);
    // In the lead-in the index byte holds the point: a track number or 0xA0, 0xA1, 0xA2.
    void setPoint(int point) { setIndex(point); }
    Msf relativeTime() const;
    void setRelativeTime(Msf time);
    Msf absoluteTime() const;
    void setAbsoluteTime(Msf time);
    // In the lead-in the absolute time bytes hold the point's time.
    void setPTime(Msf time) { setAbsoluteTime(time); }
    // Mode 2 and 3 carry only the frame of the absolute time, in Q byte 9.
    int absoluteFrame() const;
    void setAbsoluteFrame(int frame);

    // Mode 2: 13 digits as BCD nibbles in Q bytes 1-7; characters that are no digit give 0.
    std::string catalogNumber() const;
    void setCatalogNumber(std::string_view digits);
    // Mode 3: country and owner code as five 6-bit characters, year and designation as seven
    // BCD digits (Red Book), in Q bytes 1-8.
    std::string isrc() const;
    void setIsrc(std::string_view isrc);

    void computeCrc();
    bool checkCrc() const;
    // True when every BCD field of the mode holds decimal digits.
    bool checkBcd() const;
    std::array<std::uint8_t, kQBytes> qData() const;
    // One line for diagnostics: mode, fields, P and whether the CRC checks.
    std::string print() const;

protected:
    virtual std::uint8_t qByte(int k) const = 0;
    virtual void setQByte(int k, std::uint8_t value) = 0;
    // The 96-byte format stores the CRC inverted (as on the disc); the 16-byte one as computed.
    virtual bool crcInverted() const = 0;

private:
    std::uint16_t expectedCrc() const;
    void setTime(int firstByte, Msf time);
    std::string digits(int firstByte, int count) const;
    void setDigits(int firstByte, std::string_view text, int count);
    Msf time(int firstByte) const;
};

// The ADR that `kind` stands for.
int adrOf(QMode kind);

}
