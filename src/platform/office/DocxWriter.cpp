/*
 * Builds a .docx package from a Document. Title paragraphs and one table become word/document.xml,
 * alongside content types, relationships, styles, settings, an optional footer and core
 * properties. The body XML is made in chunks and handed through a Sink. write() points that Sink
 * at a Deflater, so the body is compressed as it is produced, while the smaller parts are made
 * whole. zipParts packs every part into a libzip archive in memory, passing the pre-deflated body
 * through a source callback. The finished bytes go to writeFileAtomically.
 */
#include "DocxWriter.h"

#include "XmlText.h"
#include "platform/AtomicFile.h"

#include <QDateTime>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>

namespace Docx {
namespace {

constexpr char XmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char WNs[] = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A4 in twentieths of a point.
constexpr int A4Width = 11906;
constexpr int A4Height = 16838;

// Points to twips, rounded to nearest: 10.5 points gives 210.
int twips(double points) { return int(std::lround(points * 20)); }
// Font sizes are written in half points: 10.5 points gives 21.
int halfPoints(double points) { return int(std::lround(points * 2)); }

// True for characters the fast path cannot copy: controls below 0x20 (tab and line feed included),
// the four markup characters, surrogate halves, and U+FFFE/U+FFFF.
bool needsWork(char16_t c)
{
    return c < 0x20 || c == u'&' || c == u'<' || c == u'>' || c == u'"' || QChar::isSurrogate(c) || c >= 0xFFFE;
}

// Text with no such character goes straight to UTF-8. Otherwise the clean prefix is kept, the rest
// passes through sheet::xmlWritable, and &, <, > and " become entities. The apostrophe is left
// alone, since every attribute here is written in double quotes.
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
    for (QChar ch : sheet::xmlWritable(text.mid(i))) {
        switch (ch.unicode()) {
        case u'&': s.append(u"&amp;"); break;
        case u'<': s.append(u"&lt;"); break;
        case u'>': s.append(u"&gt;"); break;
        case u'"': s.append(u"&quot;"); break;
        default: s.append(ch);
        }
    }
    out += s.toUtf8();
}

// Justify maps to "both"; an unknown value falls back to "left".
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
    // Writes nothing when there is neither bold nor a size, so the run follows the document
    // defaults.
    if (!bold && fontSize <= 0)
        return;
    out += "<w:rPr>";
    // Bold and size are set for complex scripts too (bCs, szCs), so text in those scripts takes
    // them as well.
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
    // Empty text makes no run at all.
    if (text.isEmpty())
        return;
    out += "<w:r>";
    appendRunProperties(out, bold, fontSize);
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        if (end > start) {
            // xml:space="preserve" keeps leading and trailing spaces, which would otherwise be
            // dropped.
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

void appendParagraph(QByteArray &out, QStringView text, Align align, bool bold, double fontSize, bool keepWithNext = false)
{
    out += "<w:p>";
    // Properties are written only when something differs from the default. Inside pPr the elements
    // follow the schema's order: keepNext, then jc, then rPr.
    if (align != Align::Left || fontSize > 0 || keepWithNext) {
        out += "<w:pPr>";
        // In a table row, the row stays on the page of the next one.
        if (keepWithNext)
            out += "<w:keepNext/>";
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

// Single black lines of w:sz 4, in eighths of a point, so half a point wide.
constexpr char CellBorders[] = "<w:tcBorders>"
                               "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
                               "</w:tcBorders>";

void appendCell(QByteArray &out, const Cell &cell, int span, int width)
{
    // Widths are in twips (dxa). A span above one adds gridSpan; top alignment, the default,
    // writes no vAlign.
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
    appendParagraph(out, cell.text, cell.align, cell.bold, cell.fontSize, cell.keepWithNext);
    out += "</w:tc>";
}

using Sink = std::function<void(QByteArrayView)>;

// The XML is made in pieces of about this size, each handed on before the next is made.
constexpr qsizetype ChunkSize = 256 * 1024;

// Hands the whole buffer on once it holds atLeast bytes. An atLeast of 0 flushes whatever is left,
// and an empty buffer is never sent.
void drain(QByteArray &out, const Sink &sink, qsizetype atLeast)
{
    if (out.size() >= atLeast && !out.isEmpty()) {
        sink(out);
        out.truncate(0); // keeps the buffer's room for the next piece
    }
}

void appendTable(QByteArray &out, const Document &doc, const Sink &sink)
{
    const int columns = int(doc.columnWidths.size());
    // With a rowAt callback the count comes from rowCount and rows are made one at a time;
    // otherwise it comes from rows. No columns or no rows writes no table at all.
    const qsizetype rowCount = doc.rowAt ? doc.rowCount : doc.rows.size();
    if (columns == 0 || rowCount <= 0)
        return;
    QList<int> widths;
    widths.reserve(columns);
    int total = 0;
    for (double w : doc.columnWidths) {
        // Negative widths are clamped to zero; the sum of the widths becomes the table width.
        widths.append(std::max(0, twips(w)));
        total += widths.last();
    }

    // Fixed: an office suite lays the columns out at these widths instead of working out its own.
    out += "<w:tbl><w:tblPr><w:tblW w:w=\"";
    appendNumber(out, total);
    // The cell margins are stated here too: a suite that does not take them from the table style would
    // put its own, wider ones inside the widths.
    out += "\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"
           "<w:tblCellMar><w:left w:w=\"57\" w:type=\"dxa\"/><w:right w:w=\"57\" w:type=\"dxa\"/></w:tblCellMar>"
           "<w:tblLook w:val=\"0000\" w:firstRow=\"0\" w:lastRow=\"0\" w:firstColumn=\"0\" w:lastColumn=\"0\" "
           "w:noHBand=\"1\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>";
    for (int w : widths) {
        out += "<w:gridCol w:w=\"";
        appendNumber(out, w);
        out += "\"/>";
    }
    out += "</w:tblGrid>";

    // Cells that pad a short row out to the column count. keptFiller carries keepWithNext, for
    // rows whose first cell has it.
    const Cell filler;
    Cell keptFiller;
    keptFiller.keepWithNext = true;
    // One Row is reused and each rowAt call replaces the previous row, so only one generated row
    // is held at a time.
    Row made;
    for (qsizetype r = 0; r < rowCount; ++r) {
        if (doc.rowAt)
            made = doc.rowAt(r);
        const Row &row = doc.rowAt ? made : doc.rows[r];
        // A row stays on one page, as on the sheet.
        out += r < doc.headingRows ? "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"
                                   : "<w:tr><w:trPr><w:cantSplit/></w:trPr>";
        int column = 0;
        for (const Cell &cell : row) {
            // Cells beyond the last column are dropped.
            if (column >= columns)
                break;
            // A span is clamped to the columns left: with 4 columns, a span of 5 at column 2
            // becomes 2. Its width is then the sum of columns 2 and 3.
            const int span = std::clamp(cell.span, 1, columns - column);
            int width = 0;
            for (int c = column; c < column + span; ++c)
                width += widths[c];
            appendCell(out, cell, span, width);
            column += span;
        }
        // Cells filling a kept row keep it too.
        const Cell &fill = !row.isEmpty() && row.constFirst().keepWithNext ? keptFiller : filler;
        for (; column < columns; ++column)
            appendCell(out, fill, 1, widths[column]);
        out += "</w:tr>";
        // Checked after each whole row, so every piece handed on here ends at a row boundary.
        drain(out, sink, ChunkSize);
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
    // The footer override, and its relationship in documentRels, appear only when the document has
    // footer text.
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
    // rId3 is the id that the sectPr's footerReference names.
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
    // The font name is escaped and set for all four script slots, so every kind of character uses
    // it.
    if (!doc.fontName.isEmpty()) {
        QByteArray name;
        appendEscaped(name, doc.fontName);
        x += "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:eastAsia=\"" + name + "\" w:cs=\""
            + name + "\"/>";
    }
    // Without a positive size the default is 10 points, written as 20 half points.
    const QByteArray sz = QByteArray::number(halfPoints(doc.fontSize > 0 ? doc.fontSize : 10));
    x += "<w:sz w:val=\"" + sz + "\"/><w:szCs w:val=\"" + sz + "\"/>";
    // No space after paragraphs, and a line of 240 in the auto rule, which is single spacing. The
    // table style's cell margins of 57 twips match those written into each table.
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
    // The default tab stop is 480 twips, which is 24 points.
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
    // The creation time is the moment of the call, in UTC.
    x += QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
    x += "</dcterms:created></cp:coreProperties>";
    return x;
}

// A part compressed as it is made: the raw deflate stream the archive keeps, with the CRC and size of
// the text it holds.
class Deflater {
public:
    Deflater()
    {
        // Level 1: the XML shrinks nearly as much, in a fraction of the time.
        m_ok = deflateInit2(&m_z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        m_buffer.resize(64 * 1024);
    }
    ~Deflater() { deflateEnd(&m_z); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    void add(QByteArrayView text)
    {
        // The CRC and size are taken over the uncompressed text, as the archive's entry header
        // needs them.
        m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size()));
        m_size += quint64(text.size());
        run(text, Z_NO_FLUSH);
    }
    // False when the stream could not be made.
    bool finish()
    {
        run({}, Z_FINISH);
        return m_ok;
    }

    const QByteArray &data() const { return m_out; }
    quint32 crc() const { return quint32(m_crc); }
    quint64 size() const { return m_size; }

private:
    // Feeds the input through the 64 KiB output buffer until zlib is done. Without flushing, a
    // buffer left partly empty means all the input was taken; with Z_FINISH, only Z_STREAM_END
    // ends the loop.
    void run(QByteArrayView in, int flush)
    {
        if (!m_ok)
            return;
        m_z.next_in = const_cast<Bytef *>(reinterpret_cast<const Bytef *>(in.data()));
        m_z.avail_in = uInt(in.size());
        for (;;) {
            m_z.next_out = reinterpret_cast<Bytef *>(m_buffer.data());
            m_z.avail_out = uInt(m_buffer.size());
            const int rc = deflate(&m_z, flush);
            // Z_BUF_ERROR only means no progress was possible, which is harmless while not
            // finishing.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                m_ok = false;
                return;
            }
            m_out.append(m_buffer.constData(), m_buffer.size() - qsizetype(m_z.avail_out));
            if (flush == Z_FINISH ? rc == Z_STREAM_END : m_z.avail_out != 0)
                return;
            // While finishing, an unfinished stream that can make no progress cannot be completed.
            if (rc == Z_BUF_ERROR && flush == Z_FINISH) {
                m_ok = false;
                return;
            }
        }
    }

    z_stream m_z{};
    bool m_ok = false;
    // The CRC's starting value, as zlib gives it for no data.
    uLong m_crc = crc32(0, nullptr, 0);
    quint64 m_size = 0;
    QByteArray m_buffer, m_out;
};

struct Part {
    const char *name;
    QByteArray data; // the text; empty for a part deflated beforehand
    // Points at a Deflater the caller owns, which must outlive zipParts.
    const Deflater *deflated = nullptr;
};

// Hands the archive a part deflated beforehand, so that it is stored as it is.
struct DeflatedSource {
    const Deflater *part;
    zip_uint64_t offset = 0;
    zip_error_t error{};
};

// libzip's callback for a pre-deflated part. STAT reports the deflate method, the compressed and
// uncompressed sizes and the CRC, all from the Deflater. READ copies the stored bytes out.
zip_int64_t readDeflated(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *s = static_cast<DeflatedSource *>(userdata);
    const QByteArray &bytes = s->part->data();
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // OPEN resets the position, so the part can be read again from its start.
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Copies at most what is left. At the end this returns 0, which ends the read.
        const zip_uint64_t n = std::min(length, zip_uint64_t(bytes.size()) - s->offset);
        std::memcpy(data, bytes.constData() + s->offset, n);
        s->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC
            | ZIP_STAT_ENCRYPTION_METHOD;
        st->size = s->part->size();
        st->comp_size = zip_uint64_t(bytes.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = s->part->crc();
        st->encryption_method = ZIP_EM_NONE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Builds the archive in memory; the file is written in one piece afterwards.
struct ZipSourceFree {
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};

// Packs the parts into an archive held in a libzip buffer source and copies the finished bytes to
// out. On failure, *error names the failing step along with libzip's message.
bool zipParts(const QList<Part> &parts, QByteArray *out, QString *error)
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
    // The extra reference keeps the buffer alive after zip_close releases the archive's own
    // reference, so it can be read back below. The unique_ptr drops the last one.
    zip_source_keep(buffer.get()); // the archive's own reference goes with zip_close
    // A list rather than a vector, so the address handed to each callback stays put as more
    // entries are added.
    std::list<DeflatedSource> deflatedSources; // read by the archive until it is closed
    for (const Part &part : parts) {
        zip_source_t *s = nullptr;
        if (part.deflated) {
            DeflatedSource &d = deflatedSources.emplace_back(DeflatedSource{part.deflated});
            zip_error_init(&d.error);
            s = zip_source_function(za, readDeflated, &d);
        } else {
            // With freep 0 the part's bytes are referenced, not owned, so parts must stay alive
            // until zip_close.
            s = zip_source_buffer(za, part.data.constData(), zip_uint64_t(part.data.size()), 0);
        }
        const zip_int64_t index = s ? zip_file_add(za, part.name, s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // A source the archive did not take is freed here. The archive's error is copied into
            // ze before the archive is discarded.
            if (s)
                zip_source_free(s);
            zip_error_set(&ze, zip_error_code_zip(zip_get_error(za)), zip_error_code_system(zip_get_error(za)));
            zip_discard(za);
            return fail("zip add");
        }
        if (!part.deflated)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    const bool closed = zip_close(za) >= 0;
    if (!closed) {
        zip_error_set(&ze, zip_error_code_zip(zip_get_error(za)), zip_error_code_system(zip_get_error(za)));
        zip_discard(za);
    }
    // Each callback's error record is finalized whether or not the close succeeded.
    for (DeflatedSource &d : deflatedSources)
        zip_error_fini(&d.error);
    if (!closed)
        return fail("zip close");
    zip_stat_t st;
    zip_stat_init(&st);
    // Reads back the whole finished archive, taking its size from the buffer's stat.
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

namespace {

void writeDocumentXml(const Document &doc, const Sink &sink)
{
    QByteArray x;
    // Room for one chunk plus slack for the row that crosses the ChunkSize mark; drain keeps this
    // capacity between pieces.
    x.reserve(ChunkSize + 64 * 1024);
    x += XmlHead;
    x += "<w:document ";
    x += WNs;
    x += "><w:body>";
    for (const Paragraph &p : doc.titleLines)
        appendParagraph(x, p.text, p.align, p.bold, p.fontSize);
    appendTable(x, doc, sink);
    // A table may not end the body: the empty paragraph Word itself keeps after a last table.
    x += "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/></w:pPr></w:p>";

    x += "<w:sectPr>";
    if (!doc.footer.isEmpty())
        x += "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>";
    // Landscape swaps the A4 width and height and adds the orient attribute.
    const bool landscape = doc.orientation == Orientation::Landscape;
    x += "<w:pgSz w:w=\"";
    appendNumber(x, landscape ? A4Height : A4Width);
    x += "\" w:h=\"";
    appendNumber(x, landscape ? A4Width : A4Height);
    x += landscape ? "\" w:orient=\"landscape\"/>" : "\"/>";
    const Margins &m = doc.margins;
    // Margins and the header and footer distances are given in points and written in twips.
    x += "<w:pgMar w:top=\"" + QByteArray::number(twips(m.top)) + "\" w:right=\"" + QByteArray::number(twips(m.right))
        + "\" w:bottom=\"" + QByteArray::number(twips(m.bottom)) + "\" w:left=\"" + QByteArray::number(twips(m.left))
        + "\" w:header=\"" + QByteArray::number(twips(m.header)) + "\" w:footer=\""
        + QByteArray::number(twips(m.footer)) + "\" w:gutter=\"0\"/>";
    x += "</w:sectPr></w:body></w:document>";
    // A threshold of 0 hands on whatever is still buffered.
    drain(x, sink, 0);
}

} // namespace

QByteArray documentXml(const Document &doc)
{
    QByteArray x;
    // Collects every piece into one uncompressed array.
    writeDocumentXml(doc, [&](QByteArrayView piece) { x += piece; });
    return x;
}

QByteArray footerXml(const Document &doc)
{
    QByteArray x = XmlHead;
    x += "<w:ftr ";
    x += WNs;
    // The footer is one centred paragraph.
    x += "><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>";
    const QString page = QStringLiteral("{PAGE}");
    qsizetype start = 0;
    // Each {PAGE} becomes a PAGE field whose shown result is 1 until the field is updated, and the
    // text around it goes into plain runs. "Page {PAGE}" gives the run "Page " and one field;
    // empty segments make no run.
    while (true) {
        const qsizetype at = doc.footer.indexOf(page, start);
        // A length of -1 takes the rest of the footer after the last placeholder.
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
    Deflater body;
    // The body is compressed as it is made, so the whole uncompressed document.xml is never held
    // at once.
    writeDocumentXml(doc, [&](QByteArrayView piece) { body.add(piece); });
    QString why;
    // A deflate failure is only recorded here. It makes the zipParts call below be skipped, and is
    // reported with the file name.
    if (!body.finish())
        why = QStringLiteral("zip deflate");

    QList<Part> parts;
    // [Content_Types].xml goes first in the archive.
    parts.append({"[Content_Types].xml", contentTypes(withFooter)});
    parts.append({"_rels/.rels", packageRels()});
    parts.append({"word/document.xml", {}, &body});
    parts.append({"word/_rels/document.xml.rels", documentRels(withFooter)});
    parts.append({"word/styles.xml", stylesXml(doc)});
    parts.append({"word/settings.xml", settingsXml()});
    if (withFooter)
        parts.append({"word/footer1.xml", footerXml(doc)});
    parts.append({"docProps/core.xml", coreXml(doc)});

    QByteArray zipped;
    if (!why.isEmpty() || !zipParts(parts, &zipped, &why)) {
        if (error)
            *error = QStringLiteral("無法寫入 %1：%2").arg(fileName, why);
        return false;
    }
    // Only a complete archive reaches the file, through writeFileAtomically.
    return writeFileAtomically(fileName, zipped, error);
}

} // namespace Docx
