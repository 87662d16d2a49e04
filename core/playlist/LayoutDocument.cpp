/*
 * Ties the layout model to a playlist file name and runs New, Open, Save and Save As through the
 * dialogs interface. Every action that would drop rows first goes through settleModified, which
 * may save. Loading clears the layout and pushes the playlist's paths onto the add queue. Saving
 * writes the checked entries and then clears the modified flag.
 */
#include "core/playlist/LayoutDocument.h"

#include "core/playlist/PlaylistPaths.h"
#include "core/playlist/PlaylistReader.h"
#include "core/playlist/PlaylistWriter.h"

namespace zd::core {

LayoutDocument::LayoutDocument(LayoutModel& layout, AddQueue& queue, DocumentDialogs& dialogs)
    : m_layout(layout)
    , m_queue(queue)
    , m_dialogs(dialogs)
{
}

bool LayoutDocument::settleModified()
{
    if (!m_layout.modified())
        return true;
    // Yes saves under the current name, or through Save As when there is none, so cancelling that
    // file dialog also cancels the New or Open that asked.
    switch (m_dialogs.askSaveModified()) {
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Yes:
        // A save that was cancelled or failed keeps the layout: nothing is thrown away.
        return save();
    case SaveAnswer::No:
        return true;
    }
    // Reached only by an answer outside the three cases, which is treated as a cancel.
    return false;
}

bool LayoutDocument::newLayout()
{
    if (!settleModified())
        return false;
    m_fileName.clear();
    m_layout.clear();
    return true;
}

bool LayoutDocument::open()
{
    if (!settleModified())
        return false;
    auto chosen = m_dialogs.chooseFileToOpen();
    return chosen && openFile(*chosen);
}

bool LayoutDocument::openFile(std::filesystem::path const& playlist)
{
    m_layout.clear();
    m_fileName = playlist;
    auto paths = readPlaylist(playlist);
    if (!paths.ok()) {
        m_dialogs.showError(paths.error().text);
        return false;
    }
    std::vector<AddRequest> requests;
    requests.reserve(paths->size());
    for (auto& path : paths.value())
        requests.push_back({ std::move(path), {}, {}, true });
    // Rows appear later, as the queue's consumer adds them; true here means the paths were queued,
    // not that they were added.
    m_queue.push(std::move(requests));
    return true;
}

bool LayoutDocument::save()
{
    if (m_fileName.empty())
        return saveAs();
    return saveTo(m_fileName);
}

bool LayoutDocument::saveAs()
{
    auto chosen = m_dialogs.chooseFileToSave();
    return chosen && saveTo(*chosen);
}

bool LayoutDocument::saveTo(std::filesystem::path file)
{
    // A name typed without an extension is saved as M3U, the dialog's default type.
    if (!file.has_extension())
        file += ".m3u";
    auto status = writePlaylist(file, m_layout.checkedEntries());
    if (!status.ok()) {
        m_dialogs.showError(status.error().text);
        return false;
    }
    // The name and the flag change only after a successful write, so a failed save leaves the
    // document modified under its old name.
    m_fileName = std::move(file);
    m_layout.setModified(false);
    return true;
}

std::string LayoutDocument::title() const { return m_fileName.stem().string(); }

}
