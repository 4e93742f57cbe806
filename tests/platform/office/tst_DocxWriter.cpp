/*
 * Tests Docx::write by writing a Docx::Document into a temporary folder and reading the package
 * back with the DocxReadBack helpers. entryNames and entry pull zip parts, checkAllXml checks that
 * every part parses, and parseDocument and parseFooter turn document.xml and footer1.xml into
 * rows, cells and attributes. Most tests start from smallDocument and change one thing. Several
 * tests check that a write replaces the target whole: through a symbolic link, under a file-size
 * limit, or when a row callback throws, the earlier file must stay intact and no other file may be
 * left in the folder.
 */
#include "support/DocxReadBack.h"
#include "support/FileSizeLimit.h"

#include "platform/office/DocxWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <stdexcept>

using namespace DocxReadBack;

namespace {

// Builds a cell that is left-aligned and bordered unless told otherwise; every other Cell member
// keeps its default.
Docx::Cell cell(const QString &text, Docx::Align align = Docx::Align::Left, bool borders = true)
{
    Docx::Cell c;
    c.text = text;
    c.align = align;
    c.borders = borders;
    return c;
}

// Two title lines, a merged title row, a caption row and three data rows over three columns.
Docx::Document smallDocument()
{
    Docx::Document d;
    d.title = QStringLiteral("日記帳");
    d.fontName = QStringLiteral("細明體");
    d.fontSize = 10;
    d.titleLines = {{QStringLiteral("公司"), Docx::Align::Centre, true, 18}, {QStringLiteral("副標題")}};
    // Column widths are in points and are written in twentieths of a point: 50, 100 and 75.5
    // become grid widths 1000, 2000 and 1510, 4510 in all.
    d.columnWidths = {50, 100, 75.5};
    Docx::Cell title = cell(QStringLiteral("標題列"), Docx::Align::Centre, false);
    // The title cell spans all three columns, so it reads back as one cell 4510 wide; its fontSize
    // of 18 is written as 36 half-points.
    title.span = 3;
    title.bold = true;
    title.fontSize = 18;
    Docx::Cell money = cell(QStringLiteral("1,234.50"), Docx::Align::Right);
    money.valign = Docx::VAlign::Centre;
    d.rows = {
        {title},
        {cell(QStringLiteral("日期"), Docx::Align::Distribute), cell(QStringLiteral("摘要"), Docx::Align::Distribute),
         cell(QStringLiteral("金額"), Docx::Align::Distribute)},
        {cell(QStringLiteral("2024/01/02")), cell(QStringLiteral("文具")), money},
        {cell(QStringLiteral("短列"))}, // a row whose cells fall short of the columns
        {cell(QStringLiteral("a")), cell(QStringLiteral("b")), cell(QStringLiteral("c")), cell(QStringLiteral("多"))},
    };
    // The first two rows, the title and the captions, are marked as heading rows.
    d.headingRows = 2;
    // {PAGE} marks where the page-number field goes in the footer.
    d.footer = QStringLiteral("第{PAGE}頁");
    return d;
}

} // namespace

class TestDocxWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // A failed write or malformed XML is only logged, so each caller decides what to check,
    // typically the parsed Document's error field.
    Document writeAndParse(const Docx::Document &d, const QString &name = QStringLiteral("out.docx"))
    {
        QString error;
        if (!Docx::write(d, path(name), &error))
            qWarning() << error;
        const QString problem = checkAllXml(path(name));
        if (!problem.isEmpty())
            qWarning() << problem;
        return parseDocument(entry(path(name), QStringLiteral("word/document.xml")));
    }

