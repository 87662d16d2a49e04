#pragma once

#include "scsi/transport/Sense.h"

#include <cstdint>
#include <string>

namespace zd::emulator {

// Why the emulated recorder turned a command down: the sense a recorder gives (key, additional
// sense code and qualifier, MMC) and a sentence for diagnostics and tests.
struct Refusal {
    std::uint8_t key { 0 };
    std::uint8_t asc { 0 };
    std::uint8_t ascq { 0 };
    std::string why;

    scsi::SenseData sense() const { return scsi::SenseData::make(key, asc, ascq); }
};

namespace refuse {

// ILLEGAL REQUEST, 1A/00: the parameter list length does not fit the data.
inline Refusal parameterListLength(std::string why) { return { scsi::sense::kIllegalRequest, 0x1A, 0x00, std::move(why) }; }
// ILLEGAL REQUEST, 21/00: an address outside the medium.
inline Refusal outOfRange(std::string why) { return { scsi::sense::kIllegalRequest, 0x21, 0x00, std::move(why) }; }
// ILLEGAL REQUEST, 21/02: not the address the recorder writes next.
inline Refusal invalidAddressForWrite(std::string why) { return { scsi::sense::kIllegalRequest, 0x21, 0x02, std::move(why) }; }
// ILLEGAL REQUEST, 24/00: a field of the command block.
inline Refusal invalidFieldInCdb(std::string why) { return { scsi::sense::kIllegalRequest, 0x24, 0x00, std::move(why) }; }
// ILLEGAL REQUEST, 26/00: a field of the data the host sent (mode page, cue sheet, sub-channel).
inline Refusal invalidFieldInParameters(std::string why) { return { scsi::sense::kIllegalRequest, 0x26, 0x00, std::move(why) }; }
// ILLEGAL REQUEST, 2C/00: the command comes before what it needs, or after the disc was closed.
inline Refusal sequenceError(std::string why) { return { scsi::sense::kIllegalRequest, 0x2C, 0x00, std::move(why) }; }
// ILLEGAL REQUEST, 64/00: data of a block size or kind the area being written does not take.
inline Refusal illegalModeForTrack(std::string why) { return { scsi::sense::kIllegalRequest, 0x64, 0x00, std::move(why) }; }
// MEDIUM ERROR, 0C/00: the image could not be stored.
inline Refusal writeError(std::string why) { return { scsi::sense::kMediumError, 0x0C, 0x00, std::move(why) }; }
// DATA PROTECT, 27/00: the image folder cannot be written.
inline Refusal writeProtected(std::string why) { return { 0x07, 0x27, 0x00, std::move(why) }; }

}

}
