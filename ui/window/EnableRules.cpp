/*
 * Decides each command's enabled state from the row count, the selection, the modified flag and
 * the recorder presence; commands not listed fall to the default and stay enabled.
 */
#include "ui/window/EnableRules.h"

namespace zd::ui {

bool commandEnabled(CommandId command, CommandState const& state)
{
    // A selection counts only while it lies below the row count, so an index left over after rows
    // are deleted disables the row commands.
    bool const selected = state.selected.has_value() && *state.selected < state.rows;
    switch (command) {
    case CommandId::ActionPlay:
    case CommandId::EditProperty:
    case CommandId::EditDelete:
        return selected;
    case CommandId::EditMoveUp:
        return selected && *state.selected > 0;
    case CommandId::EditMoveDown:
        // With 5 rows, row 3 can move down (3+1 < 5) but row 4 cannot.
        return selected && *state.selected + 1 < state.rows;
    case CommandId::FileSave:
        return state.modified;
    case CommandId::EditCopyToc:
    case CommandId::EditDeleteAll:
        return state.rows > 0;
    case CommandId::ActionEject:
    case CommandId::ActionCloseTray:
        return state.recorder;
    case CommandId::ActionBurn:
        return state.rows > 0 && state.recorder;
    default:
        return true;
    }
}

}
