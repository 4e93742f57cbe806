#include "DocxWriter.h"

#include "platform/AtomicFile.h"

#include <QDateTime>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Docx {
namespace {

constexpr char XmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char WNs[] = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A4 in twentieths of a point.
constexpr int A4Width = 11906;
constexpr int A4Height = 16838;

int twips(double points) { return int(std::lround(points * 20)); }
int halfPoints(double points) { return int(std::lround(points * 2)); }

bool isBadUnit(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

bool needsWork(char16_t c)
{
    return c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || (c >= 0xD800 && c <= 0xDFFF)
        || c >= 0xFFFE;
}

void appendEscaped(QByteArray &out, QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !needsWork(text[i].unicode()))
        ++i;
    if (i == text.size()) {
        out += text.toUtf8();
        return;
    }
    QString s;
    s.reserve(text.size() + 16);
    s.append(text.left(i));
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                s.append(text[i]);
                s.append(text[++i]);
            }
            continue; // a lone half of a pair cannot be written
        }
        if (QChar::isLowSurrogate(c) || isBadUnit(c))
            continue;
        switch (c) {
        case u'&': s.append(u"&amp;"); break;
        case u'<': s.append(u"&lt;"); break;
        case u'>': s.append(u"&gt;"); break;
        case u'"': s.append(u"&quot;"); break;
        default: s.append(QChar(c));
        }
    }
    out += s.toUtf8();
}

const char *jcValue(Align a)
{
    switch (a) {
    case Align::Left: return "left";
    case Align::Centre: return "center";
    case Align::Right: return "right";
    case Align::Justify: return "both";
    case Align::Distribute: return "distribute";
    }
    return "left";
}

void appendNumber(QByteArray &out, int n) { out += QByteArray::number(n); }

void appendRunProperties(QByteArray &out, bool bold, double fontSize)
{
    if (!bold && fontSize <= 0)
        return;
    out += "<w:rPr>";
    if (bold)
        out += "<w:b/><w:bCs/>";
    if (fontSize > 0) {
        const QByteArray sz = QByteArray::number(halfPoints(fontSize));
        out += "<w:sz w:val=\"" + sz + "\"/><w:szCs w:val=\"" + sz + "\"/>";
    }
    out += "</w:rPr>";
}

// One run holding the text; line feeds become breaks and tabs tabs.
void appendRun(QByteArray &out, QStringView text, bool bold, double fontSize)
{
    if (text.isEmpty())
        return;
    out += "<w:r>";
    appendRunProperties(out, bold, fontSize);
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        if (end > start) {
            out += "<w:t xml:space=\"preserve\">";
            appendEscaped(out, text.mid(start, end - start));
            out += "</w:t>";
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r' && c != u'\t')
            continue;
        flush(i);
        if (c == u'\t')
            out += "<w:tab/>";
        else if (!(c == u'\n' && i > 0 && text[i - 1] == u'\r'))
            out += "<w:br/>";
        start = i + 1;
    }
    flush(text.size());
    out += "</w:r>";
}

void appendParagraph(QByteArray &out, QStringView text, Align align, bool bold, double fontSize)
{
    out += "<w:p>";
    if (align != Align::Left || fontSize > 0) {
        out += "<w:pPr>";
        if (align != Align::Left) {
            out += "<w:jc w:val=\"";
            out += jcValue(align);
            out += "\"/>";
        }
        // The paragraph mark takes the text's size, or an empty cell keeps the default height.
        appendRunProperties(out, false, fontSize);
        out += "</w:pPr>";
    }
    appendRun(out, text, bold, fontSize);
    out += "</w:p>";
}

constexpr char CellBorders[] = "<w:tcBorders>"
                               "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "</w:tcBorders>";

void appendCell(QByteArray &out, const Cell &cell, int span, int width)
{
    out += "<w:tc><w:tcPr><w:tcW w:w=\"";
    appendNumber(out, width);
    out += "\" w:type=\"dxa\"/>";
    if (span > 1) {
        out += "<w:gridSpan w:val=\"";
        appendNumber(out, span);
        out += "\"/>";
    }
    if (cell.borders)
        out += CellBorders;
    if (cell.valign == VAlign::Centre)
        out += "<w:vAlign w:val=\"center\"/>";
    else if (cell.valign == VAlign::Bottom)
        out += "<w:vAlign w:val=\"bottom\"/>";
    out += "</w:tcPr>";
    appendParagraph(out, cell.text, cell.align, cell.bold, cell.fontSize);
    out += "</w:tc>";
}

