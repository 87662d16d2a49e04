#pragma once

#include "audio/decoder/MpegDecoder.h"
#include "audio/frames/FrameFinder.h"
#include "audio/frames/FrameReader.h"
#include "audio/frames/InputFile.h"
#include "core/base/Error.h"

#include <filesystem>
#include <optional>

namespace zd::audio {

// The decoder codes a decoding job passes to decoderInit.
struct DecoderCodes {
    int reduction { kReductionFull };
    int convert { kConvertAsCoded };
    int frequencyLimit { 24000 };
};

// An MPEG audio file opened for decoding, the way every decoding job opens one: past its ID3v2
// tag and its Xing/Info frame, the first frame found within the resync limit, and a decoder
// prepared from that frame. Callers walk the frames with finder() and decode them with
// decoder(); they name the failures of opening in their own words.
class MpegFrameStream {
public:
    enum class Failure {
        None,
        Open,    // the file cannot be opened or read up to its first frame
        Memory,  // the frame buffer cannot be allocated
        Read,    // a read failed while looking for the first frame
        NoFrame, // no frame header within the resync limit, or none at all
        Decoder, // the decoder refuses the first frame
    };

    Failure open(std::filesystem::path const& path, int resyncLimit, DecoderCodes codes = {});
    // What went wrong in the layer below, for messages that name it.
    Error const& error() const { return m_error; }

    FrameHeader const& firstHeader() const { return m_firstHeader; }
    StreamInfo const& info() const { return m_info; }
    FrameFinder& finder() { return *m_finder; }
    MpegDecoder& decoder() { return m_decoder; }

private:
    std::optional<InputFile> m_file;
    std::optional<FrameReader> m_reader;
    std::optional<FrameFinder> m_finder;
    MpegDecoder m_decoder;
    FrameHeader m_firstHeader;
    StreamInfo m_info;
    Error m_error;
};

}
