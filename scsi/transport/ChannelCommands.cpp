/*
 * The lowest steps of running a command on an open DeviceChannel. submitOn rejects command blocks
 * of impossible length. judge sorts a Submission into good status, CHECK CONDITION or failure.
 * readModePageOn joins them with the MODE SENSE(10) builder and parser. commandError turns any
 * result that did not end well into a device error.
 */
#include "scsi/transport/ChannelCommands.h"

#include "core/text/Text.h"
#include "scsi/transport/CommandBlocks.h"

#include <algorithm>
#include <vector>

namespace zd::scsi {

Submission submitOn(DeviceChannel& channel, ScsiRequest const& request)
{
    // A block of 0 or more than 16 bytes never reaches the channel; it comes back as a submission
    // that was not delivered.
    if (request.cdb.length < 1 || request.cdb.length > Cdb::kMaxLength)
        return Submission::failed(core::text::format("a command block of %d bytes cannot be sent", request.cdb.length));
    return channel.submit(request);
}

CommandResult judge(Submission const& submission)
{
    CommandResult result;
    result.transferred = submission.transferred;
    if (!submission.delivered) {
        result.failure = submission.failure;
        return result;
    }
    switch (submission.status) {
    case scsi::kStatusGood:
        result.status = ScsiStatus::Good;
        break;
    case scsi::kStatusCheckCondition:
        result.status = ScsiStatus::CheckCondition;
        result.sense = submission.sense;
        result.explanation = submission.explanation;
        break;
    // Any other status, such as BUSY 0x08, becomes a failure text like "status 0x08".
    default:
        result.failure = core::text::format("the device answered with status 0x%02X", submission.status);
        break;
    }
    return result;
}

Error commandError(std::string const& what, CommandResult const& result)
{
    return Error { ErrorKind::Device, what + ": " + result.reason(), -1 };
}

Result<ModePage> readModePageOn(DeviceChannel& channel, std::uint8_t page, int wantedLength)
{
    // The buffer matches the allocation length modeSense10Cdb puts in the block. For example, page
    // 2A with 32 wanted bytes gets 140 bytes. Only the bytes actually transferred are parsed.
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(wantedLength + scsi::kModeSenseSlack));
    auto request = ScsiRequest::reading(modeSense10Cdb(page, wantedLength), reply);
    auto result = judge(submitOn(channel, request));
    if (!result.good())
        return commandError(core::text::format("MODE SENSE of page %02X failed", page), result);
    return parseModeSense10(std::span(reply).first(std::min(result.transferred, reply.size())), wantedLength);
}

}
