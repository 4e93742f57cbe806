/*
 * Keeps a list of grid column settings (field, width, visibility, read-only flag, title and title
 * alignment) beside the dataset columns of a table model, indexed by the same section numbers.
 * setGridColumns sets the list and the model's columns in one order. applyTo pushes it into a
 * view, followWidths records the user's resizes, and columns reads the view's state back.
 * writeGridColumns and readGridColumns store such a list in an INI-style file. LoadGridWidths and
 * SaveGridWidths keep only the widths, keyed by column number.
 */
#include "GridColumns.h"

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/db/Field.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSet>
#include <QTableView>

#include <algorithm>

GridColumnModel::GridColumnModel(Dataset &dataset, QObject *parent) : DatasetModel(dataset, parent) {}

void GridColumnModel::setGridColumns(const QList<GridColumn> &columns)
{
    // The view's sections are made anew at their default width: that is none of the columns' own.
    const QScopedValueRollback<bool> replacing(m_replacing, true);
    // The names are built in list order, so section i of the view is m_columns[i].
    m_columns = columns;
    QStringList names;
    for (const GridColumn &c : columns)
        names << c.fieldName;
    // The rollback puts m_replacing back to its previous value on return, so a nested call does
    // not clear it early.
    setColumns(names);
}

void GridColumnModel::followWidths(QTableView &view)
{
    // Each call adds one more connection, so one call per view is enough. A width of 0 (a hidden
    // section) is not stored, and neither is a section past the list.
    connect(view.horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_replacing && width > 0 && column >= 0 && column < m_columns.size())
            m_columns[column].width = width;
    });
}

void GridColumnModel::applyTo(QTableView &view) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridColumn &c = m_columns[i];
        // A width of 0 or less means no width of its own: the header's default section size is
        // used.
        view.setColumnWidth(i, c.width > 0 ? c.width : view.horizontalHeader()->defaultSectionSize());
        view.setColumnHidden(i, !c.visible);
    }
}

QList<GridColumn> GridColumnModel::columns(const QTableView &view) const
{
    QList<GridColumn> out = m_columns;
    for (int i = 0; i < out.size(); ++i) {
        out[i].visible = !view.isColumnHidden(i);
        // A hidden column reports no width: it keeps the one it had when shown.
        if (out[i].visible)
            out[i].width = view.columnWidth(i);
    }
    return out;
}

QVariant GridColumnModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole) {
        const Field *f = fieldAt(index.column());
        // Numbers align right, all else left; a column with no field counts as text.
        const bool number = f && (f->type() == Field::Type::Float || f->type() == Field::Type::Integer);
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return DatasetModel::data(index, role);
}

QVariant GridColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        const GridColumn &c = m_columns[section];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(c.titleAlignment);
        // An empty title falls back to the dataset's own header text.
        if (role == Qt::DisplayRole && !c.title.isEmpty())
            return c.title;
    }
    return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridColumnModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = DatasetModel::flags(index);
    // Only the editable flag is taken away; the other flags come from the dataset model.
    if (index.column() >= 0 && index.column() < m_columns.size() && m_columns[index.column()].readOnly)
        fl &= ~Qt::ItemIsEditable;
    return fl;
}

namespace {

const QString ColumnsSection = QStringLiteral("Columns");

// Sections count from 1: column index 0 is written as "Column1".
QString columnSection(int i) { return QStringLiteral("Column%1").arg(i + 1); }

QString alignmentName(Qt::Alignment a)
{
    // Right is checked first, so a value holding both right and centre is written as Right;
    // vertical flags are not written.
    if (a & Qt::AlignRight)
        return QStringLiteral("Right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("Center");
    return QStringLiteral("Left");
}

Qt::Alignment alignmentOf(const QString &name)
{
    // Matched without regard to case; an empty or unknown name gives Left, each result centred
    // vertically.
    if (name.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (name.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// One line, quoted so that blanks around it survive.
QString quoted(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return u'"' + text + u'"';
}

} // namespace

bool writeGridColumns(const QString &fileName, const QList<GridColumn> &columns, QString *error)
{
    QStringList lines;
    // For two columns the file reads "[Columns]", "Count=2", then a blank line, "[Column1]",
    // "Field=...", and so on for each column.
    lines << u'[' + ColumnsSection + u']' << QStringLiteral("Count=%1").arg(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &c = columns[i];
        lines << QString() << u'[' + columnSection(i) + u']' << QStringLiteral("Field=") + quoted(c.fieldName)
              << QStringLiteral("Width=%1").arg(c.width) << QStringLiteral("Visible=%1").arg(c.visible ? 1 : 0)
              << QStringLiteral("ReadOnly=%1").arg(c.readOnly ? 1 : 0) << QStringLiteral("Title=") + quoted(c.title)
              << QStringLiteral("TitleAlignment=") + alignmentName(c.titleAlignment);
    }
    lines << QString();
    // The whole text is written at once as UTF-8 through writeFileAtomically; its result and error
    // are passed straight on.
    return writeFileAtomically(fileName, lines.join(u'\n').toUtf8(), error);
}

std::optional<QList<GridColumn>> readGridColumns(const QString &fileName, const QStringList &knownFields)
{
    // No file means no stored layout: the caller keeps its own default columns.
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    const IniFile ini(fileName);
    // The count only bounds the walk; a damaged file cannot make it run long.
    const int count = std::clamp(ini.readInteger(ColumnsSection, QStringLiteral("Count"), 0), 0, 1000);
    QList<GridColumn> out;
    QSet<QString> seen;
    for (int i = 0; i < count; ++i) {
        const QString s = columnSection(i);
        const QString name = ini.readString(s, QStringLiteral("Field")).trimmed();
        // A stored name matches a known field without regard to case, and the known field's
        // spelling is kept.
        const auto known = std::find_if(knownFields.begin(), knownFields.end(), [&name](const QString &f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (name.isEmpty() || known == knownFields.end())
            continue;
        const QString field = *known;
        // A field named twice keeps its first section; later ones are skipped.
        if (seen.contains(field))
            continue;
        seen.insert(field);
        GridColumn c;
        c.fieldName = field;
        // A missing width keeps GridColumn's default; any value is held to 0..10000.
        c.width = std::clamp(ini.readInteger(s, QStringLiteral("Width"), c.width), 0, 10000);
        c.visible = ini.readBool(s, QStringLiteral("Visible"), true);
        c.readOnly = ini.readBool(s, QStringLiteral("ReadOnly"), false);
        c.title = ini.readString(s, QStringLiteral("Title"));
        c.titleAlignment = alignmentOf(ini.readString(s, QStringLiteral("TitleAlignment")));
        out << c;
    }
    // A file whose columns name no known field is treated like a missing file.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

void LoadGridWidths(QTableView &grid, const QString &iniPath, const QString &section)
{
    const IniFile ini(iniPath);
    // A grid without a model gets nothing set.
    const int n = grid.model() ? grid.model()->columnCount() : 0;
    for (int i = 0; i < n; ++i)
        grid.setColumnWidth(i, std::clamp(ini.readInteger(section, QString::number(i + 1), 70), 0, 10000));
}

void SaveGridWidths(const QTableView &grid, const QString &iniPath, const QString &section)
{
    IniFile ini(iniPath);
    const int n = grid.model() ? grid.model()->columnCount() : 0;
    for (int i = 0; i < n; ++i)
        if (!grid.isColumnHidden(i))
            ini.writeInteger(section, QString::number(i + 1), grid.columnWidth(i));
}
