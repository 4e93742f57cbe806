#pragma once
#include <QList>
#include <QString>

#include <functional>

// A Word document made of title lines and one table, written as a .docx (WordprocessingML parts in a zip)
// without any office application. Text is written as given, except that characters XML cannot carry are
// dropped; a line feed in a cell or title line becomes a line break and a tab a tab.
namespace Docx {

enum class Align { Left, Centre, Right, Justify, Distribute };
enum class VAlign { Top, Centre, Bottom };

struct Cell {
    QString text;
    Align align = Align::Left;
    VAlign valign = VAlign::Top;
    bool bold = false;
    double fontSize = 0; // points; 0 takes the document's size
    int span = 1;        // columns this cell covers (merged to the right)
    bool borders = false; // a single thin line on all four sides
    bool keepWithNext = false; // set on every cell of a row, the row prints on the page of the row after it
};

using Row = QList<Cell>;

struct Paragraph {
    QString text;
    Align align = Align::Left;
    bool bold = false;
    double fontSize = 0;
};

enum class Orientation { Portrait, Landscape };

// Distances in points.
struct Margins {
    double top = 72, bottom = 72, left = 72, right = 72;
    double header = 36, footer = 36;
};

struct Document {
    QString title; // the document's property, not shown on the page
    QString fontName;
    double fontSize = 10;
    Orientation orientation = Orientation::Portrait; // always A4 paper
    Margins margins;

    QList<Paragraph> titleLines; // above the table
    QList<double> columnWidths;  // points; the table has as many columns, laid out at these widths
    QList<Row> rows;             // a row's spans that fall short of the columns are filled with empty cells
    // In place of rows when set: the table's rowCount rows, each made as it is written (0 first), so a
    // large table is never held whole. An exception it throws ends the write, with no file written.
    std::function<Row(qsizetype)> rowAt;
    qsizetype rowCount = 0;
    int headingRows = 0;         // the first rows, repeated at the top of every page

    // Centred page footer; each "{PAGE}" is the page-number field. Empty: no footer.
    QString footer;
};

// Writes the document to fileName whole or not at all (a planted link there is replaced, not followed).
// On failure returns false and the reason in *error. The document's XML is compressed as it is made;
// only the compressed file is held in memory.
bool write(const Document &doc, const QString &fileName, QString *error = nullptr);

// Built parts, for callers and tests that want the XML without a file.
QByteArray documentXml(const Document &doc);
QByteArray footerXml(const Document &doc);

// The text as it ends up in the XML: characters XML 1.0 cannot carry are gone, markup is escaped.
QByteArray escapeText(QStringView text);

} // namespace Docx