void appendTable(QByteArray &out, const Document &doc)
{
    const int columns = int(doc.columnWidths.size());
    if (columns == 0 || doc.rows.isEmpty())
        return;
    QList<int> widths;
    widths.reserve(columns);
    for (double w : doc.columnWidths)
        widths.append(std::max(0, twips(w)));

    out += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout w:type=\"autofit\"/>"
           "<w:tblLook w:val=\"0000\" w:firstRow=\"0\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" "
           "w:noHBand=\"1\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
    for (int w : widths) {
        out += "<w:gridCol w:w=\"";
        appendNumber(out, w);
        out += "\"/>";
    }
    out += "</w:tblGrid>";

    const Cell filler;
    for (qsizetype r = 0; r < doc.rows.size(); ++r) {
        // A row stays on one page, as on the sheet.
        out += r < doc.headingRows ? "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"
                                   : "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
        int column = 0;
        for (const Cell &cell : doc.rows[r]) {
            if (column >= columns)
                break;
            const int span = std::clamp(cell.span, 1, columns - column);
            int width = 0;
            for (int c = column; c < column + span; ++c)
                width += widths[c];
            appendCell(out, cell, span, width);
            column += span;
        }
        for (; column < columns; ++column)
            appendCell(out, filler, 1, widths[column]);
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

QByteArray contentTypes(bool withFooter)
{
    QByteArray x = XmlHead;
    x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
         "<Override PartName=\"/word/settings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>";
    if (withFooter)
        x += "<Override PartName=\"/word/footer1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
    x += "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "</Types>";
    return x;
}

QByteArray packageRels()
{
    QByteArray x = XmlHead;
    x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/>"
         "</Relationships>";
    return x;
}

QByteArray documentRels(bool withFooter)
{
    QByteArray x = XmlHead;
    x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
         "Target=\"settings.xml\"/>";
    if (withFooter)
        x += "<Relationship Id=\"rId3\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
             "Target=\"footer1.xml\"/>";
    x += "</Relationships>";
    return x;
}

QByteArray stylesXml(const Document &doc)
{
    QByteArray x = XmlHead;
    x += "<w:styles ";
    x += WNs;
    x += "><w:docDefaults><w:rPrDefault><w:rPr>";
    if (!doc.fontName.isEmpty()) {
        QByteArray name;
        appendEscaped(name, doc.fontName);
        x += "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:eastAsia=\"" + name + "\" w:cs=\""
            + name + "\"/>";
    }
    const QByteArray sz = QByteArray::number(halfPoints(doc.fontSize > 0 ? doc.fontSize : 10));
    x += "<w:sz w:val=\"" + sz + "\"/><w:szCs w:val=\"" + sz + "\"/>";
    x += "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-TW\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault>"
         "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
         "</w:docDefaults>"
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
         "</w:style>"
         "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
         "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
         "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"57\" w:type=\"dxa\"/>"
         "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"57\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
         "</w:styles>";
    return x;
}

QByteArray settingsXml()
{
    QByteArray x = XmlHead;
    x += "<w:settings ";
    x += WNs;
    x += "><w:view w:val=\"print\"/><w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"480\"/>"
         "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:compat>"
         "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
         "w:val=\"15\"/></w:compat></w:settings>";
    return x;
}

QByteArray coreXml(const Document &doc)
{
    QByteArray x = XmlHead;
    x += "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    if (!doc.title.isEmpty()) {
        x += "<dc:title>";
        appendEscaped(x, doc.title);
        x += "</dc:title>";
    }
    x += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    x += QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
    x += "</dcterms:created></cp:coreProperties>";
    return x;
}

// Builds the archive in memory; the file is written in one piece afterwards.
struct ZipSourceFree {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};

bool zipParts(const QList<std::pair<const char *, QByteArray>> &parts, QByteArray *out, QString *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return false;
    };
    std::unique_ptr<zip_source_t, ZipSourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &ze));
    if (!buffer)
        return fail("zip buffer");
    zip_t *za = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &ze);
    if (!za)
        return fail("zip open");
    zip_source_keep(buffer.get()); // the archive's own reference goes with zip_close
    for (const auto &[name, data] : parts) {
        zip_source_t *s = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = s ? zip_file_add(za, name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (s)
                zip_source_free(s);
            zip_error_set(&ze, zip_error_code_zip(zip_get_error(za)), zip_error_code_system(zip_get_error(za)));
            zip_discard(za);
            return fail("zip add");
        }
        // Level 1: the XML shrinks nearly as much, in a fraction of the time.
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(za) < 0) {
        zip_error_set(&ze, zip_error_code_zip(zip_get_error(za)), zip_error_code_system(zip_get_error(za)));
        zip_discard(za);
        return fail("zip close");
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer.get()) < 0)
        return fail("zip read");
    out->resize(qsizetype(st.size));
    const zip_int64_t n = zip_source_read(buffer.get(), out->data(), st.size);
    zip_source_close(buffer.get());
    if (n != zip_int64_t(st.size))
        return fail("zip read");
    zip_error_fini(&ze);
    return true;
}

} // namespace

