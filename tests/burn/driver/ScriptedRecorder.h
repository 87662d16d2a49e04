#pragma once

#include "burn/driver/RecorderDriver.h"
#include "burn/driver/RecorderDriverFactory.h"
#include "emulator/EmulatedDrive.h"
#include "scsi/sg/PassThroughTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zd::test {

// One command as the recorder received it.
struct SentCommand {
    scsi::Cdb cdb;
    std::vector<std::uint8_t> data; // what the host sent (kept only while keepWriteData is set for WRITE)

    std::uint8_t opcode() const { return cdb.opcode(); }
    // WRITE(10): the address (two's complement) and the sector count.
    int lba() const { return static_cast<std::int32_t>(cdb.bigEndian(2, 4)); }
    int sectors() const { return static_cast<int>(cdb.bigEndian(7, 2)); }
};

// A machine without CD devices of its own: the transport lists only the emulated drive.
class NoDevices final : public scsi::DeviceSystem {
public:
    std::vector<std::string> cdBlockDevices() override { return {}; }
    Result<std::vector<scsi::BusNode>> busNodes() override { return Error::unsupported("no sg driver"); }
    Result<std::unique_ptr<scsi::DeviceChannel>> open(std::string const& path, scsi::Access) override
    {
        return Error { ErrorKind::Device, path + " does not exist", -1 };
    }
};

// Every event a driver reports, as text: "lead-in 100/15", "closing 1000/1", "flush", "wait",
// "log! <line>" for error lines and "log <line>" for others.
class RecordedEvents final : public burn::BurnEvents {
public:
    void leadInProgress(long numerator, long denominator) override { calls.push_back("lead-in " + fraction(numerator, denominator)); }
    void closingProgress(long numerator, long denominator) override { calls.push_back("closing " + fraction(numerator, denominator)); }
    void flushingCache() override { calls.emplace_back("flush"); }
    void pleaseWait() override { calls.emplace_back("wait"); }
    void logLine(std::string const& text, bool error) override { calls.push_back((error ? "log! " : "log ") + text); }

    std::vector<std::string> withPrefix(std::string const& prefix) const
    {
        std::vector<std::string> found;
        for (auto const& call : calls) {
            if (call.starts_with(prefix))
                found.push_back(call);
        }
        return found;
    }

    std::vector<std::string> calls;

private:
    static std::string fraction(long numerator, long denominator) { return std::to_string(numerator) + "/" + std::to_string(denominator); }
};

// Counts the driver's waits instead of spending them; `onPause` may set the cancel event.
class CountingPauses final : public burn::DriverPauses {
public:
    bool pause(std::chrono::milliseconds length, core::Event const& cancel) override
    {
        lengths.push_back(length);
        if (onPause)
            onPause(static_cast<int>(lengths.size()));
        return !cancel.isSet();
    }

    std::vector<std::chrono::milliseconds> lengths;
    std::function<void(int)> onPause;
};

// A recorder behind the pass-through transport that answers the recording commands as the test
// sets them up and keeps every command it receives, with the driver of the given kind attached.
class ScriptedRecorder {
public:
    explicit ScriptedRecorder(scsi::RecorderDriverKind kind = scsi::RecorderDriverKind::Mmc, bool cdTextCapable = false)
        : drive(emulator::EmulatedDrive::create())
        , transport(std::make_unique<scsi::PassThroughTransport>(std::make_shared<NoDevices>(), drive, scsi::TransportOptions {}))
    {
        EXPECT_TRUE(transport->open(0, scsi::DeviceList::WritersOnly));
        setLeadInStart({ 97, 26, 66 });
        discInformation[21] = 79;
        discInformation[22] = 59;
        discInformation[23] = 74;
        installHandlers();
        driver = burn::createRecorderDriver({ kind, cdTextCapable }, transport.get());
        driver->setPauses(&pauses);
    }
    ScriptedRecorder(ScriptedRecorder const&) = delete;
    ScriptedRecorder& operator=(ScriptedRecorder const&) = delete;

    void setLeadInStart(disc::Msf start)
    {
        discInformation[17] = static_cast<std::uint8_t>(start.minute);
        discInformation[18] = static_cast<std::uint8_t>(start.second);
        discInformation[19] = static_cast<std::uint8_t>(start.frame);
    }

