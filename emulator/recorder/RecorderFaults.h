#pragma once

#include "emulator/FaultPlan.h"
#include "scsi/mmc/MmcCodes.h"

namespace zd::emulator::recorderfaults {

// The `nth` WRITE(10) from now and the `times` - 1 after it are answered NOT READY, long write in
// progress (02/04/08) without being carried out, as a recorder whose buffer is full.
inline Fault busyWrites(int nth, int times)
{
    return Fault::checkCondition(scsi::mmc::kWrite10, nth,
        scsi::SenseData::make(scsi::sense::kNotReady, scsi::mmc::kAscNotReady, scsi::mmc::kAscqLongWriteInProgress), times);
}

// The `nth` WRITE(10) from now fails with MEDIUM ERROR, write error (03/0C/00).
inline Fault failingWrite(int nth)
{
    return Fault::checkCondition(scsi::mmc::kWrite10, nth, scsi::SenseData::make(scsi::sense::kMediumError, 0x0C, 0x00));
}

// The next `times` TEST UNIT READY commands find the unit becoming ready (02/04/01).
inline Fault notReadyFor(int times)
{
    return Fault::checkCondition(scsi::mmc::kTestUnitReady, 1, scsi::SenseData::make(scsi::sense::kNotReady, 0x04, 0x01), times);
}

}
