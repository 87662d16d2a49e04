/*
 * Runs an in-process MMC drive. Each command arrives through an EmulatedChannel and reaches
 * execute, which counts it and gives the fault plan the first say. It then dispatches the command
 * by operation code to a handler, which works on the shared DriveState through a CommandContext.
 * Every public method takes m_mutex, so commands and outside queries never interleave.
 */
#include "emulator/EmulatedDrive.h"

#include "core/text/Text.h"
#include "emulator/MmcReplies.h"

#include <algorithm>
#include <vector>

namespace zd::emulator {

namespace {

// Every submission goes straight to execute, and the shared pointer keeps the drive alive while
// any channel exists.
class EmulatedChannel final : public scsi::DeviceChannel {
public:
    explicit EmulatedChannel(std::shared_ptr<EmulatedDrive> drive) : m_drive(std::move(drive)) { }
    scsi::Submission submit(scsi::ScsiRequest const& request) override { return m_drive->execute(request); }
    // The transport numbers the emulated drive itself, after the adapters of the machine.
    Result<scsi::ScsiAddress> address() override { return scsi::ScsiAddress {}; }

private:
    std::shared_ptr<EmulatedDrive> m_drive;
};

}

CommandReply CommandContext::sendData(std::span<std::uint8_t const> reply, std::size_t allocationLength) const
{
    // Example: a 96-byte reply with allocation length 36 and a 255-byte buffer copies 36 bytes and
    // reports good(36); the copy never runs past the host's buffer.
    std::size_t length = std::min({ reply.size(), allocationLength, in.size() });
    std::copy_n(reply.begin(), length, in.begin());
    return CommandReply::good(length);
}

std::shared_ptr<EmulatedDrive> EmulatedDrive::create(EmulatedIdentity identity, std::filesystem::path discSource)
{
    return std::make_shared<EmulatedDrive>(std::move(identity), std::move(discSource));
}

EmulatedDrive::EmulatedDrive(EmulatedIdentity identity, std::filesystem::path discSource)
    : m_identity(std::move(identity))
{
    m_state.modePages[scsi::mmc::kCapabilitiesPage] = capabilitiesPage(m_identity.writer);
    m_state.discSource = std::move(discSource);
    loadDiscInto(m_state);
    // Reader handlers go in before the recorder's, so a handler set later for the same operation
    // code replaces the reader's one, and handlerOf can still fetch the reader's one to wrap it.
    installReaderCommands(*this);
    if (m_identity.writer)
        enableRecorder();
}

std::unique_ptr<scsi::DeviceChannel> EmulatedDrive::connect()
{
    // shared_from_this needs the drive to be owned by a shared_ptr, as create makes it; a drive
    // built any other way throws std::bad_weak_ptr here.
    return std::make_unique<EmulatedChannel>(shared_from_this());
}

void EmulatedDrive::setHandler(std::uint8_t opcode, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[opcode] = std::move(handler);
}

EmulatedDrive::Handler EmulatedDrive::handlerOf(std::uint8_t opcode) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_handlers.find(opcode);
    return found == m_handlers.end() ? Handler {} : found->second;
}

void loadDiscInto(DriveState& state)
{
    // Disc and error are cleared before the image is read. A failed open therefore leaves a
    // closed, empty tray holding only the new error, and an empty source leaves it empty with no
    // error.
    state.tray = TrayState::Closed;
    state.disc.reset();
    state.discError.reset();
    state.playing = false;
    if (state.discSource.empty())
        return;
    auto image = DiscImage::open(state.discSource);
    if (!image.ok()) {
        state.discError = image.error();
        return;
    }
    state.disc = std::make_shared<DiscImage>(std::move(image.value()));
}

void ejectDiscFrom(DriveState& state)
{
    // The source and any earlier error stay, so a later loadTray reads the same image again.
    state.tray = TrayState::Open;
    state.disc.reset();
    state.playing = false;
}

void EmulatedDrive::loadTray()
{
    std::lock_guard lock(m_mutex);
    loadDiscInto(m_state);
}

void EmulatedDrive::openTray()
{
    std::lock_guard lock(m_mutex);
    ejectDiscFrom(m_state);
}

Status EmulatedDrive::insertDisc(std::filesystem::path const& cuePath)
{
    std::lock_guard lock(m_mutex);
    m_state.discSource = cuePath;
    loadDiscInto(m_state);
    if (m_state.discError)
        return *m_state.discError;
    return {};
}

