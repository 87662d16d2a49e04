#include "ui/search/SearchPanel.h"

#include "ui/text/UiText.h"
#include "ui/window/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>

namespace zd::ui {

namespace {

constexpr std::string_view kSection = "MAIN_WINDOW";
// The search text holds at most this many characters.
constexpr int kSearchTextLimit = 255;
// The language keys of the two search buttons, after the commands they carry out.
constexpr int kSearchNowKey = 34001;
constexpr int kStopSearchKey = 34002;

std::filesystem::path toPath(QString const& folder) { return QFile::encodeName(folder).toStdString(); }

}

// Receives what the search or listing thread finds and posts it to the panel's thread. Each
// result carries the generation of the run it belongs to: the panel gives a run a new
// generation only after the previous run's thread has ended, so whatever that thread posted is
// recognised as stale when it arrives.
class SearchPanel::Results final : public core::SearchResults {
public:
    enum class Kind { Search, Listing };

    Results(SearchPanel& panel, Kind kind, int generation)
        : m_panel(panel)
        , m_kind(kind)
        , m_generation(generation)
    {
    }

    int generation() const { return m_generation.load(); }
    // Only while no thread reports to this object.
    void setGeneration(int generation) { m_generation.store(generation); }

    void found(core::LayoutEntry entry) override
    {
        QMetaObject::invokeMethod(
            &m_panel, [panel = &m_panel, generation = generation(), entry = std::move(entry)] { panel->onFound(generation, entry); },
            Qt::QueuedConnection);
    }

    void finished(int count) override
    {
        // A listing ends silently; only a search tells the window how many files it found.
        if (m_kind == Kind::Listing)
            return;
        QMetaObject::invokeMethod(
            &m_panel, [panel = &m_panel, generation = generation(), count] { panel->onSearchEnded(generation, count); },
            Qt::QueuedConnection);
    }

private:
    SearchPanel& m_panel;
    Kind m_kind;
    std::atomic<int> m_generation;
};

SearchPanel::SearchPanel(core::SearchCatalog& catalog, UserMessages& messages, Hooks hooks, QWidget* parent)
    : QGroupBox(parent)
    , m_catalog(catalog)
    , m_messages(messages)
    , m_hooks(std::move(hooks))
    , m_searchLabel(new QLabel(this))
    , m_text(new QLineEdit(this))
    , m_all(new QRadioButton(this))
    , m_title(new QRadioButton(this))
    , m_artist(new QRadioButton(this))
    , m_folderLabel(new QLabel(this))
    , m_tree(new QTreeView(this))
    , m_folders(new QFileSystemModel(this))
    , m_searchNow(new QPushButton(this))
    , m_stopSearch(new QPushButton(this))
{
    m_searchResults = std::make_unique<Results>(*this, Results::Kind::Search, nextGeneration());
    m_listingResults = std::make_unique<Results>(*this, Results::Kind::Listing, nextGeneration());
    m_search = std::make_unique<core::FolderSearch>(m_catalog, *m_searchResults);
    m_listing = std::make_unique<core::FolderListing>(m_catalog, *m_listingResults);

    m_text->setObjectName(QStringLiteral("searchText"));
    m_all->setObjectName(QStringLiteral("searchAll"));
    m_title->setObjectName(QStringLiteral("searchTitle"));
    m_artist->setObjectName(QStringLiteral("searchArtist"));
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_searchNow->setObjectName(QStringLiteral("searchNow"));
    m_stopSearch->setObjectName(QStringLiteral("stopSearch"));

    m_text->setMaxLength(kSearchTextLimit);
    m_all->setChecked(true);
    m_searchNow->setMinimumSize(60, 20);
    m_stopSearch->setMinimumSize(60, 20);
    m_stopSearch->hide();

    // Folders only: the search needs nothing but the chosen folder's path.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QStringLiteral("/"));
    m_tree->setModel(m_folders);
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_all);
    fieldRow->addWidget(m_title);
    fieldRow->addWidget(m_artist);
    fieldRow->addStretch(1);
    // The search buttons stand below, right-aligned with the search text, one at a time.
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_searchNow);
    buttonRow->addWidget(m_stopSearch);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_searchLabel);
    layout->addWidget(m_text);
    layout->addLayout(fieldRow);
    layout->addLayout(buttonRow);
    layout->addWidget(m_folderLabel);
    layout->addWidget(m_tree, 1);

    // The home folder is where the user starts; it is shown but not listed until chosen.
    QModelIndex home = m_folders->index(QDir::homePath());
    if (home.isValid()) {
        revealFolder(home);
        m_tree->expand(home);
        m_tree->setCurrentIndex(home);
    }

    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](QItemSelection const& selected) {
            if (!m_listFiles || selected.indexes().isEmpty())
                return;
            startListing(m_folders->filePath(selected.indexes().front()));
        });
    connect(m_searchNow, &QPushButton::clicked, this, &SearchPanel::searchNow);
    connect(m_stopSearch, &QPushButton::clicked, this, &SearchPanel::stopSearch);
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        if (!m_searching)
            searchNow();
    });

    retranslate();
}

