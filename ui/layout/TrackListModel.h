#pragma once

#include "core/layout/LayoutModel.h"

#include <QAbstractTableModel>
#include <QColor>

namespace zd::ui {

// The track list's rows as a Qt model: a view of the engine's layout, which it follows through
// the layout's observer. Checking a row's box goes to the layout, which may measure the file
// first; a failed measurement leaves the row as it was and is reported by `checkFailed`.
class TrackListModel : public QAbstractTableModel, private core::LayoutObserver {
    Q_OBJECT
public:
    explicit TrackListModel(core::LayoutModel& layout, QObject* parent = nullptr);
    ~TrackListModel() override;

    core::LayoutModel& layout() { return m_layout; }

    // The rows' colours (BackgroundColor and textColor, Windows colour values).
    void setColours(int background, int text);
    // Takes the column titles of the active language again.
    void retranslate();

    int rowCount(QModelIndex const& parent = {}) const override;
    int columnCount(QModelIndex const& parent = {}) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role) override;

signals:
    void layoutSelectionChanged(int row); // -1: none
    void layoutTotalsChanged();
    void layoutModifiedChanged(bool modified);
    void checkFailed(int row, QString const& text);

private:
    void rowsAboutToBeInserted(std::size_t first, std::size_t count) override;
    void rowsInserted(std::size_t first, std::size_t count) override;
    void rowsAboutToBeRemoved(std::size_t first, std::size_t count) override;
    void rowsRemoved(std::size_t first, std::size_t count) override;
    void rowsChanged(std::size_t first, std::size_t last) override;
    void selectionChanged(std::optional<std::size_t> row) override;
    void totalsChanged(core::LayoutTotals const& totals) override;
    void modifiedChanged(bool modified) override;

    core::LayoutModel& m_layout;
    QColor m_background;
    QColor m_text;
    QStringList m_titles;
};

}
