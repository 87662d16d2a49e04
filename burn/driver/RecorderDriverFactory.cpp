#include "burn/driver/RecorderDriverFactory.h"

#include "burn/driver/MmcDriver.h"
#include "burn/driver/RawDriver.h"

namespace zd::burn {

std::unique_ptr<BaseDriver> createRecorderDriver(scsi::RecorderDriverHolder const& holder)
{
    std::unique_ptr<BaseDriver> driver;
    if (holder.kind == scsi::RecorderDriverKind::Raw)
        driver = std::make_unique<RawDriver>();
    else
        driver = std::make_unique<MmcDriver>();
    driver->attach(holder.transport);
    driver->cdTextCapable = holder.cdTextCapable;
    return driver;
}

}
