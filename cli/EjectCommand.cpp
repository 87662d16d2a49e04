#include "cli/Args.h"
#include "cli/DeviceAccess.h"
#include "core/app/Application.h"
#include "scsi/transport/CommandBlocks.h"

#include <iostream>

namespace zd::cli {

namespace {

enum class TrayMove { Eject, Load };

int moveTray(Args& args, TrayMove move)
{
    char const* command = move == TrayMove::Eject ? "eject" : "load";
    auto index = args.intOption("--device");
    auto words = args.positionals();
    if (args.failed())
        return usageError(command, args.error());
    if (!words.empty())
        return usageError(command, "unexpected \"" + words[0] + "\"");

    auto startup = core::startUp(core::AppPaths::forRunningProgram());
    auto opened = openDevice(startup.settings, index, DefaultDevice::Recorder);
    if (!opened.ok())
        return fail(opened.error().text);
    auto& transport = *opened->transport;
    auto result = move == TrayMove::Eject ? transport.eject() : transport.execute(scsi::ScsiRequest(scsi::loadCdb()));
    std::string name = scsi::displayName(opened->device());
    switch (result.status) {
    case scsi::ScsiStatus::Good:
        break;
    case scsi::ScsiStatus::CheckCondition:
        return fail(name + ": the drive refused: " + scsi::describeSense(result.sense));
    case scsi::ScsiStatus::Failed:
        return fail(name + ": " + result.failure);
    }
    std::cout << (move == TrayMove::Eject ? "Ejected: " : "Loaded: ") << name << '\n';
    if (opened->device().kind == scsi::DeviceKind::Emulated)
        std::cout << "The emulated drive lives in the running program: its tray is closed again at the next start.\n";
    return 0;
}

}

int runEject(Args& args) { return moveTray(args, TrayMove::Eject); }
int runLoad(Args& args) { return moveTray(args, TrayMove::Load); }

}
