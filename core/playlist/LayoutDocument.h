#pragma once

#include "core/app/Application.h"
#include "core/layout/AddQueue.h"
#include "core/layout/LayoutModel.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zd::core {

// The dialogs behind New, Open, Save and Save As, answered by the GUI or by a test.
class DocumentDialogs {
public:
    virtual ~DocumentDialogs() = default;
    // "The CD layout is modified. Do you want to save it?" (SaveModifiedLayoutQuestion).
    virtual SaveAnswer askSaveModified() = 0;
    // The open and save file dialogs (M3U and PLS); nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseFileToOpen() = 0;
    virtual std::optional<std::filesystem::path> chooseFileToSave() = 0;
    virtual void showError(std::string const& text) = 0;
};

// The layout as a document: its playlist file name and the New/Open/Save/Save As decisions.
// Loading queues the playlist's files for the add worker, which adds them as rows.
class LayoutDocument {
public:
    LayoutDocument(LayoutModel& layout, AddQueue& queue, DocumentDialogs& dialogs);

    // Each returns false when it was cancelled or failed (the layout is then as it was).
    bool newLayout();
    bool open();
    bool openFile(std::filesystem::path const& playlist);
    bool save();
    bool saveAs();
    bool saveTo(std::filesystem::path file);

    // The playlist the layout was last loaded from or saved to; empty for a new layout.
    std::filesystem::path const& fileName() const { return m_fileName; }
    // The window title's name: the file name without folder and extension.
    std::string title() const;

private:
    // Asks about a modified layout; false when the user cancelled or the save failed.
    bool settleModified();

    LayoutModel& m_layout;
    AddQueue& m_queue;
    DocumentDialogs& m_dialogs;
    std::filesystem::path m_fileName;
};

}
