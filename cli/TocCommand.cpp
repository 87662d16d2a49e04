/*
 * Implements the toc command: it opens a reader device, reads the table of contents twice, once in
 * LBA and once in MSF addressing, checks that the two agree and prints them as a table or as JSON.
 * Track numbers, types, start sectors and lengths come from the LBA reply, while the MSF start
 * column is taken from the MSF reply at the same index, which is why the agreement check has to
 * pass first.
 */
#include "cli/Args.h"
#include "cli/DeviceAccess.h"
#include "core/app/Application.h"
#include "core/text/Json.h"
#include "core/text/Text.h"
#include "disc/toc/DiscToc.h"

#include <iostream>

namespace zd::cli {

namespace {

// Each field is zero-padded to at least two digits.
std::string msfText(int minute, int second, int frame) { return core::text::format("%02d:%02d:%02d", minute, second, frame); }
std::string msfText(disc::Msf time) { return msfText(time.minute, time.second, time.frame); }

// A length in sectors as minutes, seconds and frames.
std::string lengthText(std::int32_t sectors)
{
    // Minutes are not wrapped, while seconds are taken modulo 60; a length of kFramesPerMinute +
    // kFramesPerSecond + 1 sectors prints as "01:01:01".
    return msfText(sectors / disc::Msf::kFramesPerMinute, sectors / disc::Msf::kFramesPerSecond % 60, sectors % disc::Msf::kFramesPerSecond);
}

// The type column: the CONTROL nibble's data bit, as READ TOC reports it.
char const* typeText(disc::DiscTocTrack const& track) { return (track.adrControl & disc::kControlDataTrack) != 0 ? "data" : "audio"; }

void printJson(scsi::DeviceRecord const& device, disc::DiscToc const& lba, disc::DiscToc const& msf)
{
    std::cout << "{\n  \"device\": " << core::json::quote(scsi::displayName(device)) << ",\n  \"firstTrack\": " << lba.firstTrack()
              << ",\n  \"lastTrack\": " << lba.lastTrack() << ",\n  \"tracks\": [";
    char const* separator = "\n";
    for (std::size_t i = 0; i < lba.tracks.size(); ++i) {
        auto const& track = lba.tracks[i];
        std::cout << separator << core::text::format("    { \"number\": %d, \"type\": \"%s\", \"control\": %d, \"startLba\": %d, \"startMsf\": \"%s\", \"sectors\": %d, \"length\": \"%s\" }",
            track.number, typeText(track), track.adrControl & 0x0F, track.startLba, msfText(msf.tracks[i].startMsf()).c_str(),
            lba.trackLength(i), lengthText(lba.trackLength(i)).c_str());
        separator = ",\n";
    }
    // The lead-out is written as its own object after the track array.
    std::cout << core::text::format("\n  ],\n  \"leadOut\": { \"lba\": %d, \"msf\": \"%s\" }\n}\n", lba.leadOutLba, msfText(msf.leadOutMsf()).c_str());
}

void printText(scsi::DeviceRecord const& device, disc::DiscToc const& lba, disc::DiscToc const& msf)
{
    std::cout << "Device: " << scsi::displayName(device) << '\n'
              << core::text::format("Tracks %d to %d\n", lba.firstTrack(), lba.lastTrack())
              << "Track  Type   Start LBA  Start MSF  Sectors  Length\n";
    for (std::size_t i = 0; i < lba.tracks.size(); ++i) {
        auto const& track = lba.tracks[i];
        std::cout << core::text::format("%5d  %-5s  %9d  %s  %7d  %s\n", track.number, typeText(track), track.startLba,
            msfText(msf.tracks[i].startMsf()).c_str(), lba.trackLength(i), lengthText(lba.trackLength(i)).c_str());
    }
    std::cout << core::text::format("Lead-out      %9d  %s\n", lba.leadOutLba, msfText(msf.leadOutMsf()).c_str())
              << core::text::format("Total length %s (%d sectors)\n", lengthText(lba.leadOutLba - lba.tracks.front().startLba).c_str(),
                     lba.leadOutLba - lba.tracks.front().startLba);
}

}

int runToc(Args& args)
{
    bool asJson = args.flag("--json");
    auto index = args.intOption("--device");
    auto words = args.positionals();
    if (args.failed())
        return usageError("toc", args.error());
    if (!words.empty())
        return usageError("toc", "unexpected \"" + words[0] + "\"");

    auto startup = core::startUp(core::AppPaths::forRunningProgram());
    // With no --device the default reader device is opened.
    auto opened = openDevice(startup.settings, index, DefaultDevice::Reader);
    if (!opened.ok())
        return fail(opened.error().text);
    opened->printDiscNotes();
    auto& transport = *opened->transport;
    auto lba = transport.readTocReply(scsi::TocAddressing::Lba);
    // MSF is read only if LBA succeeded; otherwise msf copies lba's failed reply, so the error
    // shown below is the LBA one.
    auto msf = lba.ok() ? transport.readTocReply(scsi::TocAddressing::Msf) : lba;
    if (!lba.ok() || !msf.ok()) {
        // The message is taken from whichever reply failed, with LBA checked first.
        std::string why = (lba.ok() ? msf : lba).error().text;
        // A reason why no disc is present is added on its own line when there is one.
        if (auto reason = opened->missingDiscReason(); !reason.empty())
            why += "\n" + reason;
        return fail(scsi::displayName(opened->device()) + ": " + why);
    }
    // The two forms come from two commands; a drive that answers them differently is not trusted.
    bool agree = lba->tracks.size() == msf->tracks.size() && lba->leadOutLba == msf->leadOutLba;
    for (std::size_t i = 0; agree && i < lba->tracks.size(); ++i)
        agree = lba->tracks[i].startLba == msf->tracks[i].startLba;
    if (!agree)
        return fail(scsi::displayName(opened->device()) + ": the drive reports its table of contents differently in LBA and MSF form");

    if (asJson)
        printJson(opened->device(), *lba, *msf);
    else
        printText(opened->device(), *lba, *msf);
    // JSON and text output both exit with 0.
    return 0;
}

}