private slots:
    // Every listed part must exist, and [Content_Types].xml must be the first entry in the
    // archive. The default font size of 10 points appears in styles.xml as w:sz 20, in
    // half-points, and the font name is set for East Asian text.
    void packageHoldsTheWordParts()
    {
        QString error;
        QVERIFY2(Docx::write(smallDocument(), path(QStringLiteral("parts.docx")), &error), qPrintable(error));
        const QStringList names = entryNames(path(QStringLiteral("parts.docx")));
        for (const char *part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                                 "word/settings.xml", "word/footer1.xml", "word/_rels/document.xml.rels"})
            QVERIFY2(names.contains(QLatin1String(part)), part);
        QCOMPARE(names.first(), QStringLiteral("[Content_Types].xml"));
        QCOMPARE(checkAllXml(path(QStringLiteral("parts.docx"))), QString());

        const QByteArray types = entry(path(QStringLiteral("parts.docx")), QStringLiteral("[Content_Types].xml"));
        QVERIFY(types.contains("/word/footer1.xml"));
        const QByteArray styles = entry(path(QStringLiteral("parts.docx")), QStringLiteral("word/styles.xml"));
        QVERIFY(styles.contains("w:eastAsia=\"細明體\""));
        QVERIFY(styles.contains("<w:sz w:val=\"20\"/>"));
    }

    void tableCellsAndHeadingRows()
    {
        const Document d = writeAndParse(smallDocument());
        QCOMPARE(d.error, QString());
        QCOMPARE(d.paragraphs.mid(0, 2), (QStringList{QStringLiteral("公司"), QStringLiteral("副標題")}));
        QCOMPARE(d.gridCols, (QList<int>{1000, 2000, 1510}));
        // Laid out at exactly those widths, with the cell margins they were worked out for.
        const QByteArray xml = Docx::documentXml(smallDocument());
        QVERIFY(xml.contains("<w:tblW w:w=\"4510\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"));
        QVERIFY(xml.contains("<w:tblCellMar><w:left w:w=\"57\" w:type=\"dxa\"/><w:right w:w=\"57\" w:type=\"dxa\"/>"));
        QCOMPARE(d.rows.size(), 5);
        QList<bool> heading;
        for (const Row &r : d.rows) {
            heading << r.heading;
            QVERIFY(r.cantSplit); // a row never breaks across pages
        }
        QCOMPARE(heading, (QList<bool>{true, true, false, false, false}));

        const Cell &title = d.rows[0].cells.value(0);
        QCOMPARE(d.rows[0].cells.size(), 1);
        QCOMPARE(title.text, QStringLiteral("標題列"));
        QCOMPARE(title.span, 3);
        QCOMPARE(title.width, 4510);
        QCOMPARE(title.jc, QStringLiteral("center"));
        QVERIFY(title.bold);
        QCOMPARE(title.halfPoints, 36);
        QVERIFY(!title.borders);

        // Distribute alignment is written as jc "distribute", and a Centre vertical alignment as
        // vAlign "center".
        QCOMPARE(d.rows[1].cells.value(1).jc, QStringLiteral("distribute"));
        const Cell &money = d.rows[2].cells.value(2);
        QCOMPARE(money.text, QStringLiteral("1,234.50"));
        QCOMPARE(money.jc, QStringLiteral("right"));
        QCOMPARE(money.vAlign, QStringLiteral("center"));
        QVERIFY(money.borders);
        QVERIFY(!money.bold);

        // Short rows are filled up to the grid, long ones cut at it: Word refuses ragged rows.
        QCOMPARE(d.rows[3].cells.size(), 3);
        QCOMPARE(d.rows[3].cells[0].text, QStringLiteral("短列"));
        QCOMPARE(d.rows[3].cells[2].text, QString());
        QCOMPARE(d.rows[4].cells.size(), 3);
        QCOMPARE(d.rows[4].cells[2].text, QStringLiteral("c"));
    }

    // A headingRows count past the number of rows is not an error; it marks all five rows.
    void headingRowsBeyondTheTableMarkEveryRow()
    {
        Docx::Document doc = smallDocument();
        doc.headingRows = 9;
        const Document d = writeAndParse(doc);
        for (const Row &r : d.rows)
            QVERIFY(r.heading);
    }

    void pageSizeOrientationAndMargins_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        // Portrait leaves orient out; landscape swaps the width and height and sets orient.
        QTest::newRow("portrait") << false << QStringLiteral("11906") << QStringLiteral("16838");
        QTest::newRow("landscape") << true << QStringLiteral("16838") << QStringLiteral("11906");
    }
    void pageSizeOrientationAndMargins()
    {
        QFETCH(bool, landscape);
        QFETCH(QString, width);
        QFETCH(QString, height);
        Docx::Document doc = smallDocument();
        doc.orientation = landscape ? Docx::Orientation::Landscape : Docx::Orientation::Portrait;
        // The six margins are in points, in the order top, bottom, left, right, header, footer,
        // and each is written times twenty: 31.5 becomes 630 and 36 becomes 720.
        doc.margins = {30, 31.5, 10, 12, 36, 18};
        const Document d = writeAndParse(doc);
        QCOMPARE(d.pgSz.value(QStringLiteral("w")), width);
        QCOMPARE(d.pgSz.value(QStringLiteral("h")), height);
        QCOMPARE(d.pgSz.value(QStringLiteral("orient")), landscape ? QStringLiteral("landscape") : QString());
        QCOMPARE(d.pgMar.value(QStringLiteral("top")), QStringLiteral("600"));
        QCOMPARE(d.pgMar.value(QStringLiteral("bottom")), QStringLiteral("630"));
        QCOMPARE(d.pgMar.value(QStringLiteral("left")), QStringLiteral("200"));
        QCOMPARE(d.pgMar.value(QStringLiteral("right")), QStringLiteral("240"));
        QCOMPARE(d.pgMar.value(QStringLiteral("header")), QStringLiteral("720"));
        QCOMPARE(d.pgMar.value(QStringLiteral("footer")), QStringLiteral("360"));
    }

    void footerPageField_data()
    {
        QTest::addColumn<QString>("footer");
        QTest::newRow("page in the middle") << QStringLiteral("第{PAGE}頁");
        QTest::newRow("page alone") << QStringLiteral("{PAGE}");
        // Markup around and between two fields checks that the text beside {PAGE} is escaped and
        // that both occurrences read back as {PAGE}.
        QTest::newRow("twice, with markup") << QStringLiteral("<{PAGE}> & {PAGE}");
        QTest::newRow("no field") << QStringLiteral("頁尾");
    }
    void footerPageField()
    {
        QFETCH(QString, footer);
        Docx::Document doc = smallDocument();
        doc.footer = footer;
        const Document d = writeAndParse(doc);
        QVERIFY(d.footerReference);
        const Footer f = parseFooter(entry(path(QStringLiteral("out.docx")), QStringLiteral("word/footer1.xml")));
        QCOMPARE(f.error, QString());
        // The footer text reads back exactly as set, {PAGE} included, and is centred.
        QCOMPARE(f.text, footer);
        QCOMPARE(f.jc, QStringLiteral("center"));
        // The relationship the section points at is the footer part.
        const QByteArray rels = entry(path(QStringLiteral("out.docx")), QStringLiteral("word/_rels/document.xml.rels"));
        // The section's footer reference uses rId3, so the relationship with that id must be of
        // the footer type and target footer1.xml.
        QVERIFY(rels.contains("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/footer\" Target=\"footer1.xml\""));
    }

    void noFooterNoFooterPart()
    {
        Docx::Document doc = smallDocument();
        doc.footer.clear();
        const Document d = writeAndParse(doc);
        QVERIFY(!d.footerReference);
        QVERIFY(!entryNames(path(QStringLiteral("out.docx"))).contains(QStringLiteral("word/footer1.xml")));
        QVERIFY(!entry(path(QStringLiteral("out.docx")), QStringLiteral("[Content_Types].xml")).contains("footer"));
    }

    // Whatever the text holds, every part stays well-formed XML and the text reads back as given, less
    // the characters XML cannot carry.
    void textEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("markup") << QStringLiteral("<b>A & B</b> \"q\" 'a'") << QStringLiteral("<b>A & B</b> \"q\" 'a'");
        QTest::newRow("entity-like") << QStringLiteral("&amp;&#1;") << QStringLiteral("&amp;&#1;");
        // Control characters other than tab and line breaks, and NUL, cannot appear in XML 1.0 and
        // are dropped.
        QTest::newRow("control characters")
            << QStringLiteral("a") + QChar(0x01) + QChar(0x08) + QChar(0x0B) + QChar(0x0C) + QChar(0x1F) + u'b'
            << QStringLiteral("ab");
        QTest::newRow("nul") << QString(QStringLiteral("x") + QChar(0) + u'y') << QStringLiteral("xy");
        QTest::newRow("tag delimiter kept") << QStringLiteral("文具") + QChar(0xFF) + QStringLiteral("書籍")
                                            << QStringLiteral("文具") + QChar(0xFF) + QStringLiteral("書籍");
        // Every line-break form reads back as \n: a \r\n pair counts as one break, and a lone \r
        // counts as a break too.
        QTest::newRow("line breaks") << QStringLiteral("一\n二\r\n三\r四") << QStringLiteral("一\n二\n三\n四");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        // U+FFFE, U+FFFF and unpaired surrogates are not XML characters and are dropped, while a
        // proper surrogate pair, as in the next row, survives.
        QTest::newRow("non-characters") << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + u'b'
                                        << QStringLiteral("ab");
        QTest::newRow("lone surrogates") << QStringLiteral("a") + QChar(0xD800) + u'b' + QChar(0xDC00)
                                         << QStringLiteral("ab");
        QTest::newRow("pair kept") << QStringLiteral("𠀋😀") << QStringLiteral("𠀋😀");
        QTest::newRow("blanks kept") << QStringLiteral("  a  ") << QStringLiteral("  a  ");
        QTest::newRow("formula stays text") << QStringLiteral("=SUM(A1)") << QStringLiteral("=SUM(A1)");
    }
    void textEscaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        // The same text goes into the title, the font name, a title line, one body cell and the
        // footer, so every place that writes text is tried with it.
        Docx::Document doc = smallDocument();
        doc.title = text;
        doc.fontName = text;
        doc.titleLines = {{text}};
        doc.rows[2][1].text = text;
        doc.footer = text + QStringLiteral("{PAGE}");
        QString error;
        QVERIFY2(Docx::write(doc, path(QStringLiteral("esc.docx")), &error), qPrintable(error));
        QCOMPARE(checkAllXml(path(QStringLiteral("esc.docx"))), QString());
        const Document d = parseDocument(entry(path(QStringLiteral("esc.docx")), QStringLiteral("word/document.xml")));
        QCOMPARE(d.paragraphs.value(0), readBack);
        QCOMPARE(d.rows.value(2).cells.value(1).text, readBack);
        const Footer f = parseFooter(entry(path(QStringLiteral("esc.docx")), QStringLiteral("word/footer1.xml")));
        // The footer reads back without line breaks or tabs, so those are removed from the
        // expected text before {PAGE} is appended.
        QCOMPARE(f.text, QString(readBack).remove(u'\n').remove(u'\t') + QStringLiteral("{PAGE}"));
    }

    // target is made a symbolic link to victim. A write must replace the link with a regular file
    // rather than write through it, leaving victim's bytes as they were.
    void replacesAWholeFileNeverThroughALink()
    {
        QTemporaryDir own;
        const QString target = own.filePath(QStringLiteral("linked.docx"));
        const QString victim = own.filePath(QStringLiteral("victim.txt"));
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QVERIFY(QFile::link(victim, target));
        QString error;
        QVERIFY2(Docx::write(smallDocument(), target, &error), qPrintable(error));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(checkAllXml(target), QString());
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("keep me"));

        // A second write replaces the first file whole; no temporary file is left beside it.
        Docx::Document other = smallDocument();
        other.rows[2][0].text = QStringLiteral("第二次");
        QVERIFY(Docx::write(other, target, &error));
        QCOMPARE(parseDocument(entry(target, QStringLiteral("word/document.xml"))).rows[2].cells[0].text,
                 QStringLiteral("第二次"));
        // Hidden and System are included so that a leftover temporary file, even a dot-file, would
        // show up in the listing.
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 (QStringList{QStringLiteral("linked.docx"), QStringLiteral("victim.txt")}));
    }

    void unwritablePlaceFailsWithAReason()
    {
        const QString target = path(QStringLiteral("missing-folder/out.docx"));
        QString error;
        QVERIFY(!Docx::write(smallDocument(), target, &error));
        QVERIFY(error.contains(target));
        QVERIFY(!QFile::exists(target));
    }

    // A disk that fills up part-way through the file (here a limit on the size of the files this
    // process writes) fails the write with the system's reason, small file or large, and the file
    // there before stays whole.
    void fullDiskFailsWithTheSystemsReason_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit"); // bytes
        QTest::newRow("small document") << 0 << 1000;
        QTest::newRow("large document") << 20000 << 64 * 1024;
    }
    void fullDiskFailsWithTheSystemsReason()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QTemporaryDir own;
        const QString target = own.filePath(QStringLiteral("out.docx"));
        QString error;
        QVERIFY2(Docx::write(smallDocument(), target, &error), qPrintable(error));
        const QByteArray before = entry(target, QStringLiteral("word/document.xml"));
        Docx::Document doc = smallDocument();
        for (int i = 0; i < rows; ++i)
            doc.rows.append({cell(QStringLiteral("列%1").arg(i)), cell(QString::number(i * 7919))});

        FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.set());
        const bool written = Docx::write(doc, target, &error);
        // The limit is lifted before any check, so a failing QVERIFY cannot leave it in force for
        // the reads below or for later tests.
        full.lift();

        QVERIFY(!written);
        // The message must name the target and carry the system's text for EFBIG, the error a
        // write past the file-size limit gets.
        QVERIFY2(error.contains(target) && error.contains(qt_error_string(EFBIG)), qPrintable(error));
        QCOMPARE(entry(target, QStringLiteral("word/document.xml")), before);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("out.docx")});
    }

    void emptyTableStillAValidDocument()
    {
        Docx::Document doc = smallDocument();
        doc.rows.clear();
        const Document d = writeAndParse(doc);
        QCOMPARE(d.error, QString());
        QVERIFY(d.rows.isEmpty());
        QCOMPARE(d.paragraphs.value(0), QStringLiteral("公司"));
    }

    void thousandsOfRows()
    {
        Docx::Document doc = smallDocument();
        // Nine columns, with the two heading rows of smallDocument kept. Every cell holds <&>, so
        // each of the 180000 body cells needs escaping.
        doc.columnWidths = {40, 40, 120, 60, 60, 60, 60, 60, 40};
        doc.rows.resize(2);
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            Docx::Row r;
            for (int c = 0; c < 9; ++c)
                r.append(cell(QStringLiteral("列%1 欄%2 <&>").arg(i).arg(c), c >= 3 ? Docx::Align::Right
                                                                                : Docx::Align::Left));
            doc.rows.append(r);
        }
        QElapsedTimer t;
        t.start();
        QString error;
        QVERIFY2(Docx::write(doc, path(QStringLiteral("big.docx")), &error), qPrintable(error));
        // The time and the size are only logged; no bound is asserted.
        qInfo("%d rows of 9 cells written in %lld ms, %lld bytes", count, t.elapsed(),
              QFileInfo(path(QStringLiteral("big.docx"))).size());
        const QByteArray xml = entry(path(QStringLiteral("big.docx")), QStringLiteral("word/document.xml"));
        const Document d = parseDocument(xml);
        QCOMPARE(d.error, QString());
        QCOMPARE(d.rows.size(), count + 2);
        QCOMPARE(d.rows.last().cells.value(8).text, QStringLiteral("列%1 欄8 <&>").arg(count - 1));
        // The file is removed at once, and again after the second write, so the large outputs do
        // not stay in the shared temporary folder.
        QFile::remove(path(QStringLiteral("big.docx")));

        // The same table made row by row as it is written gives the same document.
        Docx::Document onDemand = doc;
        onDemand.rows.clear();
        onDemand.rowCount = doc.rows.size();
        qsizetype next = 0;
        // next counts the calls. An out-of-turn index is only warned about, but the count must
        // come to rowCount, and document.xml must match the first run byte for byte.
        onDemand.rowAt = [&](qsizetype i) {
            if (i != next++)
                qWarning("row %lld asked for out of turn", qint64(i));
            return doc.rows.at(i);
        };
        QVERIFY2(Docx::write(onDemand, path(QStringLiteral("big.docx")), &error), qPrintable(error));
        QCOMPARE(next, doc.rows.size());
        QVERIFY(entry(path(QStringLiteral("big.docx")), QStringLiteral("word/document.xml")) == xml);
        QFile::remove(path(QStringLiteral("big.docx")));
    }

    // A row that cannot be made ends the write: the file there before stays whole, nothing is left beside it.
    void failingRowLeavesTheOldFile()
    {
        QTemporaryDir own;
        const QString target = own.filePath(QStringLiteral("out.docx"));
        QString error;
        QVERIFY2(Docx::write(smallDocument(), target, &error), qPrintable(error));
        const QByteArray before = entry(target, QStringLiteral("word/document.xml"));

        Docx::Document doc = smallDocument();
        doc.rowCount = 50000;
        // Row 40000 of 50000 throws, well into the stream. The exception passes out of Docx::write
        // rather than being turned into a false return.
        doc.rowAt = [](qsizetype i) -> Docx::Row {
            if (i == 40000)
                throw std::runtime_error("row lost");
            return {cell(QStringLiteral("列%1").arg(i))};
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Docx::write(doc, target, &error));
        // The earlier file's document.xml is unchanged and the folder holds only out.docx, so the
        // partial output was discarded.
        QCOMPARE(entry(target, QStringLiteral("word/document.xml")), before);
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("out.docx")});
    }
};

QTEST_GUILESS_MAIN(TestDocxWriter)
#include "tst_DocxWriter.moc"