QByteArray escapeText(QStringView text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

QByteArray documentXml(const Document &doc)
{
    QByteArray x;
    // Sized for the usual cell: a few hundred bytes of markup around its text.
    qsizetype cells = 0;
    for (const Row &r : doc.rows)
        cells += r.size();
    x.reserve(4096 + cells * 320);
    x += XmlHead;
    x += "<w:document ";
    x += WNs;
    x += "><w:body>";
    for (const Paragraph &p : doc.titleLines)
        appendParagraph(x, p.text, p.align, p.bold, p.fontSize);
    appendTable(x, doc);
    // A table may not end the body: the empty paragraph Word itself keeps after a last table.
    x += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/></w:pPr></w:p>";

    x += "<w:sectPr>";
    if (!doc.footer.isEmpty())
        x += "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>";
    const bool landscape = doc.orientation == Orientation::Landscape;
    x += "<w:pgSz w:w=\"";
    appendNumber(x, landscape ? A4Height : A4Width);
    x += "\" w:h=\"";
    appendNumber(x, landscape ? A4Width : A4Height);
    x += landscape ? "\" w:orient=\"landscape\"/>" : "\"/>";
    const Margins &m = doc.margins;
    x += "<w:pgMar w:top=\"" + QByteArray::number(twips(m.top)) + "\" w:right=\"" + QByteArray::number(twips(m.right))
        + "\" w:bottom=\"" + QByteArray::number(twips(m.bottom)) + "\" w:left=\"" + QByteArray::number(twips(m.left))
        + "\" w:header=\"" + QByteArray::number(twips(m.header)) + "\" w:footer=\""
        + QByteArray::number(twips(m.footer)) + "\" w:gutter=\"0\"/>";
    x += "</w:sectPr></w:body></w:document>";
    return x;
}

QByteArray footerXml(const Document &doc)
{
    QByteArray x = XmlHead;
    x += "<w:ftr ";
    x += WNs;
    x += "><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>";
    const QString page = QStringLiteral("{PAGE}");
    qsizetype start = 0;
    while (true) {
        const qsizetype at = doc.footer.indexOf(page, start);
        appendRun(x, QStringView(doc.footer).mid(start, at < 0 ? -1 : at - start), false, 0);
        if (at < 0)
            break;
        x += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
             "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
             "<w:r><w:t>1</w:t></w:r>"
             "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
        start = at + page.size();
    }
    x += "</w:p></w:ftr>";
    return x;
}

bool write(const Document &doc, const QString &fileName, QString *error)
{
    const bool withFooter = !doc.footer.isEmpty();
    QList<std::pair<const char *, QByteArray>> parts;
    parts.append({"[Content_Types].xml", contentTypes(withFooter)});
    parts.append({"_rels/.rels", packageRels()});
    parts.append({"word/document.xml", documentXml(doc)});
    parts.append({"word/_rels/document.xml.rels", documentRels(withFooter)});
    parts.append({"word/styles.xml", stylesXml(doc)});
    parts.append({"word/settings.xml", settingsXml()});
    if (withFooter)
        parts.append({"word/footer1.xml", footerXml(doc)});
    parts.append({"docProps/core.xml", coreXml(doc)});

    QByteArray zipped;
    QString why;
    if (!zipParts(parts, &zipped, &why)) {
        if (error)
            *error = QStringLiteral("無法寫入 %1：%2").arg(fileName, why);
        return false;
    }
    return writeFileAtomically(fileName, zipped, error);
}

} // namespace Docx
