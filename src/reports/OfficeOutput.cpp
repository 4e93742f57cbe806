#include "OfficeOutput.h"

#include "platform/DesktopOpen.h"
#include "platform/Errors.h"

#include <algorithm>

void PrevColumnLetter(const QString &Col, QString &Prev)
{
    if (Col.size() != 1)
        return;
    const char16_t c = Col[0].unicode();
    if (c == u'A' || c == u'B')
        Prev = QStringLiteral("A");
    else if (c >= u'C' && c <= u'M')
        Prev = QString(QChar(c - 1));
}

int ColumnNumber(const QString &letter)
{
    if (letter.size() != 1 || letter[0] < u'A' || letter[0] > u'Z')
        return 0;
    return letter[0].unicode() - u'A' + 1;
}

Docx::Document WordDocument(const Docx::Document &sheet, const QString &LastCol, int HeaderRows)
{
    const int columns = std::min<int>(ColumnNumber(LastCol), int(sheet.columnWidths.size()));

    Docx::Document doc;
    doc.title = sheet.title;
    doc.fontName = sheet.fontName;
    doc.fontSize = sheet.fontSize;
    doc.orientation = Docx::Orientation::Portrait;
    doc.margins = {WordPageMargin, WordPageMargin, WordPageMargin, WordPageMargin, WordHeaderDistance,
                   WordFooterDistance};
    doc.footer = WordFooterText;
    doc.headingRows = std::max(0, HeaderRows);
    doc.columnWidths = sheet.columnWidths.mid(0, columns);

    doc.rows.reserve(sheet.rows.size());
    for (const Docx::Row &sheetRow : sheet.rows) {
        Docx::Row row;
        int column = 0;
        for (const Docx::Cell &cell : sheetRow) {
            if (column >= columns)
                break;
            Docx::Cell copy = cell;
            copy.span = std::clamp(cell.span, 1, columns - column);
            column += copy.span;
            row.append(std::move(copy));
        }
        doc.rows.append(std::move(row));
    }
    return doc;
}

void WordExport(const Docx::Document &sheet, const QString &LastCol, int HeaderRows, const QString &fileName)
{
    QString error;
    if (!Docx::write(WordDocument(sheet, LastCol, HeaderRows), fileName, &error))
        throw AppError(error);
    if (!DesktopOpen::open(fileName))
        throw AppError(QString());
}
