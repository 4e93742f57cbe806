/*
 * Tests a report engine that lays rows out into pages of header, group, detail, child, summary and
 * footer bands, then paints them to an image or a PDF. Most tests build a definition with
 * `smallReport`, hand it to `ReportRun`, and compare the page's bands, flattened to strings by
 * `describe`, with expected positions and texts. Others paint text or whole pages at 4 pixels per
 * point and count inked text lines with `inkLines`. The PDF tests write a file and read its text
 * back through the external `pdftotext` tool.
 */
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"
#include "platform/ui/FontSubstitution.h"

#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// One data row, seen by the report as column 0 (group), column 1 (name) and column 2 (amount).
struct Row {
    QString group;
    QString name;
    double amount;
};

// Builds the report's data from a row count and a cell lookup that holds its own copy of the rows;
// any column other than 0 or 1 returns the amount.
ReportData dataOf(const QList<Row> &rows)
{
    return {int(rows.size()), [rows](int r, int c) -> QVariant {
                const Row &row = rows[r];
                return c == 0 ? QVariant(row.group) : c == 1 ? QVariant(row.name) : QVariant(row.amount);
            }};
}

// Formats a value with exactly two decimals, so 0.1 shows as "0.10" and 107 as "107.00".
QString money(const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); }

// A 200 x 300 pt page without margins: page header 40 and column header 20 on top, page footer 20 at
// the bottom leave 220 pt for the body.
ReportDefinition smallReport(const QList<Row> &rows)
{
    ReportDefinition def;
    def.page = QPageLayout(QPageSize(QSizeF(200, 300), QPageSize::Point), QPageLayout::Portrait, QMarginsF());
    def.font = QFont(QStringLiteral("細明體"), 9);
    def.data = dataOf(rows);
    def.pageHeader.height = 40;
    def.pageHeader.items << ReportItem::label({0, 0, 200, 20}, QStringLiteral("收支明細表"))
                         << ReportItem::pageOfPages({0, 20, 200, 20});
    def.columnHeader.height = 20;
    def.columnHeader.items << ReportItem::label({0, 0, 100, 20}, QStringLiteral("名稱"));
    ReportGroup g;
    // The group key reads the same column 0 that the group header prints; when the key changes
    // between neighbouring rows, the group footer closes and a new header opens.
    g.key = [rows](int r) { return QVariant(rows[r].group); };
    g.header.height = 20;
    g.header.items << ReportItem::computed({0, 0, 200, 20}, [](const ItemContext &c) {
        return QStringLiteral("組 %1").arg(c.value(0).toString());
    });
    g.footer.height = 30;
    // Sums column 2 over the group's rows; for group A that is 1 + 2 + 3 + 0.1 = 6.10.
    g.footer.items << ReportItem::sum({100, 0, 100, 30}, 2).formatted(money);
    def.groups << g;
    def.detail.height = 20;
    def.detail.items << ReportItem::field({0, 0, 100, 20}, 1) << ReportItem::field({100, 0, 100, 20}, 2).formatted(money);
    def.summary.height = 20;
    // Sums column 2 over every row: 6.10 for A plus 100.90 for B gives 107.00.
    def.summary.items << ReportItem::sum({100, 0, 100, 20}, 2).formatted(money);
    def.pageFooter.height = 20;
    def.pageFooter.items << ReportItem::pageOfPages({0, 0, 200, 20});
    return def;
}

QList<Row> twoGroups()
{
    return {{"A", "a0", 1}, {"A", "a1", 2}, {"A", "a2", 3}, {"A", "a3", 0.1},
            {"B", "b0", 10}, {"B", "b1", 20}, {"B", "b2", 0.2}, {"B", "b3", 30}, {"B", "b4", 40}, {"B", "b5", 0.7}};
}

// Short tags used in the `describe` strings; the "?" after the switch covers a value that matches
// none of the listed kinds.
const char *kindName(BandKind k)
{
    switch (k) {
    case BandKind::PageHeader: return "PH";
    case BandKind::ColumnHeader: return "CH";
    case BandKind::GroupHeader: return "GH";
    case BandKind::Detail: return "D";
    case BandKind::Child: return "C";
    case BandKind::GroupFooter: return "GF";
    case BandKind::Summary: return "S";
    case BandKind::PageFooter: return "PF";
    }
    return "?";
}

// "kind@y:text|text" for every band of the page.
QStringList describe(const RenderPage &page)
{
    // Only Text items add to a band's entry, and the band's top is printed as a number, so a top
    // of 80.0 reads "80".
    QStringList out;
    for (const RenderBand &b : page.bands) {
        QStringList texts;
        for (const RenderItem &i : b.items)
            if (i.kind == ReportItem::Kind::Text)
                texts << i.text;
        out << QStringLiteral("%1@%2:%3").arg(kindName(b.kind)).arg(b.rect.top()).arg(texts.join('|'));
    }
    return out;
}

