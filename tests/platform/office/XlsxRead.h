/*
 * Unpacks an .xlsx with libzip and parses only the parts a test inspects into plain public
 * members: shared strings, the sheet1 worksheet, styles and the workbook. The constructor does all
 * the work in a fixed order. Shared strings come first, because the sheet's "s" cells hold indexes
 * into them; then come the sheet, styles and workbook. The lookup helpers chain a cell reference
 * through its style index into xfs, and from that xf into fonts, borders and number formats, so a
 * test can ask for a cell's font without handling indexes itself.
 */
#pragma once
// Reads back what a test needs from an .xlsx file: cells with their types and styles, merges, columns,
// rows, page set-up, and the styles those cells point at.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

struct XlsxRead {
    struct Cell {
        QString type; // "n" number, "s"/"inlineStr"/"str" text
        QString text; // the value as written (shared strings resolved)
        int style = 0;
    };
    // One entry of cellXfs. The ids index fonts and borders in file order, and alignment keeps
    // every attribute of the xf's <alignment> child as written.
    struct Xf {
        int numFmtId = 0, fontId = 0, borderId = 0;
        QMap<QString, QString> alignment;
    };
    struct Font {
        QString name;
        double size = 0;
        bool bold = false;
    };
    // Each edge holds the style attribute of that edge's element, and is empty when the element
    // has none.
    struct Border {
        QString left, right, top, bottom;
    };
    // One <col> range: min and max are the first and last column numbers it covers, 1-based as the
    // file writes them.
    struct Col {
        int min = 0, max = 0;
        double width = 0;
        int style = 0;
    };

    // Set once the archive opens, even if some parts are missing: a missing part reads as empty
    // and leaves its members empty.
    bool ok = false;
    QByteArray sheetXml;
    QMap<QString, Cell> cells;
    QStringList merges;
    QList<Col> cols;
    QMap<int, QMap<QString, QString>> rows; // row number -> attributes
    QMap<QString, QString> margins, pageSetup, printOptions;
    bool fitToPage = false; // the sheet's properties turn the pageSetup's fitTo... on
    QString header, footer;
    QMap<QString, QString> definedNames;
    QStringList sheetNames;
    QList<Xf> xfs;
    QList<Font> fonts;
    QList<Border> borders;
    QMap<int, QString> numFmts;

    explicit XlsxRead(const QString &fileName)
    {
        int err = 0;
        zip_t *z = zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &err);
        if (!z)
            return;
        // Reads one archive entry whole, sized from zip_stat. A name that is absent or cannot be
        // opened yields an empty array, which the readers below parse to nothing.
        auto part = [&](const char *name) {
            QByteArray data;
            zip_stat_t st;
            if (zip_stat(z, name, 0, &st) != 0)
                return data;
            zip_file_t *f = zip_fopen(z, name, 0);
            if (!f)
                return data;
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
            return data;
        };
        // Only the part named sheet1.xml is read; sheetNames lists every sheet, but no other
        // sheet's cells are loaded.
        const QStringList shared = readShared(part("xl/sharedStrings.xml"));
        sheetXml = part("xl/worksheets/sheet1.xml");
        readSheet(sheetXml, shared);
        readStyles(part("xl/styles.xml"));
        readWorkbook(part("xl/workbook.xml"));
        zip_close(z);
        ok = true;
    }

    // The effective style of a cell as the file states it.
    const Xf &xf(const QString &ref) const { return xfs.at(cells.value(ref).style); }
    // A reference with no cell gets a default Cell from cells.value, so its style is 0. The font,
    // border and numberFormat of an empty cell therefore read the file's first xf.
    const Font &font(const QString &ref) const { return fonts.at(xf(ref).fontId); }
    const Border &border(const QString &ref) const { return borders.at(xf(ref).borderId); }
    QString numberFormat(const QString &ref) const { return numberFormatOf(xf(ref).numFmtId); }
    // Formats declared in the file win. Otherwise id 0 reads as "General" and 49 as "@", and any
    // other id comes back as its number in text, e.g. 14 → "14".
    QString numberFormatOf(int id) const
    {
        if (numFmts.contains(id))
            return numFmts.value(id);
        return id == 0 ? QStringLiteral("General") : id == 49 ? QStringLiteral("@") : QString::number(id);
    }

