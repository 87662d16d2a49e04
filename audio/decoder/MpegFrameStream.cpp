/*
 * Opens a file at its first frame and builds a frame reader and finder on it, each from the one
 * before. It then initializes the decoder from the first frame found and records each failure in
 * m_error.
 */
#include "audio/decoder/MpegFrameStream.h"

#include "audio/frames/MpegFileStart.h"

namespace zd::audio {

MpegFrameStream::Failure MpegFrameStream::open(std::filesystem::path const& path, int resyncLimit, DecoderCodes codes)
{
    auto file = openAtFirstFrame(path, resyncLimit);
    if (!file.ok()) {
        m_error = file.error();
        return Failure::Open;
    }
    m_file.emplace(std::move(file.value()));
    auto reader = FrameReader::create(*m_file);
    if (!reader.ok()) {
        m_error = reader.error();
        return Failure::Memory;
    }
    m_reader.emplace(std::move(reader.value()));
    m_finder.emplace(*m_reader, resyncLimit);

    auto first = m_finder->next();
    if (!first.ok()) {
        m_error = first.error();
        // A format error from the search counts as no frame; any other error counts as a failed
        // read.
        return first.error().kind == ErrorKind::Format ? Failure::NoFrame : Failure::Read;
    }
    // The search succeeded but found no frame at all.
    if (!first.value()) {
        m_error = Error::format("no MPEG audio frame in " + path.string());
        return Failure::NoFrame;
    }
    FoundFrame const& frame = *first.value();
    m_firstHeader = frame.header;
    // The transform code is passed as 0; decoderInit ignores it.
    if (!m_decoder.decoderInit(frame.header, frame.length, codes.reduction, 0, codes.convert, codes.frequencyLimit)) {
        m_error = Error::unsupported("the first frame of " + path.string() + " cannot be decoded");
        return Failure::Decoder;
    }
    m_decoder.decoderInfo(m_info);
    return Failure::None;
}

}
