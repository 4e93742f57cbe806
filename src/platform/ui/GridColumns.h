#pragma once
#include "platform/ui/DatasetModel.h"

#include <QList>
#include <QString>
#include <optional>

class QTableView;

// One column of a data grid: its field, width, visibility, read-only flag, title and title alignment.
struct GridColumn {
    QString fieldName;
    int width = 64; // 0 = the view's default width
    bool visible = true;
    bool readOnly = false;
    QString title; // empty = the field's display label
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A grid's column collection over a dataset: the columns in grid order with their own titles, title
// alignments and read-only flags. Width and visibility live in the view; columns() reads them back.
class GridColumnModel : public DatasetModel {
    Q_OBJECT
public:
    explicit GridColumnModel(Dataset &dataset, QObject *parent = nullptr);

    // Replaces the collection; applyTo() then gives a view the widths and visibility.
    void setGridColumns(const QList<GridColumn> &columns);
    void applyTo(QTableView &view) const;
    // The collection as the view shows it now; a hidden column with the width it was last shown at.
    QList<GridColumn> columns(const QTableView &view) const;
    // Follows the widths the view gives its shown columns, so that a column hidden later keeps its own
    // (the view reports none for a hidden column).
    void followWidths(QTableView &view);
    const GridColumn &column(int index) const { return m_columns[index]; }
    int gridColumnCount() const { return int(m_columns.size()); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<GridColumn> m_columns;
    bool m_replacing = false;
};

// The column-layout file: a plain INI text written whole or not at all. Reading takes only the known
// keys of each column, only columns whose field is in `knownFields` (each once), and gives nothing when
// the file is missing or holds no usable column.
bool writeGridColumns(const QString &fileName, const QList<GridColumn> &columns, QString *error = nullptr);
std::optional<QList<GridColumn>> readGridColumns(const QString &fileName, const QStringList &knownFields);

// The grid-width file: in `section`, key i + 1 holds the width of column i. Loading sets every column,
// a missing key giving 70; saving writes the shown columns only (a hidden one keeps its value).
// Saving throws AppError when the file cannot be written.
void LoadGridWidths(QTableView &grid, const QString &iniPath, const QString &section);
void SaveGridWidths(const QTableView &grid, const QString &iniPath, const QString &section);
