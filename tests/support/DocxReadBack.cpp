/*
 * Reads .docx archives with libzip and parses the parts with QXmlStreamReader in a single forward
 * pass. parseDocument uses flags to track whether it is inside a table cell, a run's properties or
 * a paragraph. Those flags decide where text and formatting land. parseFooter keeps field
 * instructions and drops the results Word shows for them. checkAllXml runs every entry through the
 * XML reader.
 */
#include "DocxReadBack.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

namespace DocxReadBack {

QStringList entryNames(const QString &zipFile)
{
    QStringList names;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &err);
    // An archive that cannot be opened gives an empty list, which checkAllXml reports as not a zip
    // archive.
    if (!za)
        return names;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_close(za);
    return names;
}

QByteArray entry(const QString &zipFile, const QString &name)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &err);
    if (!za)
        return {};
    QByteArray data;
    zip_stat_t st;
    // The size comes from zip_stat. A short read clears the data, so a partial part is never
    // returned.
    if (zip_stat(za, name.toUtf8().constData(), 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(za, name.toUtf8().constData(), 0)) {
            data.resize(qsizetype(st.size));
            if (zip_fread(f, data.data(), st.size) != zip_int64_t(st.size))
                data.clear();
            zip_fclose(f);
        }
    }
    zip_close(za);
    return data;
}

namespace {
QMap<QString, QString> attributes(const QXmlStreamReader &x)
{
    QMap<QString, QString> m;
    // name() is the local name, so "w:w" is stored under the key "w".
    for (const QXmlStreamAttribute &a : x.attributes())
        m.insert(a.name().toString(), a.value().toString());
    return m;
}
QString val(const QXmlStreamReader &x) { return x.attributes().value(QStringLiteral("w:val")).toString(); }
} // namespace

Document parseDocument(const QByteArray &xml)
{
    Document d;
    QXmlStreamReader x(xml);
    // Counts table nesting, so a paragraph ending inside any table is not added to paragraphs.
    int tableDepth = 0;
    bool inCell = false, inRunProperties = false, inParagraph = false;
    QString paragraph;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        const QString name = x.qualifiedName().toString();
        if (x.isStartElement()) {
            if (name == u"w:tbl")
                ++tableDepth;
            else if (name == u"w:gridCol")
                d.gridCols << x.attributes().value(QStringLiteral("w:w")).toInt();
            else if (name == u"w:tr")
                d.rows.append(Row{});
            else if (name == u"w:tblHeader" && !d.rows.isEmpty())
                d.rows.last().heading = val(x).isEmpty() || val(x) == u"1" || val(x) == u"true";
            else if (name == u"w:cantSplit" && !d.rows.isEmpty())
                d.rows.last().cantSplit = val(x).isEmpty() || val(x) == u"1" || val(x) == u"true";
            else if (name == u"w:tc") {
                inCell = true;
                // Each cell starts from the defaults, so nothing carries over from the previous
                // cell.
                cell = Cell{};
            } else if (inCell && name == u"w:tcW")
                cell.width = x.attributes().value(QStringLiteral("w:w")).toInt();
            else if (inCell && name == u"w:gridSpan")
                cell.span = val(x).toInt();
            else if (inCell && name == u"w:tcBorders")
                cell.borders = true;
            else if (inCell && name == u"w:vAlign")
                cell.vAlign = val(x);
            else if (inCell && name == u"w:jc")
                cell.jc = val(x);
            else if (name == u"w:rPr")
                inRunProperties = true;
            else if (inCell && inRunProperties && name == u"w:b")
                cell.bold = true;
            else if (inCell && inRunProperties && name == u"w:sz")
                cell.halfPoints = val(x).toInt();
            else if (name == u"w:p") {
                inParagraph = true;
                paragraph.clear();
            } else if (name == u"w:t") {
                // readElementText consumes everything up to the closing w:t, so no end element is
                // seen for it.
                const QString t = x.readElementText();
                (inCell ? cell.text : paragraph) += t;
            } else if (name == u"w:br")
                (inCell ? cell.text : paragraph) += u'\n';
            else if (name == u"w:tab")
                (inCell ? cell.text : paragraph) += u'\t';
            else if (name == u"w:pgSz")
                d.pgSz = attributes(x);
            else if (name == u"w:pgMar")
                d.pgMar = attributes(x);
            else if (name == u"w:footerReference")
                d.footerReference = true;
        } else if (x.isEndElement()) {
            if (name == u"w:tbl")
                --tableDepth;
            else if (name == u"w:tc") {
                inCell = false;
                // A cell that closes before any row has started is dropped.
                if (!d.rows.isEmpty())
                    d.rows.last().cells.append(cell);
            } else if (name == u"w:rPr")
                inRunProperties = false;
            else if (name == u"w:p" && inParagraph && !inCell && tableDepth == 0) {
                d.paragraphs << paragraph;
                inParagraph = false;
            }
        }
    }
    if (x.hasError())
        d.error = x.errorString();
    return d;
}

Footer parseFooter(const QByteArray &xml)
{
    Footer f;
    QXmlStreamReader x(xml);
    bool inResult = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const QString name = x.qualifiedName().toString();
        if (name == u"w:fldChar") {
            const QString type = x.attributes().value(QStringLiteral("w:fldCharType")).toString();
            // A "separate" marks the start of the field's shown result and "end" closes it. Runs
            // of "Page ", instruction PAGE, separate, "1", end give "Page {PAGE}".
            inResult = type == u"separate";
            if (type == u"end")
                inResult = false;
        } else if (name == u"w:instrText")
            f.text += u'{' + x.readElementText().trimmed() + u'}';
        else if (name == u"w:t" && !inResult)
            f.text += x.readElementText();
        else if (name == u"w:jc")
            f.jc = val(x);
    }
    if (x.hasError())
        f.error = x.errorString();
    return f;
}

QString checkAllXml(const QString &zipFile)
{
    const QStringList names = entryNames(zipFile);
    if (names.isEmpty())
        return QStringLiteral("not a zip archive: %1").arg(zipFile);
    for (const QString &n : names) {
        // Every entry goes through the XML reader, and the first one with an error is named.
        QXmlStreamReader x(entry(zipFile, n));
        while (!x.atEnd())
            x.readNext();
        if (x.hasError())
            return QStringLiteral("%1: %2").arg(n, x.errorString());
    }
    return {};
}

} // namespace DocxReadBack