    // A plan of tracks of these lengths in frames, titled "Track n" by "Artist n".
    void setTracks(std::vector<int> const& frames)
    {
        plan.tracks.clear();
        for (std::size_t i = 0; i < frames.size(); ++i)
            plan.tracks.push_back({ frames[i], 150, "Track " + std::to_string(i + 1), "Artist " + std::to_string(i + 1) });
    }

    // The driver's steps with this recorder's plan and lead-out start. A failed step leaves its
    // error in lastError and its text in `error` (none for a cancel).
    bool prepare(burn::BurnEvents& events, std::string& error, core::Event const& cancel)
    {
        auto result = driver->prepareDisc(plan, events, cancel);
        if (result)
            prepared = *result;
        return took(result ? Status {} : Status { result.error() }, error);
    }
    bool start(burn::BurnEvents& events, std::string& error, core::Event const& cancel)
    {
        return took(driver->startDisc(events, cancel), error);
    }
    bool finish(burn::BurnEvents& events, std::string& error, core::Event const& cancel)
    {
        return took(driver->finishDisc(leadOutStart, events, cancel), error);
    }

    // Plans a fault whose command numbers count from now on (earlier faults are dropped).
    void planFault(emulator::Fault fault)
    {
        drive->clearFaults();
        drive->planFault(std::move(fault));
    }

    std::vector<SentCommand> withOpcode(std::uint8_t opcode) const
    {
        std::vector<SentCommand> found;
        std::copy_if(commands.begin(), commands.end(), std::back_inserter(found), [&](SentCommand const& c) { return c.opcode() == opcode; });
        return found;
    }
    std::vector<int> opcodes() const
    {
        std::vector<int> codes;
        for (auto const& command : commands)
            codes.push_back(command.opcode());
        return codes;
    }

    // The answers. The disc: blank, lead-in from 97:26:66, last lead-out start 79:59:74.
    std::array<std::uint8_t, 34> discInformation {};
    // Mode page 5 as the recorder reports it: PS set, LS_V and track-at-once, multi-session and
    // track mode bits, data block type 8, session format 0x20, then recognisable bytes.
    std::vector<std::uint8_t> writeParametersPage = defaultWriteParameters();
    // The mode parameter header bytes 2 and 3 (medium type, device-specific) and an 8-byte block
    // descriptor in front of the page.
    std::uint8_t mediumType { 0x12 };
    std::uint8_t deviceSpecific { 0x34 };
    // Raw data block types MODE SELECT accepts.
    std::set<int> acceptedBlockTypes { 1, 2, 3 };
    // Sense data of the next TEST UNIT READY commands; ready once they are used up.
    std::deque<scsi::SenseData> testUnitReadyAnswers;
    // Sense data of every SYNCHRONIZE CACHE, when set.
    std::optional<scsi::SenseData> synchronizeCacheAnswer;
    bool keepWriteData { true };
    // Sees every WRITE(10) as it arrives, data included (whether or not it is kept).
    std::function<void(scsi::Cdb const&, std::span<std::uint8_t const>)> onWrite;

    std::vector<SentCommand> commands;
    // What the driver is asked to burn, what it found on the disc, and how its last step failed.
    burn::BurnPlan plan;
    int leadOutStart { 0 };
    std::optional<burn::PreparedDisc> prepared;
    std::optional<Error> lastError;
    CountingPauses pauses;
    std::shared_ptr<emulator::EmulatedDrive> drive;
    std::unique_ptr<scsi::Transport> transport;
    std::unique_ptr<burn::RecorderDriver> driver;

    static std::vector<std::uint8_t> defaultWriteParameters()
    {
        std::vector<std::uint8_t> page(52, 0);
        page[0] = 0x85;
        page[1] = 0x32;
        page[2] = 0x21;
        page[3] = 0xC4;
        page[4] = 0x08;
        page[8] = 0x20;
        for (std::size_t i = 9; i < page.size(); ++i)
            page[i] = static_cast<std::uint8_t>(i);
        return page;
    }

private:
    bool took(Status const& status, std::string& error)
    {
        if (status) {
            lastError.reset();
            return true;
        }
        lastError = status.error();
        error = status.error().kind == ErrorKind::Cancelled ? std::string() : status.error().text;
        return false;
    }