TrayState EmulatedDrive::tray() const
{
    std::lock_guard lock(m_mutex);
    return m_state.tray;
}

bool EmulatedDrive::hasDisc() const
{
    std::lock_guard lock(m_mutex);
    return m_state.disc != nullptr;
}

std::optional<Error> EmulatedDrive::discError() const
{
    std::lock_guard lock(m_mutex);
    return m_state.discError;
}

std::vector<std::string> EmulatedDrive::discNotes() const
{
    std::lock_guard lock(m_mutex);
    return m_state.disc ? m_state.disc->notes() : std::vector<std::string> {};
}

void EmulatedDrive::planFault(Fault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.add(std::move(fault));
}

void EmulatedDrive::clearFaults()
{
    std::lock_guard lock(m_mutex);
    // Clearing also resets m_gone, so a drive that met a DeviceGone fault answers commands again,
    // and the plan's counters restart from here.
    m_faults.clear();
    m_gone = false;
}

int EmulatedDrive::commandCount(std::uint8_t opcode) const
{
    std::lock_guard lock(m_mutex);
    return m_counts[opcode];
}

scsi::Submission EmulatedDrive::execute(scsi::ScsiRequest const& request)
{
    // The lock is held for the whole command, handler included, so a handler calling a locking
    // method of the drive would deadlock on this non-recursive mutex; that is also why m_handlers
    // is searched directly below instead of through handlerOf.
    std::lock_guard lock(m_mutex);
    std::uint8_t opcode = request.cdb.opcode();
    // Counting comes before the gone check, so commandCount includes commands refused after the
    // device vanished.
    ++m_counts[opcode];
    if (m_gone)
        return scsi::Submission::failed("the device is gone");

    // Any fault but ShortData answers the command without running its handler, so the drive's
    // state stays as it was.
    auto fault = m_faults.next(opcode);
    if (fault) {
        switch (fault->action) {
        case FaultAction::CheckCondition: {
            scsi::Submission submission;
            submission.delivered = true;
            submission.status = scsi::kStatusCheckCondition;
            submission.sense = fault->sense;
            return submission;
        }
        case FaultAction::TransferFailure:
            return scsi::Submission::failed("the transfer failed");
        case FaultAction::Timeout:
            return scsi::Submission::failed(core::text::format("the device did not finish the command within %lld seconds",
                static_cast<long long>(request.timeout.count())));
        case FaultAction::DeviceGone:
            m_gone = true;
            return scsi::Submission::failed("the device is gone");
        case FaultAction::ReplaceData: {
            scsi::Submission submission;
            submission.delivered = true;
            submission.transferred = std::min(fault->data.size(), request.inData.size());
            std::copy_n(fault->data.begin(), submission.transferred, request.inData.begin());
            return submission;
        }
        case FaultAction::ShortData:
            break;
        }
    }

    // For ShortData the host's buffer is copied before the handler writes into it, so the bytes
    // past the cut can be put back.
    std::vector<std::uint8_t> before;
    if (fault && fault->action == FaultAction::ShortData)
        before.assign(request.inData.begin(), request.inData.end());

    CommandReply reply;
    auto handler = m_handlers.find(opcode);
    if (handler == m_handlers.end()) {
        reply = CommandReply::check(scsi::sense::kIllegalRequest, 0x20, 0x00);
    } else {
        CommandContext context { *this, m_state, request.cdb, request.inData, request.outData };
        reply = handler->second(context);
    }
    if (reply.transferFailure)
        return scsi::Submission::failed(*reply.transferFailure);

    scsi::Submission submission;
    submission.delivered = true;
    submission.transferred = reply.transferred;
    if (reply.sense) {
        submission.status = scsi::kStatusCheckCondition;
        submission.sense = *reply.sense;
        submission.explanation = std::move(reply.explanation);
        // A command ending in CHECK CONDITION reports no data moved, whatever the handler counted.
        submission.transferred = 0;
    }
    // Example: a handler that moves 2352 bytes under a ShortData length of 100 reports 100
    // transferred, and bytes 100 onward hold what they held before; a length at or above the
    // amount moved changes nothing.
    if (fault && fault->action == FaultAction::ShortData && fault->length < submission.transferred) {
        // The device stopped early: the host's buffer keeps what it held past the bytes sent.
        std::copy(before.begin() + static_cast<std::ptrdiff_t>(fault->length), before.end(),
            request.inData.begin() + static_cast<std::ptrdiff_t>(fault->length));
        submission.transferred = fault->length;
    }
    return submission;
}

}
