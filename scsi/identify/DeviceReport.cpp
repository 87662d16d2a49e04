/*
 * Records the detected writers and the current choice in the ini file at `path`, loading the file
 * first so that its other keys are saved back unchanged.
 */
#include "scsi/identify/DeviceReport.h"

#include "core/ini/IniFile.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"

namespace zd::scsi {

Status writeDeviceReport(std::filesystem::path const& path, std::vector<DeviceRecord> const& writers, int recorder, core::DriverChoice driver)
{
    auto file = core::IniFile::load(path);
    // A file that cannot be loaded is left as it is.
    if (!file.ok())
        return file.error();
    for (std::size_t i = 0; i < writers.size(); ++i) {
        auto section = core::text::format("Device %zu", i + 1);
        file->set(section, "Vendor", writers[i].vendor);
        file->set(section, "Product", writers[i].product);
        file->set(section, "Revision", writers[i].revision);
    }
    // A report must not list a writer that is no longer there.
    for (auto const& section : file->sectionNames()) {
        if (!core::text::startsWithIgnoringCase(section, "Device "))
            continue;
        // "Device " is seven characters, so the rest is the number. With two writers now, a
        // "Device 3" from an earlier run has its keys removed.
        auto number = core::text::parseDecimal(section.substr(7));
        if (!number || *number <= static_cast<int>(writers.size()))
            continue;
        for (char const* key : { "Vendor", "Product", "Revision" })
            file->remove(section, key);
    }
    file->set("Current", "Device", std::to_string(recorder + 1));
    file->set("Current", "Driver", std::to_string(static_cast<int>(driver) + 1));
    file->set("Misc", "Version", core::langString(core::StringId::ProgramVersion));
    return file->save(path);
}

}
