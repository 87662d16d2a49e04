/*
 * Gives each main-window command a fixed number, one distinct value per enumerator, so that
 * command handling and the language files' keys refer to the same item.
 */
#pragma once

namespace zd::ui {

// The main window's commands, numbered as the language files' MAIN_MENU keys name them.
enum class CommandId : int {
    // Values must match the MAIN_MENU keys; the order of the list may change, but a changed number
    // would detach the command from its text.
    AppAbout = 32774,
    FileNew = 32809,
    FileOpen = 32810,
    FileSave = 32811,
    FileSaveAs = 32812,
    FileCdTextInfo = 32818,
    FilePrintCover = 32819,
    // Enumerators follow menu order, not number order: FileLog 32817 comes after FileCdTextInfo
    // 32818.
    FileLog = 32817,
    FileExit = 32771,
    EditAddFiles = 32772,
    EditImport = 32804,
    EditDelete = 32775,
    EditDeleteAll = 32795,
    EditMoveUp = 32776,
    EditMoveDown = 32777,
    EditSelectAll = 32813,
    EditSelectNone = 32808,
    EditClearSearch = 32805,
    EditProperty = 32778,
    EditCopyToc = 32779,
    ActionBurn = 32773,
    ActionPlay = 32780,
    ActionEject = 32783,
    ActionCloseTray = 32796,
    ActionVolume = 32797,
    PrefOptions = 32785,
    PrefEnglish = 32815,
    PrefSearchPanel = 32806,
    PrefNoSkins = 32821,
    HelpContent = 32798,
    HelpHomePage = 32802,
    HelpNewVersion = 32822,
};

}