// Rows of ink separated by blank rows: the text lines that were painted.
int inkLines(const QImage &img)
{
    // A pixel row counts as ink if any pixel's gray is below 128. Only the start of each run of
    // ink rows is counted, so a glyph line many pixels tall counts once, and two lines count as
    // two only if a blank row separates them.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < img.width() && !ink; ++x)
            ink = qGray(img.pixel(x, y)) < 128;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

QString pdfText(const QString &pdf)
{
    // Waits up to 30 seconds. A timeout or a non-zero exit gives an empty string, which then fails
    // the content checks.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // pdftotext gives some CJK characters as their Kangxi radical look-alikes.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so every report below is laid out with the substitutions in
    // place.
    void initTestCase() { installFontSubstitutions(); }

    void bandsInOrderWithBreaksSumsAndPageNumbers()
    {
        ReportDefinition def = smallReport(twoGroups());
        int detailPrints = 0;
        def.detail.beforePrint = [&detailPrints](BandPrint &) { ++detailPrints; };
        // A child band that prints after the last row only.
        ReportBand child(BandKind::Child, 10);
        child.items << ReportItem::label({0, 0, 200, 10}, QStringLiteral("完"));
        // Rows are indexed 0 to 9, so the child prints once, under b5, at 120 on page 2.
        child.beforePrint = [](BandPrint &p) { p.print = p.row == 9; };
        def.detail.children << child;

        ReportRun run(def);
        QCOMPARE(run.pageCount(), 2);
        const QStringList page1 = describe(run.page(0));
        const QStringList expected1 = {
            "PH@0:收支明細表|1 / 2", "CH@40:名稱", "GH@60:組 A",
            "D@80:a0|1.00", "D@100:a1|2.00", "D@120:a2|3.00", "D@140:a3|0.10",
            "GF@160:6.10", "GH@190:組 B", "D@210:b0|10.00", "D@230:b1|20.00", "D@250:b2|0.20",
            // b3 would end at 290, past the footer's top at 280: it opens page 2
            "PF@280:1 / 2"};
        QCOMPARE(page1, expected1);
        // b5 ends at 120, the 10-pt child ends at 130, and the 30-pt group footer ends at 160,
        // where the summary starts. The page footer stays at the page bottom, 280.
        const QStringList expected2 = {
            "PH@0:收支明細表|2 / 2", "CH@40:名稱",
            "D@60:b3|30.00", "D@80:b4|40.00", "D@100:b5|0.70", "C@120:完",
            "GF@130:100.90", "S@160:107.00", "PF@280:2 / 2"};
        QCOMPARE(describe(run.page(1)), expected2);
        // A page past the last one comes back empty.
        QVERIFY(run.page(2).bands.isEmpty());

        // Band callbacks ran once per printing, not again when a page is built again.
        run.page(0);
        // Building page 0 a second time must not raise the count above the ten rows.
        QCOMPARE(detailPrints, 10);
    }

    // A group header that would stand alone at the foot of a page goes over with its first row; one that
    // is all the page holds stays.
    void groupHeaderKeepsWithItsFirstRow()
    {
        QList<Row> rows;
        for (int i = 0; i < 7; ++i)
            rows << Row{QStringLiteral("A"), QStringLiteral("a%1").arg(i), 1};
        rows << Row{QStringLiteral("B"), QStringLiteral("b0"), 2} << Row{QStringLiteral("B"), QStringLiteral("b1"), 3};
        ReportRun run(smallReport(rows));
        QCOMPARE(run.pageCount(), 2);
        // B's header would fit at 250 and its first row not.
        QCOMPARE(describe(run.page(0)).mid(10), QStringList({"GF@220:7.00", "PF@280:1 / 2"}));
        QCOMPARE(describe(run.page(1)).mid(2, 4), QStringList({"GH@60:組 B", "D@80:b0|2.00", "D@100:b1|3.00", "GF@120:5.00"}));

        ReportDefinition tall = smallReport({{"A", "a", 1}});
        // A 500-pt row cannot fit in the 220-pt body on any page, so moving the header would gain
        // nothing and it stays at 60 above its row.
        tall.detail.height = 500;
        ReportRun alone(tall);
        QCOMPARE(describe(alone.page(0)).mid(2, 2), QStringList({"GH@60:組 A", "D@80:a|1.00"}));
    }

    // A figure too wide for its item is drawn in a smaller size, whole and inside the item, its baseline
    // level with its neighbours'; one that fits keeps the report's font.
    void figuresShrinkToTheirItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("fits") << QStringLiteral("1,234.50") << qreal(80) << false;
        QTest::newRow("the bound") << QStringLiteral("999,999,999,999.999") << qreal(64) << true;
        QTest::newRow("negative sum") << QStringLiteral("-1,999,999,999,999.998") << qreal(64) << true;
    }
    void figuresShrinkToTheirItems()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(bool, shrinks);
        const QFont font(QStringLiteral("細明體"), 10);
        ReportDefinition def;
        def.page = QPageLayout(QPageSize(QSizeF(200, 100), QPageSize::Point), QPageLayout::Portrait, QMarginsF());
        def.font = font;
        def.data = {1, [text](int, int) { return QVariant(text); }};
        def.detail.height = 20;
        // The item starts at x = 100 and is right-aligned, so a figure that is too wide would
        // spill to the left of 100, which the painted check below looks for.
        def.detail.items << ReportItem::field({100, 3, width, 13}, 0).aligned(Qt::AlignRight | Qt::AlignTop).shrunkToFit();
        ReportRun run(def);
        const RenderItem item = run.page(0).bands.at(0).items.at(0);
        QCOMPARE(item.font != font, shrinks);
        // The text is measured against a width of 1000, well above any item, so the width returned
        // is the text's own width.
        QVERIFY(measureText(text, TextStyle{item.font}, 1000).width <= width);
        // A smaller font has a smaller ascent, so the item's top moves down by the difference. The
        // baseline then still lies at 3 plus the report font's ascent.
        QCOMPARE(item.rect.top() + QFontMetricsF(item.font, layoutDevice()).ascent(),
                 3 + QFontMetricsF(font, layoutDevice()).ascent());

        // Painted, no ink left of the item.
        const qreal scale = 4;
        QImage img(qCeil(200 * scale), qCeil(20 * scale), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(scale, scale);
        paintReportPage(p, run.page(0));
        p.end();
        // At scale 4 the item's left edge is pixel 400; the copy takes pixels 0 to 398, left of
        // that edge.
        QCOMPARE(inkLines(img.copy(0, 0, qFloor(100 * scale) - 1, img.height())), 0);
        QCOMPARE(inkLines(img), 1);
    }

    void bandTallerThanAPageStillPrints()
    {
        ReportDefinition def = smallReport({{"A", "a", 1}, {"A", "b", 2}});
        def.groups.clear();
        def.detail.height = 500;
        ReportRun run(def);
        // One row on each page, cut off at the paper's edge; the summary on a page of its own.
        QCOMPARE(run.pageCount(), 3);
        // Entry 2 follows the page header and column header, so it is each page's detail band.
        QCOMPARE(describe(run.page(0)).at(2), QStringLiteral("D@60:a|1.00"));
        QCOMPARE(describe(run.page(1)).at(2), QStringLiteral("D@60:b|2.00"));
    }

    void pageCountFollowsLazyPagination()
    {
        QList<Row> rows;
        for (int i = 0; i < 1000; ++i)
            rows << Row{QStringLiteral("G%1").arg(i / 100), QStringLiteral("r%1").arg(i), 1};
        ReportRun run(smallReport(rows));
        const RenderPage first = run.page(0);
        // Only the first page has been laid out, so the total is unknown and the header shows the
        // page number alone.
        QVERIFY(!run.isComplete());
        QCOMPARE(describe(first).at(0), QStringLiteral("PH@0:收支明細表|1"));
        // Counting forces the rest to be laid out. At most eleven 20-pt rows fit in the 220-pt
        // body, so 1000 rows need well over 50 pages.
        const int pages = run.pageCount();
        QVERIFY(pages > 50);
        // Page 0 is rebuilt now that the total is known, and shows "1 / N".
        QCOMPARE(describe(run.page(0)).at(0), QStringLiteral("PH@0:收支明細表|1 / %1").arg(pages));
        QCOMPARE(describe(run.page(pages - 1)).constLast(), QStringLiteral("PF@280:%1 / %1").arg(pages));
    }

    void wrappedCellsCountTheLinesTheyPaint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("minLines");
        QTest::newRow("short") << QStringLiteral("現金") << false << 1;
        QTest::newRow("chinese") << QStringLiteral("辦公室文具用品及影印紙採購，含運費與包裝費用，分三次付款") << false << 3;
        QTest::newRow("mixed") << QStringLiteral("Office paper 500 sheets 影印紙 A4 80g 共十箱 delivered") << false << 2;
        QTest::newRow("rich") << QStringLiteral("辦公室文具用品及影印紙採購，<b>含運費</b>與包裝費用，分三次付款") << true << 3;
    }

    void wrappedCellsCountTheLinesTheyPaint()
    {
        QFETCH(QString, text);
        QFETCH(bool, rich);
        QFETCH(int, minLines);
        const QFont font(QStringLiteral("細明體"), 10);
        const qreal width = 80;
        // Counted on its own, then checked against the measured and the painted count below; the
        // failure message shows the count.
        const int lines = wrappedLineCount(text, font, width, rich);
        QVERIFY2(lines >= minLines, qPrintable(QString::number(lines)));

        // Painted at 4 points per pixel, as on a printer, the cell shows that many lines.
        const qreal scale = 4;
        TextStyle style{font, Qt::black, Qt::AlignLeft | Qt::AlignTop, true, rich};
        const TextMeasure m = measureText(text, style, width);
        QCOMPARE(m.lines, lines);
        // 8 extra pixels on the right and 20 points below the measured height give room to catch
        // ink outside the measured box.
        QImage img(qCeil(width * scale) + 8, qCeil((m.height + 20) * scale), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(scale, scale);
        paintText(p, QRectF(0, 0, width, m.height + 20), text, style);
        p.end();
        QCOMPARE(inkLines(img), lines);
        // Nothing painted past the measured width.
        QCOMPARE(inkLines(img.copy(qCeil(width * scale) + 1, 0, 7, img.height())), 0);

        // A growing cell makes its band as tall as its lines.
        ReportDefinition def;
        def.data = {1, [text](int, int) { return QVariant(text); }};
        // The cell sits at y = 2 with height 10 in a 14-pt band, leaving a 2-pt margin above and
        // below; a growing cell keeps both margins.
        def.detail.height = 14;
        ReportItem cell = ReportItem::field({10, 2, width, 10}, 0).withFont(font);
        rich ? cell.rich() : cell.wrapped();
        def.detail.items << cell;
        ReportRun run(def);
        const RenderBand band = run.page(0).bands.at(0);
        // For example, a measured height of 36 makes the band 2 + 36 + 2 = 40 and the item 36;
        // text shorter than 10 pt leaves the band at 14.
        QCOMPARE(band.rect.height(), std::max<qreal>(14, 2 + m.height + 2));
        QCOMPARE(band.items.at(0).rect.height(), band.rect.height() - 4);
    }

    void pdfHoldsTheReportLines()
    {
        QTemporaryDir dir;
        QList<Row> rows = twoGroups();
        rows[0].name = QStringLiteral("辦公用品");
        rows[4].name = QStringLiteral("郵電費用");
        ReportDefinition def = smallReport(rows);
        const QString target = dir.filePath(QStringLiteral("report.pdf"));
        // A planted link: the file it points to stays as it is.
        const QString victim = dir.filePath(QStringLiteral("victim.txt"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep");
        v.close();
        // The report's target path starts out as a link to another file, whose contents must
        // survive the write.
        QVERIFY(QFile::link(victim, target));

        ReportRun run(def);
        QString error;
        QVERIFY2(writeReportPdf(run, target, &error), qPrintable(error));
        // After the write, the target is a file of its own, not the link.
        QVERIFY(!QFileInfo(target).isSymLink());
        QFile back(victim);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("keep"));

        // The file checks above run anywhere; only the text checks need the external tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString text = pdfText(target);
        // pdftotext ends each page with a form feed, so two of them mean two pages.
        QCOMPARE(text.count(QLatin1Char('\f')), 2);
        // Whitespace is removed from both sides, so the layout's spacing doesn't matter, but "辦公用品
        // 1.00" still matches only when name and amount stand next to each other in that order.
        auto squeezed = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); };
        const QString all = squeezed(text);
        for (const char *line : {"收支明細表", "1 / 2", "2 / 2", "名稱", "組 A", "組 B", "辦公用品 1.00",
                                    "郵電費用 10.00", "6.10", "100.90", "107.00"})
            QVERIFY2(all.contains(squeezed(QString::fromUtf8(line))), qPrintable(QStringLiteral("%1 not in:\n%2").arg(QString::fromUtf8(line), text)));
        // Lines keep their order on the page.
        QVERIFY(text.indexOf(QStringLiteral("收支明細表")) < text.indexOf(QStringLiteral("辦公用品")));
    }

    void pdfIntoAMissingFolderFails()
    {
        ReportRun run(smallReport(twoGroups()));
        QString error;
        // The folder does not exist, so the write must fail and the error must name the file.
        QVERIFY(!writeReportPdf(run, QStringLiteral("/nonexistent-folder/x.pdf"), &error));
        QVERIFY(error.contains(QStringLiteral("x.pdf")));
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_ReportEngine.moc"