SearchPanel::~SearchPanel()
{
    // The threads report to the result objects and through them to this panel: both must have
    // ended before either goes.
    m_search->stop();
    m_listing->stop();
    m_search->wait();
}

void SearchPanel::selectFolder(QString const& folder)
{
    QModelIndex index = m_folders->index(folder);
    if (!index.isValid())
        return;
    revealFolder(index);
    m_tree->setCurrentIndex(index);
}

QString SearchPanel::selectedFolder() const
{
    QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    return m_folders->filePath(rows.front());
}

void SearchPanel::searchNow()
{
    m_listing->stop();
    QString folder = selectedFolder();
    if (folder.isEmpty()) {
        m_messages.inform(uiString(core::StringId::SpecifySearchFolder), UserMessages::Icon::Information);
        return;
    }
    if (m_hooks.clearResults)
        m_hooks.clearResults();

    // A search still ending after Stop Search is waited for, so that nothing it posts later can
    // carry the new search's generation.
    m_search->stop();
    m_search->wait();
    m_searchResults->setGeneration(nextGeneration());

    if (!m_searching) {
        m_searching = true;
        emit busyChanged(true);
    }
    showButton(m_stopSearch);
    m_search->start(core::SearchRequest { toPath(folder), utf8(m_text->text()), field() });
}

void SearchPanel::stopSearch()
{
    m_search->stop();
    endSearching();
}

void SearchPanel::stopAll()
{
    m_search->stop();
    m_listing->stop();
    m_search->wait();
    // What the stopped threads posted but the window has not yet taken is dropped: the results
    // are being cleared, and none may come back afterwards.
    m_searchResults->setGeneration(nextGeneration());
    m_listingResults->setGeneration(nextGeneration());
    endSearching();
}

void SearchPanel::retranslate()
{
    setTitle(uiText(kSection, 1111, QStringLiteral("Search")));
    m_searchLabel->setText(uiText(kSection, 1112, QStringLiteral("Search for:")));
    m_all->setText(uiText(kSection, 1107, QStringLiteral("All")));
    m_title->setText(uiText(kSection, 1108, QStringLiteral("Title")));
    m_artist->setText(uiText(kSection, 1109, QStringLiteral("Artist")));
    m_folderLabel->setText(uiText(kSection, 1113, QStringLiteral("Folder:")));
    m_searchNow->setText(uiText(kSection, kSearchNowKey, QStringLiteral("Search Now!")));
    m_stopSearch->setText(uiText(kSection, kStopSearchKey, QStringLiteral("Stop Search")));
}

void SearchPanel::startListing(QString const& folder)
{
    // The earlier listing has ended once stop() returns; the new generation marks anything it
    // posted as stale.
    m_listing->stop();
    if (m_hooks.clearResults)
        m_hooks.clearResults();
    m_listingResults->setGeneration(nextGeneration());
    m_listing->start(toPath(folder));
}

void SearchPanel::onFound(int generation, core::LayoutEntry entry)
{
    if (generation != m_searchResults->generation() && generation != m_listingResults->generation())
        return;
    if (m_hooks.found)
        m_hooks.found(std::move(entry));
}

void SearchPanel::onSearchEnded(int generation, int count)
{
    if (generation != m_searchResults->generation())
        return;
    endSearching();
    if (count == 0)
        m_messages.inform(uiString(core::StringId::NoMp3FileFound), UserMessages::Icon::Information);
    emit searchFinished(count);
}

core::SearchField SearchPanel::field() const
{
    if (m_all->isChecked())
        return core::SearchField::All;
    if (m_title->isChecked())
        return core::SearchField::Title;
    if (m_artist->isChecked())
        return core::SearchField::Artist;
    return core::SearchField::None;
}

int SearchPanel::nextGeneration() { return ++m_lastGeneration; }

void SearchPanel::endSearching()
{
    if (m_searching) {
        m_searching = false;
        emit busyChanged(false);
    }
    showButton(m_searchNow);
}

void SearchPanel::showButton(QPushButton* button)
{
    // Hide first, so that the two never stand side by side for a moment.
    (button == m_searchNow ? m_stopSearch : m_searchNow)->hide();
    button->show();
}

void SearchPanel::revealFolder(QModelIndex const& index)
{
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->scrollTo(index);
}

}
