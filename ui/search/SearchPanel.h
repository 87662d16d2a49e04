#pragma once

#include "core/layout/LayoutEntry.h"
#include "core/search/FolderSearch.h"

#include <QGroupBox>

#include <functional>
#include <memory>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace zd::ui {

class UserMessages;

// The search panel on the left of the main window: the search text, the All/Title/Artist
// buttons, the folder tree, and Search Now / Stop Search (one of them visible at a time).
// Selecting a folder lists its MP3 files (while listing is switched on); Search Now walks the
// selected folder and its subfolders. Both run on their own threads; every file they find is
// handed to `found` on the window's thread, as an unchecked row of the track list.
class SearchPanel : public QGroupBox {
    Q_OBJECT
public:
    struct Hooks {
        // Called on the window's thread for each file found, in the order found.
        std::function<void(core::LayoutEntry)> found;
        // Called before a search starts: the window clears the old search results and the
        // add queue.
        std::function<void()> clearResults;
    };

    SearchPanel(core::SearchCatalog& catalog, UserMessages& messages, Hooks hooks, QWidget* parent = nullptr);
    ~SearchPanel() override;

    // The ListFile setting: whether selecting a folder lists its files.
    void setListFiles(bool on) { m_listFiles = on; }
    // Makes `folder` the tree's selected folder (and lists it while listing is on).
    void selectFolder(QString const& folder);
    // The selected folder's path; empty when none is selected.
    QString selectedFolder() const;

    // Search Now: string 267 without a folder; otherwise clears the old results and starts.
    void searchNow();
    // Stop Search: asks the search to end; it still reports what it found.
    void stopSearch();
    // Stops the search and the listing and waits for both threads (Clear Search Result, exit).
    void stopAll();
    bool searching() const { return m_searching; }

    // Takes the texts of the active language again (section MAIN_WINDOW, controls 1111, 1112,
    // 1107, 1108, 1109, 1113, and the button texts).
    void retranslate();

signals:
    // True while a search runs (the window shows the busy cursor).
    void busyChanged(bool busy);
    // A search ended with `count` files found (after string 286 when it found none).
    void searchFinished(int count);

private:
    class Results;

    void startListing(QString const& folder);
    void onFound(int generation, core::LayoutEntry entry);
    void onSearchEnded(int generation, int count);
    core::SearchField field() const;
    int nextGeneration();
    // Leaves the searching state at once: Search Now shown, busy cleared.
    void endSearching();
    // Shows one of the two search buttons (Search Now or Stop Search) and hides the other.
    void showButton(QPushButton* button);
    // Expands the folders above `index` and scrolls it into view.
    void revealFolder(QModelIndex const& index);

    core::SearchCatalog& m_catalog;
    UserMessages& m_messages;
    Hooks m_hooks;
    bool m_listFiles { true };
    bool m_searching { false };
    // The last generation handed to a search or a listing; each run gets a new one.
    int m_lastGeneration { 0 };

    QLabel* m_searchLabel;
    QLineEdit* m_text;
    QRadioButton* m_all;
    QRadioButton* m_title;
    QRadioButton* m_artist;
    QLabel* m_folderLabel;
    QTreeView* m_tree;
    QFileSystemModel* m_folders;
    QPushButton* m_searchNow;
    QPushButton* m_stopSearch;

    // Results are tagged with the search or listing they come from, so that late results of a
    // stopped one are dropped once a new one has started.
    std::unique_ptr<Results> m_searchResults;
    std::unique_ptr<Results> m_listingResults;
    std::unique_ptr<core::FolderSearch> m_search;
    std::unique_ptr<core::FolderListing> m_listing;
};

}
