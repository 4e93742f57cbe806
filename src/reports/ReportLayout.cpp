/*
 * Reads a report's layout file and applies its column widths and left positions to the components
 * of a form. splitCommaText turns the [colunm] lists into names, and ReportLayoutIni reads and
 * writes the per-column widths. ApplyReportLayout makes two passes over the columns through the
 * global LayoutPos. The first pass sets each column's right edge and its widths, and the second
 * sets its left edge and positions. SetCompProp reads LayoutPos on every call and switches off a
 * component whose column lies past the printable width, so LayoutPos must be set before each call.
 */
#include "ReportLayout.h"

#include "core/ProgramSettings.h"

#include <QDir>

#include <optional>

// Shared running position: SetCompProp reads it, and ApplyReportLayout resets it to 0 before each
// of its two passes.
int LayoutPos = 0;

namespace {

const QString ColumnSection = QStringLiteral("colunm");
const QString UserSection = QStringLiteral("user");
const QString DefaultSection = QStringLiteral("default");

bool isBlank(QChar c) { return c.unicode() <= 0x20; }

// The text between a pair of quotes starting at text[i]; i ends after the closing quote.
QString quotedItem(const QString &text, qsizetype &i)
{
    QString item;
    // Steps over the opening quote.
    ++i;
    while (i < text.size()) {
        if (text[i] == u'"') {
            // A doubled quote adds one quote and stays inside the item: "a""b" gives a"b.
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                item += u'"';
                i += 2;
                continue;
            }
            ++i;
            return item;
        }
        item += text[i++];
    }
    // With no closing quote, the item runs to the end of the text and i ends at the text's size.
    return item;
}

} // namespace

QStringList splitCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        if (text[i] == u'"') {
            items << quotedItem(text, i);
        } else {
            const qsizetype start = i;
            // An unquoted item stops at the first blank or comma.
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                ++i;
            items << text.mid(start, i - start);
        }
        // Trace of "a, b,,c": a, then b, then an empty item (the second comma starts at the item
        // position), then c. In "a," the comma is consumed, i reaches n, and nothing more is
        // added.
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

QStringList ReportLayoutIni::columnTitles() const
{
    return splitCommaText(m_ini.readString(ColumnSection, QStringLiteral("name")));
}

QStringList ReportLayoutIni::labelNames() const
{
    return splitCommaText(m_ini.readString(ColumnSection, QStringLiteral("label")));
}

QStringList ReportLayoutIni::dataNames() const
{
    return splitCommaText(m_ini.readString(ColumnSection, QStringLiteral("data")));
}

int ReportLayoutIni::userWidth(int column) const
{
    // Keys are the column numbers as text ("1", "2", ...); a missing key or a non-number gives 70.
    return m_ini.readInteger(UserSection, QString::number(column), LayoutDefaultWidth);
}

int ReportLayoutIni::defaultWidth(int column) const
{
    return m_ini.readInteger(DefaultSection, QString::number(column), LayoutDefaultWidth);
}

void ReportLayoutIni::writeUserWidth(int column, int width)
{
    m_ini.writeInteger(UserSection, QString::number(column), width);
}

QString reportLayoutPath(const QString &iniName)
{
    QString relative = iniName;
    relative.replace(u'\\', u'/');
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return QDir(Settings.ProgramDir).filePath(relative);
}

LayoutComponent *LayoutForm::component(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // Linear search, so on a duplicate name the earliest component in creation order wins.
    for (LayoutComponent &c : components)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void SetCompProp(LayoutForm &form, const QString &compName, const QString &propName, const QVariant &value)
{
    LayoutComponent *c = form.component(compName);
    if (!c)
        return;
    const QString prop = propName.toLower();
    // Points at the int field the property names, or null for "enabled" and for unknown
    // properties.
    int *number = prop == u"left" ? &c->left : prop == u"width" ? &c->width : nullptr;
    if (!number && prop != u"enabled")
        return;
    // This rule applies whatever the property and value are, so setting "left" or "width" on a
    // column past the edge also disables it.
    if (LayoutPos > LayoutPrintableWidth) {
        c->width = LayoutHiddenWidth;
        c->enabled = false;
        return;
    }
    if (number)
        *number = value.toInt();
    else
        c->enabled = value.toBool();
}

bool ApplyReportLayout(LayoutForm &form, const QString &iniPath)
{
    const ReportLayoutIni ini(iniPath);
    const QStringList labels = ini.labelNames();
    const QStringList data = ini.dataNames();
    // Returns before any component or LayoutPos changes, so the form keeps its designed layout.
    if (labels.size() != data.size())
        return false;

    // The file's width of each column when the page can hold it; otherwise the column is measured by
    // its designed detail cell (or header label), and each of the two keeps its own width.
    QList<std::optional<int>> fromFile;
    QList<int> widths;
    for (int i = 0; i < labels.size(); ++i) {
        // Example: a [user] width of 800 fails layoutWidthFits, so the column takes its designed
        // width (or 70 when neither component exists).
        const int w = ini.userWidth(i + 1);
        fromFile << (layoutWidthFits(w) ? std::optional<int>(w) : std::nullopt);
        // The data cell is preferred over the header label for the designed width.
        const LayoutComponent *designed = form.component(data[i]) ? form.component(data[i]) : form.component(labels[i]);
        widths << fromFile.last().value_or(designed ? designed->width : LayoutDefaultWidth);
    }

    // Widths first, with LayoutPos at the column's right edge (gaps not counted), then positions,
    // with LayoutPos at its left edge: either pass can switch a column off.
    LayoutPos = 0;
    for (int i = 0; i < labels.size(); ++i) {
        // Example: widths 350, 350 and 100 give right edges 350, 700 and 800, so only the third
        // column is disabled here. The second pass only sets "left", which leaves it disabled.
        LayoutPos += widths[i];
        for (const QString &name : {labels[i], data[i]}) {
            if (const LayoutComponent *c = form.component(name))
                SetCompProp(form, name, QStringLiteral("width"), fromFile[i].value_or(c->width));
        }
    }
    LayoutPos = 0;
    for (int i = 0; i < labels.size(); ++i) {
        SetCompProp(form, labels[i], QStringLiteral("Left"), LayoutPos);
        SetCompProp(form, data[i], QStringLiteral("Left"), LayoutPos);
        // Next left edge: with widths 350 and 350, the lefts are 0, 353 and 706.
        LayoutPos += widths[i] + LayoutColumnGap;
    }
    return true;
}
