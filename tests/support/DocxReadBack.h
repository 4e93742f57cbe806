#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads a written .docx back: the zip's parts and what the tests look for in the WordprocessingML.
namespace DocxReadBack {

QStringList entryNames(const QString &zipFile);
// The part's bytes; empty when the archive or the part is missing.
QByteArray entry(const QString &zipFile, const QString &name);

struct Cell {
    QString text; // w:br as "\n", w:tab as "\t"
    int span = 1;
    QString jc;   // the paragraph's alignment, empty when none is set
    QString vAlign;
    bool bold = false;
    int halfPoints = 0; // w:sz of the text, 0 when none
    bool borders = false;
    int width = 0; // tcW in twips
};

struct Row {
    bool heading = false;
    bool cantSplit = false;
    QList<Cell> cells;
};

struct Document {
    QString error; // the XML reader's error, empty when the part parsed
    QStringList paragraphs; // body paragraphs outside the table
    QList<int> gridCols;
    QList<Row> rows;
    QMap<QString, QString> pgSz;  // attribute name without prefix -> value
    QMap<QString, QString> pgMar;
    bool footerReference = false;
};

Document parseDocument(const QByteArray &xml);

struct Footer {
    QString error;
    QString text; // a field as "{" + its instruction + "}"; the field's shown result left out
    QString jc;
};

Footer parseFooter(const QByteArray &xml);

// Every XML part of the archive parses; returns the first problem, empty when none.
QString checkAllXml(const QString &zipFile);

} // namespace DocxReadBack