    static emulator::CommandReply checkCondition(scsi::SenseData const& sense)
    {
        emulator::CommandReply reply;
        reply.sense = sense;
        return reply;
    }

    void record(emulator::CommandContext const& context, bool keepData = true)
    {
        SentCommand command { context.cdb, {} };
        if (keepData)
            command.data.assign(context.out.begin(), context.out.end());
        commands.push_back(std::move(command));
    }

    emulator::CommandReply modeSense(emulator::CommandContext& context)
    {
        record(context);
        if ((context.cdb.bytes[2] & 0x3F) != 0x05)
            return emulator::CommandReply::check(scsi::sense::kIllegalRequest, 0x24, 0x00);
        std::vector<std::uint8_t> reply { 0, 0, mediumType, deviceSpecific, 0, 0, 0, 8 };
        for (int i = 0; i < 8; ++i)
            reply.push_back(static_cast<std::uint8_t>(0xB0 + i));
        reply.insert(reply.end(), writeParametersPage.begin(), writeParametersPage.end());
        reply[1] = static_cast<std::uint8_t>(reply.size() - 2);
        return context.sendData(reply, context.cdb.bigEndian(7, 2));
    }

    emulator::CommandReply modeSelect(emulator::CommandContext& context)
    {
        record(context);
        auto const& out = context.out;
        if (out.size() < 8)
            return emulator::CommandReply::check(scsi::sense::kIllegalRequest, 0x1A, 0x00);
        std::size_t pageStart = 8 + ((std::size_t { out[6] } << 8) | out[7]);
        if (out.size() < pageStart + 9)
            return emulator::CommandReply::check(scsi::sense::kIllegalRequest, 0x1A, 0x00);
        int writeType = out[pageStart + 2] & 0x0F;
        int blockType = out[pageStart + 4] & 0x0F;
        if (writeType == 3 && !acceptedBlockTypes.contains(blockType))
            return emulator::CommandReply::check(scsi::sense::kIllegalRequest, 0x26, 0x00);
        return emulator::CommandReply::good();
    }

    void installHandlers()
    {
        auto good = [this](emulator::CommandContext& context) {
            record(context);
            return emulator::CommandReply::good();
        };
        for (std::uint8_t opcode : { 0x1B, 0x54, 0x5D, 0xBB })
            drive->setHandler(opcode, good);
        drive->setHandler(0x2A, [this](emulator::CommandContext& context) {
            record(context, keepWriteData);
            if (onWrite)
                onWrite(context.cdb, context.out);
            return emulator::CommandReply::good();
        });
        drive->setHandler(0x00, [this](emulator::CommandContext& context) {
            record(context);
            if (testUnitReadyAnswers.empty())
                return emulator::CommandReply::good();
            scsi::SenseData sense = testUnitReadyAnswers.front();
            testUnitReadyAnswers.pop_front();
            return checkCondition(sense);
        });
        drive->setHandler(0x35, [this](emulator::CommandContext& context) {
            record(context);
            return synchronizeCacheAnswer ? checkCondition(*synchronizeCacheAnswer) : emulator::CommandReply::good();
        });
        drive->setHandler(0x51, [this](emulator::CommandContext& context) {
            record(context);
            return context.sendData(discInformation, context.cdb.bigEndian(7, 2));
        });
        drive->setHandler(0x52, [this](emulator::CommandContext& context) {
            record(context);
            std::array<std::uint8_t, 16> reply {};
            return context.sendData(reply, context.cdb.bigEndian(7, 2));
        });
        drive->setHandler(0x5A, [this](emulator::CommandContext& context) { return modeSense(context); });
        drive->setHandler(0x55, [this](emulator::CommandContext& context) { return modeSelect(context); });
    }
};

// The arguments a burn passes to the driver's operations.
struct Burn {
    RecordedEvents events;
    std::string error;
    core::Event cancel;
};

inline bool prepareAndStart(ScriptedRecorder& recorder, Burn& burn)
{
    return recorder.prepare(burn.events, burn.error, burn.cancel) && recorder.start(burn.events, burn.error, burn.cancel);
}

}
