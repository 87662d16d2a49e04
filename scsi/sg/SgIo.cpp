/*
 * Sends one command through the Linux SG_IO ioctl in three steps. prepareSgIo points the header at
 * the SgIoCommand's own cdb and sense arrays and at the request's data buffer. submitSgIo runs the
 * ioctl. interpretSgIo turns the filled header into a Submission. A submission counts as delivered
 * only when the ioctl succeeded and neither host nor driver reported an error or a time-out.
 */
#include "scsi/sg/SgIo.h"

#include "core/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

namespace zd::scsi {

namespace {

// Host adapter and driver codes of the Linux SCSI midlayer.
constexpr unsigned kHostOk = 0x00;
constexpr unsigned kHostNoConnect = 0x01;
constexpr unsigned kHostTimeOut = 0x03;
constexpr unsigned kDriverOk = 0x00;
constexpr unsigned kDriverTimeout = 0x06;
constexpr unsigned kDriverSense = 0x08;

}

void prepareSgIo(SgIoCommand& command, ScsiRequest const& request)
{
    auto& h = command.header;
    // Everything is reset first so no field is left over from an earlier use. The copy fits
    // because view() returns at most 16 bytes.
    h = {};
    command.cdb = {};
    command.sense = {};
    auto cdb = request.cdb.view();
    std::copy(cdb.begin(), cdb.end(), command.cdb.begin());

    h.interface_id = 'S';
    switch (request.direction()) {
    case DataDirection::ToDevice:
        h.dxfer_direction = SG_DXFER_TO_DEV;
        // The kernel only reads this buffer.
        h.dxferp = const_cast<std::uint8_t*>(request.outData.data());
        h.dxfer_len = static_cast<unsigned>(request.outData.size());
        break;
    case DataDirection::FromDevice:
        h.dxfer_direction = SG_DXFER_FROM_DEV;
        h.dxferp = request.inData.data();
        h.dxfer_len = static_cast<unsigned>(request.inData.size());
        break;
    case DataDirection::None:
        h.dxfer_direction = SG_DXFER_NONE;
        break;
    }
    h.cmd_len = static_cast<unsigned char>(cdb.size());
    h.cmdp = command.cdb.data();
    h.mx_sb_len = kSgSenseLength;
    h.sbp = command.sense.data();
    // The request's count is multiplied by 1000, so 30 becomes 30000 ms. The clamp keeps a zero or
    // negative value at 1 ms and a huge value within a signed 32-bit range.
    auto milliseconds = request.timeout.count() * 1000;
    h.timeout = static_cast<unsigned>(std::clamp<std::int64_t>(milliseconds, 1, 0x7FFFFFFF));
}

Submission interpretSgIo(SgIoCommand const& command, int ioctlResult, int error)
{
    auto const& h = command.header;
    if (ioctlResult < 0) {
        if (error == ENODEV || error == ENXIO)
            return Submission::failed(core::text::format("the device is gone (%s)", std::strerror(error)));
        return Submission::failed(core::text::format("the system refused the command (%s)", std::strerror(error)));
    }
    // Only the low four bits of driver_status hold the driver code, so only those are compared.
    unsigned driver = h.driver_status & 0x0F;
    if (h.host_status == kHostTimeOut || driver == kDriverTimeout)
        return Submission::failed(core::text::format("the device did not finish the command within %u seconds", h.timeout / 1000));
    if (h.host_status == kHostNoConnect)
        return Submission::failed("the device is gone (no connection)");
    if (h.host_status != kHostOk)
        return Submission::failed(core::text::format("the host adapter reported error 0x%02X", h.host_status));
    if (driver != kDriverOk && driver != kDriverSense)
        return Submission::failed(core::text::format("the driver reported error 0x%02X", h.driver_status));

    Submission submission;
    submission.delivered = true;
    // masked_status is the status byte shifted right by one. Shifting it back turns 0x01 into
    // 0x02, CHECK CONDITION.
    submission.status = static_cast<std::uint8_t>((h.masked_status & 0x7F) << 1);
    if (submission.status == scsi::kStatusCheckCondition) {
        // Only the sense bytes the kernel wrote are parsed, at most the 14 of the buffer.
        std::size_t written = std::min<std::size_t>(h.sb_len_wr, command.sense.size());
        submission.sense = SenseData::fromBytes(std::span(command.sense).first(written));
    }
    // A negative resid counts as zero, and the result is never below zero. For example, dxfer_len
    // 2352 with resid 352 reports 2000 bytes.
    std::int64_t moved = std::int64_t { h.dxfer_len } - std::max(h.resid, 0);
    submission.transferred = static_cast<std::size_t>(std::max<std::int64_t>(moved, 0));
    return submission;
}

Submission submitSgIo(int fd, ScsiRequest const& request)
{
    SgIoCommand command;
    prepareSgIo(command, request);
    int result = ::ioctl(fd, SG_IO, &command.header);
    // errno is taken right after the ioctl, before any other call can change it.
    int error = result < 0 ? errno : 0;
    return interpretSgIo(command, result, error);
}

}
