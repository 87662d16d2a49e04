#pragma once

#include "ui/window/CommandId.h"

#include <optional>

namespace zd::ui {

// What the enable rules look at.
struct CommandState {
    int rows { 0 };
    std::optional<int> selected; // the first selected row
    bool modified { false };
    bool recorder { false }; // a transport and a recorder driver exist
};

// Whether a command of the menus, the tool bar and the popup menu is enabled in `state`.
// Commands without a rule are always enabled.
bool commandEnabled(CommandId command, CommandState const& state);

}
