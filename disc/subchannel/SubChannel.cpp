/*
 * Implements the format-independent side of SubChannel. Every field goes through the virtual
 * qByte/setQByte, with conversion between binary and BCD, packing of catalog digits and ISRC
 * characters, and a CRC over Q bytes 0-9 in the convention that crcInverted selects. create and
 * fromRaw pick the 16- or 96-byte class. No setter updates the CRC, so computeCrc must run after
 * the last field is written for checkCrc to pass.
 */
#include "disc/subchannel/SubChannel.h"

#include "disc/CdLimits.h"
#include "disc/subchannel/Bcd.h"
#include "disc/subchannel/Crc16.h"
#include "disc/subchannel/PqSubChannel16.h"
#include "disc/subchannel/PwSubChannel96.h"
#include "core/text/Text.h"

namespace zd::disc {

namespace {

// Q byte positions (Red Book Q sub-channel, mode 1).
constexpr int kTrackByte = 1;
constexpr int kIndexByte = 2;
constexpr int kRelativeTimeByte = 3;
constexpr int kAbsoluteTimeByte = 7;
constexpr int kAbsoluteFrameByte = 9;
constexpr int kCrcByte = 10;

// ISRC country and owner characters in 6 bits: '0'-'9' are 0x00-0x09, 'A'-'Z' 0x11-0x2A.
int isrcCode(char c)
{
    bool usable = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    // c - 0x30 maps 'A' (0x41) to 0x11 and '9' to 0x09. Lower case and any other character give 0.
    return usable ? c - 0x30 : 0;
}

int digitOf(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}

int adrOf(QMode kind)
{
    switch (kind) {
    case QMode::Position:
        return 1;
    case QMode::Catalog:
        return 2;
    case QMode::Isrc:
        return 3;
    case QMode::Adr5:
        return 5;
    case QMode::Empty:
        return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

std::unique_ptr<SubChannel> SubChannel::create(SubChannelFormat format, QMode kind)
{
    std::unique_ptr<SubChannel> channel;
    if (format == SubChannelFormat::Pq16)
        channel = std::make_unique<PqSubChannel16>();
    else
        channel = std::make_unique<PwSubChannel96>();
    // The new object's bytes start zeroed, so only the ADR nibble is nonzero.
    channel->setAdr(adrOf(kind));
    return channel;
}

std::unique_ptr<SubChannel> SubChannel::fromRaw(std::span<std::uint8_t const> bytes)
{
    // The size is checked first because first<N>() needs at least N bytes; it yields the
    // fixed-extent span the constructors take.
    if (bytes.size() == PqSubChannel16::kLength)
        return std::make_unique<PqSubChannel16>(bytes.first<PqSubChannel16::kLength>());
    if (bytes.size() == PwSubChannel96::kLength)
        return std::make_unique<PwSubChannel96>(bytes.first<PwSubChannel96::kLength>());
    return nullptr;
}

QMode SubChannel::kind() const
{
    // ADR 0, 4 and 6-15 all read as Empty.
    switch (adr()) {
    case 1:
        return QMode::Position;
    case 2:
        return QMode::Catalog;
    case 3:
        return QMode::Isrc;
    case 5:
        return QMode::Adr5;
    default:
        return QMode::Empty;
    }
}

void SubChannel::setAdr(int adr)
{
    // Keeps the control nibble. An adr above 15 is cut to its low four bits.
    setQByte(0, static_cast<std::uint8_t>((qByte(0) & 0xF0) | (adr & 0x0F)));
}

void SubChannel::setControl(int control)
{
    // control is taken in place, as control() returns it: 0x40 sets bit 6 of byte 0, while 0x04 is
    // dropped.
    setQByte(0, static_cast<std::uint8_t>((control & 0xF0) | (qByte(0) & 0x0F)));
}

int SubChannel::track() const
{
    return bcd::decode(qByte(kTrackByte));
}

void SubChannel::setTrack(int track)
{
    setQByte(kTrackByte, bcd::encode(track));
}

int SubChannel::index() const
{
    return bcd::decode(qByte(kIndexByte));
}

void SubChannel::setIndex(int index)
{
    setQByte(kIndexByte, bcd::encode(index));
}

// Minutes beyond 99 cannot be written in two digits; they wrap as a player's display would.
void SubChannel::setTime(int firstByte, Msf time)
{
    // Minute 105 is stored as BCD 0x05.
    setQByte(firstByte, bcd::encode(time.minute % 100));
    setQByte(firstByte + 1, bcd::encode(time.second));
    setQByte(firstByte + 2, bcd::encode(time.frame));
}

Msf SubChannel::time(int firstByte) const
{
    return { bcd::decode(qByte(firstByte)), bcd::decode(qByte(firstByte + 1)), bcd::decode(qByte(firstByte + 2)) };
}

Msf SubChannel::relativeTime() const
{
    return time(kRelativeTimeByte);
}

void SubChannel::setRelativeTime(Msf time)
{
    setTime(kRelativeTimeByte, time);
}

Msf SubChannel::absoluteTime() const
{
    return time(kAbsoluteTimeByte);
}

void SubChannel::setAbsoluteTime(Msf time)
{
    setTime(kAbsoluteTimeByte, time);
}

int SubChannel::absoluteFrame() const
{
    return bcd::decode(qByte(kAbsoluteFrameByte));
}

void SubChannel::setAbsoluteFrame(int frame)
{
    setQByte(kAbsoluteFrameByte, bcd::encode(frame));
}

// `count` decimal digits as nibbles from the high nibble of Q byte `firstByte` on.
std::string SubChannel::digits(int firstByte, int count) const
{
    std::string text;
    for (int n = 0; n < count; ++n) {
        std::uint8_t byte = qByte(firstByte + n / 2);
        // Even n takes the high nibble, so 13 digits from byte 1 end on the high nibble of byte 7.
        // A nibble above 9 gives a character past '9'.
        text.push_back(static_cast<char>('0' + (n % 2 == 0 ? byte >> 4 : byte & 0x0F)));
    }
    return text;
}

// Writes `count` digits of `text` (characters that are no digit give 0) and pads the last byte
// with a zero nibble.
void SubChannel::setDigits(int firstByte, std::string_view text, int count)
{
    // (count + 1) / 2 bytes are written: 13 digits fill 7 bytes with the last low nibble 0. A
    // short text is padded with 0 digits.
    for (int k = 0; k < (count + 1) / 2; ++k) {
        auto digit = [&](int n) { return n < count && static_cast<std::size_t>(n) < text.size() ? digitOf(text[n]) : 0; };
        setQByte(firstByte + k, static_cast<std::uint8_t>((digit(2 * k) << 4) | digit(2 * k + 1)));
    }
}

std::string SubChannel::catalogNumber() const
{
    return digits(1, 13);
}

void SubChannel::setCatalogNumber(std::string_view number)
{
    setDigits(1, number, 13);
    // Byte 8 carries no digits in mode 2; checkBcd requires it to be zero.
    setQByte(8, 0);
}

std::string SubChannel::isrc() const
{
    // Bytes 1-4: five 6-bit characters and two zero bits; bytes 5-8: seven digits and a zero nibble.
    std::uint32_t codes = (std::uint32_t { qByte(1) } << 24) | (std::uint32_t { qByte(2) } << 16)
        | (std::uint32_t { qByte(3) } << 8) | qByte(4);
    std::string text;
    // Character n lies in bits 31-6n down to 26-6n of the word from bytes 1-4, which leaves bits
    // 1-0 over.
    for (int n = 0; n < 5; ++n)
        text.push_back(static_cast<char>(0x30 + ((codes >> (26 - 6 * n)) & 0x3F)));
    return text + digits(5, 7);
}

void SubChannel::setIsrc(std::string_view isrc)
{
    std::uint32_t codes = 0;
    for (std::size_t n = 0; n < 5; ++n)
        codes |= static_cast<std::uint32_t>(n < isrc.size() ? isrcCode(isrc[n]) : 0) << (26 - 6 * n);
    for (int k = 0; k < 4; ++k)
        setQByte(1 + k, static_cast<std::uint8_t>(codes >> (24 - 8 * k)));
    // Digits start at the sixth character. A text of five or fewer characters leaves all seven
    // digits 0.
    setDigits(5, isrc.size() > 5 ? isrc.substr(5) : std::string_view {}, 7);
}

std::uint16_t SubChannel::expectedCrc() const
{
    std::array<std::uint8_t, 10> q {};
    for (int k = 0; k < 10; ++k)
        q[k] = qByte(k);
    std::uint16_t crc = crc16(q);
    // The 96-byte format stores the complement: a CRC of 0x1234 becomes 0xEDCB.
    return crcInverted() ? static_cast<std::uint16_t>(~crc) : crc;
}

void SubChannel::computeCrc()
{
    std::uint16_t crc = expectedCrc();
    // High byte first: 0xEDCB puts 0xED in byte 10 and 0xCB in byte 11.
    setQByte(kCrcByte, static_cast<std::uint8_t>(crc >> 8));
    setQByte(kCrcByte + 1, static_cast<std::uint8_t>(crc & 0xFF));
}

bool SubChannel::checkCrc() const
{
    std::uint16_t crc = expectedCrc();
    return qByte(kCrcByte) == (crc >> 8) && qByte(kCrcByte + 1) == (crc & 0xFF);
}

bool SubChannel::checkBcd() const
{
    auto decimal = [this](int first, int last) {
        for (int k = first; k <= last; ++k)
            if (!bcd::isDecimal(qByte(k)))
                return false;
        return true;
    };
    auto highDigitOnly = [this](int k) { return (qByte(k) >> 4) <= 9 && (qByte(k) & 0x0F) == 0; };
    switch (kind()) {
    case QMode::Position: {
        std::uint8_t track = qByte(kTrackByte);
        std::uint8_t point = qByte(kIndexByte);
        // The lead-out track value passes without being decimal. In the lead-in (track 0) the
        // point may also be 0xA0-0xA2.
        bool trackOk = bcd::isDecimal(track) || track == kLeadOutTrack;
        bool pointOk = bcd::isDecimal(point) || (track == 0 && point >= 0xA0 && point <= 0xA2);
        // Bytes 3-9 include byte 6 between the two times, so it must be decimal too.
        return trackOk && pointOk && decimal(kRelativeTimeByte, kAbsoluteFrameByte);
    }
    case QMode::Catalog:
        // Byte 7 holds the thirteenth digit in its high nibble and a zero low nibble.
        return decimal(1, 6) && highDigitOnly(7) && qByte(8) == 0 && decimal(kAbsoluteFrameByte, kAbsoluteFrameByte);
    case QMode::Isrc:
        // The 6-bit characters in bytes 1-4 are not checked. Byte 8 holds the seventh digit and a
        // zero nibble.
        return decimal(5, 7) && highDigitOnly(8) && decimal(kAbsoluteFrameByte, kAbsoluteFrameByte);
    default:
        return true;
    }
}

std::array<std::uint8_t, SubChannel::kQBytes> SubChannel::qData() const
{
    std::array<std::uint8_t, kQBytes> q {};
    for (int k = 0; k < kQBytes; ++k)
        q[k] = qByte(k);
    return q;
}

std::string SubChannel::print() const
{
    std::string fields;
    auto msf = [](Msf t) { return core::text::format("%02d:%02d:%02d", t.minute, t.second, t.frame); };
    switch (kind()) {
    case QMode::Position:
        // Track and index are printed in hex as stored, so lead-in points such as 0xA0 show
        // unchanged.
        fields = core::text::format("track %02X index %02X rel %s abs %s", qByte(kTrackByte), qByte(kIndexByte),
            msf(relativeTime()).c_str(), msf(absoluteTime()).c_str());
        break;
    case QMode::Catalog:
        fields = "catalog " + catalogNumber() + core::text::format(" aframe %02d", absoluteFrame());
        break;
    case QMode::Isrc:
        fields = "isrc " + isrc() + core::text::format(" aframe %02d", absoluteFrame());
        break;
    default:
        break;
    }
    // Control is shifted down to a single hex digit.
    return core::text::format("ctl %X adr %d ", control() >> 4, adr()) + fields + core::text::format(" P %d CRC %s", p() ? 1 : 0, checkCrc() ? "ok" : "bad");
}

}
