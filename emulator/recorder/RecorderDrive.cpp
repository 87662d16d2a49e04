/*
 * Gives an emulated drive its recording side: setting the options, loading a blank disc, and
 * reporting what the last session closed or refused. Each method holds the drive's mutex. Each one
 * does nothing, returns nothing or reports unsupported when the drive has no recorder state.
 */
#include "emulator/EmulatedDrive.h"
#include "emulator/recorder/RecorderState.h"

namespace zd::emulator {

void EmulatedDrive::setRecorderOptions(RecorderOptions options)
{
    std::lock_guard lock(m_mutex);
    if (!m_state.recorder)
        return;
    m_state.recorder->options = std::move(options);
}

Status EmulatedDrive::insertBlankDisc(std::optional<BlankDisc> disc)
{
    std::lock_guard lock(m_mutex);
    if (!m_state.recorder)
        return Error::unsupported("The drive " + m_identity.product + " does not record discs.");
    auto& recorder = *m_state.recorder;
    // The old disc leaves first so that settleRecorder can end its session and spoil it if sectors
    // were written, before the blank takes its place.
    ejectDiscFrom(m_state);
    settleRecorder(m_state);
    recorder.session.reset();
    // Without an argument, the blank disc is the one in the options.
    recorder.disc = disc.value_or(recorder.options.blankDisc);
    recorder.medium = RecorderMedium::Blank;
    m_state.discSource.clear();
    loadDiscInto(m_state);
    return {};
}

std::optional<RecordedImage> EmulatedDrive::lastRecordedImage() const
{
    std::lock_guard lock(m_mutex);
    return m_state.recorder ? m_state.recorder->lastImage : std::nullopt;
}

std::optional<Refusal> EmulatedDrive::lastRefusal() const
{
    std::lock_guard lock(m_mutex);
    return m_state.recorder ? m_state.recorder->lastRefusal : std::nullopt;
}

}
