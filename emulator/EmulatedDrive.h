#pragma once

#include "emulator/DiscImage.h"
#include "emulator/FaultPlan.h"
#include "emulator/recorder/RecorderOptions.h"
#include "emulator/recorder/Refusal.h"
#include "scsi/transport/DeviceSystem.h"

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zd::emulator {

// What the emulated drive says about itself in INQUIRY and mode page 2A.
struct EmulatedIdentity {
    std::string vendor { "ZUDEVADU" };
    std::string product { "Image Recorder" };
    std::string revision { "1.20" };
    bool writer { true };
};

enum class TrayState { Closed, Open };

struct RecorderState;

// The drive's mechanical and medium state, which command handlers read and change.
struct DriveState {
    TrayState tray { TrayState::Closed };
    // The disc in the tray; none when the tray is open or the image could not be read.
    std::shared_ptr<DiscImage> disc;
    // The image a load puts back into the tray (the setting ImageDisc), and why it could not be
    // read the last time.
    std::filesystem::path discSource;
    std::optional<Error> discError;
    bool removalPrevented { false };
    bool playing { false };
    std::int32_t playStart { 0 };
    std::int32_t playEnd { 0 };
    // Mode pages by page code, as MODE SENSE returns them (page code and length bytes included).
    std::map<std::uint8_t, std::vector<std::uint8_t>> modePages;
    // The recording side of a writer (emulator/recorder); none in a reader.
    std::shared_ptr<RecorderState> recorder;
};

// Closes the tray on the disc source: the disc is read again from its image, and when that
// fails the tray stays empty with the reason kept.
void loadDiscInto(DriveState& state);
// Opens the tray: the disc comes out, play stops.
void ejectDiscFrom(DriveState& state);

// What a command handler reports: good status with the count of data bytes moved to the host, or
// CHECK CONDITION with sense data, or a failure of the transfer itself (a data phase that does not
// fit the host's buffer).
struct CommandReply {
    std::size_t transferred { 0 };
    std::optional<scsi::SenseData> sense;
    std::optional<std::string> transferFailure;
    std::string explanation; // with sense: the cause in words (the emulated drive knows it)

    static CommandReply good(std::size_t transferred = 0) { return { transferred, std::nullopt, std::nullopt, {} }; }
    static CommandReply check(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
    {
        return { 0, scsi::SenseData::make(key, asc, ascq), std::nullopt, {} };
    }
    static CommandReply failedTransfer(std::string why) { return { 0, std::nullopt, std::move(why), {} }; }
};

class EmulatedDrive;

// One command as a handler sees it.
struct CommandContext {
    EmulatedDrive& drive;
    DriveState& state;
    scsi::Cdb const& cdb;
    std::span<std::uint8_t> in;        // the host's buffer for data from the device
    std::span<std::uint8_t const> out; // data the host sends

    // Copies `reply` into the host's buffer, cut to `allocationLength` and to the buffer.
    CommandReply sendData(std::span<std::uint8_t const> reply, std::size_t allocationLength) const;
};

// An in-process MMC device. As a reader it plays a disc image (a CUE sheet with BINARY files of
// 2352-byte audio sectors); commands are dispatched by operation code to handlers, so the
// recording commands plug in beside the reading ones. Faults can be planned for tests. Commands
// from several threads are carried out one at a time.
class EmulatedDrive final : public scsi::InProcessDevice, public std::enable_shared_from_this<EmulatedDrive> {
public:
    using Handler = std::function<CommandReply(CommandContext&)>;

    // A drive with its tray closed on the image `discSource` (none when empty).
    static std::shared_ptr<EmulatedDrive> create(EmulatedIdentity identity = {}, std::filesystem::path discSource = {});

    std::unique_ptr<scsi::DeviceChannel> connect() override;

    // Carries out one command as a device would.
    scsi::Submission execute(scsi::ScsiRequest const& request);

    // Sets or replaces the handler of an operation code. Handlers run while the drive is busy with
    // their command: they change the drive through their context, not through these methods.
    void setHandler(std::uint8_t opcode, Handler handler);
    // The handler of an operation code (empty when none), to wrap it in another.
    Handler handlerOf(std::uint8_t opcode) const;

    // Puts the image into the tray and closes it; also what a load command puts back.
    Status insertDisc(std::filesystem::path const& cuePath);
    // Re-reads the disc source into the closed tray (the load of START STOP UNIT).
    void loadTray();
    void openTray();

    EmulatedIdentity const& identity() const { return m_identity; }
    // A copy of the state, for looking at it from outside a command.
    TrayState tray() const;
    bool hasDisc() const;
    std::optional<Error> discError() const;
    // The notes of the disc in the tray (DiscImage::notes); none without a disc.
    std::vector<std::string> discNotes() const;

    // The recording side (a writer only; defined in recorder/RecorderDrive.cpp). Closed discs
    // go to the options' image folder; a blank disc is the options' kind unless one is given.
    void setRecorderOptions(RecorderOptions options);
    // Puts a blank CD-R into the tray and closes it (the user's hand: a written disc goes out).
    Status insertBlankDisc(std::optional<BlankDisc> disc = std::nullopt);
    // The image of the disc closed last, and the recorder's last refusal with its reason.
    std::optional<RecordedImage> lastRecordedImage() const;
    std::optional<Refusal> lastRefusal() const;

    void planFault(Fault fault);
    void clearFaults();
    // How many commands with this operation code reached the drive.
    int commandCount(std::uint8_t opcode) const;

    EmulatedDrive(EmulatedIdentity identity, std::filesystem::path discSource);

private:
    void enableRecorder();

    mutable std::mutex m_mutex;
    EmulatedIdentity m_identity;
    DriveState m_state;
    std::map<std::uint8_t, Handler> m_handlers;
    FaultPlan m_faults;
    bool m_gone { false };
    std::array<int, 256> m_counts {};
};

// The handlers of the reading side: TEST UNIT READY, INQUIRY, MODE SENSE(10), READ TOC, READ CD,
// READ(10), the vendor audio reads 0xD4 and 0xD8, PLAY AUDIO, START STOP UNIT, PREVENT ALLOW
// MEDIUM REMOVAL.
void installReaderCommands(EmulatedDrive& drive);

}