private:
    // Builds the shared-string table in file order, so a string's position equals the index a
    // cell's <v> holds. Every <t> inside one <si> is joined, which flattens rich-text runs into
    // one string; the flag keeps any <t> outside an <si> out.
    static QStringList readShared(const QByteArray &xml)
    {
        QStringList out;
        QXmlStreamReader r(xml);
        QString current;
        bool in = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("si")) {
                current.clear();
                in = true;
            } else if (in && r.isStartElement() && r.name() == QLatin1String("t")) {
                current += r.readElementText();
            } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
                out << current;
                in = false;
            }
        }
        return out;
    }

    // Walks the sheet once, dispatching on each start tag. ref names the cell being read and is
    // cleared at </c>, so a <t> adds text only inside a cell, where inline strings nest it.
    void readSheet(const QByteArray &xml, const QStringList &shared)
    {
        QXmlStreamReader r(xml);
        QString ref;
        Cell cell;
        QString section;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto a = r.attributes();
                const QStringView n = r.name();
                if (n == QLatin1String("c")) {
                    ref = a.value("r").toString();
                    // A missing t attribute means a number, and a missing s gives style 0, because
                    // toInt of an empty value is 0.
                    cell = {a.hasAttribute("t") ? a.value("t").toString() : QStringLiteral("n"), {},
                            a.value("s").toInt()};
                    cells.insert(ref, cell);
                } else if (n == QLatin1String("v")) {
                    const QString v = r.readElementText();
                    // For a shared-string cell the value is an index into shared; an index past
                    // its end yields empty text rather than failing.
                    cells[ref].text = cells[ref].type == QLatin1String("s") ? shared.value(v.toInt()) : v;
                } else if (n == QLatin1String("t") && !ref.isEmpty()) {
                    cells[ref].text += r.readElementText();
                } else if (n == QLatin1String("mergeCell")) {
                    merges << a.value("ref").toString();
                } else if (n == QLatin1String("col")) {
                    cols.append({a.value("min").toInt(), a.value("max").toInt(), a.value("width").toDouble(),
                                 a.value("style").toInt()});
                } else if (n == QLatin1String("row")) {
                    // Every attribute of <row> is kept under the row number, so a test can check
                    // any of them without this reader naming each one.
                    QMap<QString, QString> attrs;
                    for (const auto &x : a)
                        attrs.insert(x.name().toString(), x.value().toString());
                    rows.insert(a.value("r").toInt(), attrs);
                } else if (n == QLatin1String("pageMargins") || n == QLatin1String("pageSetup")
                           || n == QLatin1String("printOptions")) {
                    auto &target = n == QLatin1String("pageMargins") ? margins
                                   : n == QLatin1String("pageSetup") ? pageSetup
                                                                     : printOptions;
                    for (const auto &x : a)
                        target.insert(x.name().toString(), x.value().toString());
                } else if (n == QLatin1String("pageSetUpPr")) {
                    // Only the value "1" counts as on; a missing or other value leaves fitToPage
                    // false.
                    fitToPage = a.value("fitToPage") == QLatin1String("1");
                } else if (n == QLatin1String("oddHeader")) {
                    // The header and footer are kept raw, formatting codes included, as
                    // readElementText returns them.
                    header = r.readElementText();
                } else if (n == QLatin1String("oddFooter")) {
                    footer = r.readElementText();
                }
            } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
                ref.clear();
            }
        }
    }

    // The sections matter because <xf> also appears under cellStyleXfs. section is set on entering
    // cellXfs, fonts or borders and cleared on leaving, so only cellXfs entries are appended and
    // xfs lines up with the s index that cells carry. The end check runs before the start-only
    // filter so that closing tags are seen.
    void readStyles(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        QString section;
        while (!r.atEnd()) {
            r.readNext();
            const QStringView n = r.name();
            if (r.isEndElement() && (n == QLatin1String("cellXfs") || n == QLatin1String("fonts")
                                     || n == QLatin1String("borders")))
                section.clear();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (n == QLatin1String("cellXfs") || n == QLatin1String("fonts") || n == QLatin1String("borders")) {
                section = n.toString();
            } else if (n == QLatin1String("numFmt")) {
                numFmts.insert(a.value("numFmtId").toInt(), a.value("formatCode").toString());
            } else if (section == QLatin1String("cellXfs") && n == QLatin1String("xf")) {
                xfs.append({a.value("numFmtId").toInt(), a.value("fontId").toInt(), a.value("borderId").toInt(), {}});
            } else if (section == QLatin1String("cellXfs") && n == QLatin1String("alignment")) {
                for (const auto &x : a)
                    xfs.last().alignment.insert(x.name().toString(), x.value().toString());
            } else if (section == QLatin1String("fonts") && n == QLatin1String("font")) {
                fonts.append(Font());
            } else if (section == QLatin1String("fonts") && n == QLatin1String("sz")) {
                fonts.last().size = a.value("val").toDouble();
            } else if (section == QLatin1String("fonts") && n == QLatin1String("name")) {
                fonts.last().name = a.value("val").toString();
            } else if (section == QLatin1String("fonts") && n == QLatin1String("b")) {
                fonts.last().bold = true;
            } else if (section == QLatin1String("borders") && n == QLatin1String("border")) {
                borders.append(Border());
            } else if (section == QLatin1String("borders")
                       && (n == QLatin1String("left") || n == QLatin1String("right") || n == QLatin1String("top")
                           || n == QLatin1String("bottom"))) {
                Border &b = borders.last();
                QString &edge = n == QLatin1String("left")    ? b.left
                                : n == QLatin1String("right") ? b.right
                                : n == QLatin1String("top")   ? b.top
                                                              : b.bottom;
                edge = a.value("style").toString();
            }
        }
    }

    // Collects sheet names in workbook order, and each defined name with its formula text keyed by
    // the name attribute; a repeated name keeps the last one read.
    void readWorkbook(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            if (r.name() == QLatin1String("sheet")) {
                sheetNames << r.attributes().value("name").toString();
            } else if (r.name() == QLatin1String("definedName")) {
                const QString name = r.attributes().value("name").toString();
                definedNames.insert(name, r.readElementText());
            }
        }
    }
};
