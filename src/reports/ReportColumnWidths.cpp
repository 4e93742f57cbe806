/*
 * Checks a report layout file and reads and writes the detail-column widths the column-width
 * dialog edits, through a ReportLayoutIni built from the checked path. fitColumnWidths fits a list
 * of widths into the printable width.
 */
#include "ReportColumnWidths.h"

#include "core/UiTexts.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// The file must be there and be text the settings reader takes as it is: it keeps every line it
// does not know and writes them back, so a file it misreads would be garbled by the first save.
const QString &readablePath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw AppError(uiText(Txt::ReportSettingsNotFound) + u'\r' + shownPath(path));
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("報表設定檔無法讀取：") + shownPath(path));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    if (utf8.hasError() || text.contains(QChar(0)))
        throw AppError(QStringLiteral("報表設定檔內容已損壞（不是 UTF-8 文字）：") + shownPath(path));
    return path;
}

} // namespace

ReportColumnWidths::ReportColumnWidths(const QString &iniPath) : m_ini(readablePath(iniPath))
{
    m_titles = m_ini.columnTitles();
    if (m_titles.isEmpty())
        throw AppError(QStringLiteral("報表設定檔沒有欄位名稱（[colunm] 的 name）：") + shownPath(iniPath));
    if (m_ini.labelNames().size() != m_ini.dataNames().size())
        throw AppError(QStringLiteral("報表設定檔的表頭與明細欄位數目不一致，欄寬無法套用：") + shownPath(iniPath));
}

QList<int> ReportColumnWidths::userWidths() const
{
    // A user width that does not fit falls back to this column's shipped width, which
    // defaultWidths has already replaced by LayoutDefaultWidth when it did not fit.
    const QList<int> shipped = defaultWidths();
    QList<int> widths;
    for (int i = 1; i <= count(); ++i) {
        const int w = m_ini.userWidth(i);
        widths << (layoutWidthFits(w) ? w : shipped[i - 1]);
    }
    return widths;
}

QList<int> ReportColumnWidths::defaultWidths() const
{
    QList<int> widths;
    for (int i = 1; i <= count(); ++i) {
        const int w = m_ini.defaultWidth(i);
        widths << (layoutWidthFits(w) ? w : LayoutDefaultWidth);
    }
    return widths;
}

void ReportColumnWidths::saveUserWidths(const QList<int> &widths)
{
    const int n = std::min(count(), int(widths.size()));
    for (int i = 0; i < n; ++i)
        m_ini.writeUserWidth(i + 1, std::clamp(widths[i], 0, LayoutPrintableWidth));
}

// Each column is measured against the sum of those before it. With 706 printable and widths 300,
// 300, 200, 100: the second fits (600), the third is cut to 106, and the fourth gets 0.
QList<int> fitColumnWidths(QList<int> widths)
{
    const int n = int(widths.size());
    for (int k = 1; k < n; ++k) {
        int before = 0;
        for (int i = 0; i < k; ++i)
            before += widths[i];
        int &w = widths[k];
        if (before > LayoutPrintableWidth)
            w = 0;
        else if (w + before > LayoutPrintableWidth)
            w = std::max(LayoutPrintableWidth - before, 0);
        else if (k == n - 1 || w == 0)
            w = LayoutPrintableWidth - before;
    }
    if (n > 0 && widths[0] > LayoutPrintableWidth)
        widths[0] = LayoutPrintableWidth;
    return widths;
}
