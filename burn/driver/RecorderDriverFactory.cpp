/*
 * Creates the driver for a recorder choice. The raw kind yields a RawDriver and any other kind an
 * MmcDriver. Either one gets the CD-TEXT capability and is attached to the transport before the
 * caller takes ownership.
 */
#include "burn/driver/RecorderDriverFactory.h"

#include "burn/driver/MmcDriver.h"
#include "burn/driver/RawDriver.h"

namespace zd::burn {

std::unique_ptr<RecorderDriver> createRecorderDriver(scsi::RecorderChoice const& choice, scsi::Transport* transport)
{
    std::unique_ptr<RecorderDriver> driver;
    if (choice.kind == scsi::RecorderDriverKind::Raw)
        driver = std::make_unique<RawDriver>(choice.cdTextCapable);
    else
        driver = std::make_unique<MmcDriver>(choice.cdTextCapable);
    driver->attach(transport);
    return driver;
}

}
