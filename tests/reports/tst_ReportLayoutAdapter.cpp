#include "core/ProgramSettings.h"
#include "platform/Clock.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportText.h"
#include "platform/ui/FontSubstitution.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLayoutAdapter.h"
#include "reports/ReportLayoutBands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

const QFont ReportFont(QStringLiteral("細明體"), 10);

// Five columns as a report form designs them: a header label and a detail field each, 100 pixels apart,
// and beside them items the layout file does not name.
ReportDefinition fiveColumnReport()
{
    ReportDefinition def;
    def.font = ReportFont;
    def.data = {2, [](int row, int column) { return QVariant(QStringLiteral("r%1c%2").arg(row).arg(column)); }};
    def.columnHeader.height = reportPoints(25);
    def.detail.height = reportPoints(24);
    const QStringList cols = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < cols.size(); ++i) {
        def.columnHeader.items << ReportItem::label(reportRect(3 + 100 * i, 2, 90, 20), QStringLiteral("T") + cols[i])
                                      .named(QStringLiteral("QRLa") + cols[i]);
        def.detail.items << ReportItem::field(reportRect(3 + 100 * i, 2, 90, 20), i).named(QStringLiteral("QRDB") + cols[i]);
    }
    def.columnHeader.items << ReportItem::frame(reportRect(0, 0, 718, 25), ReportItem::Bottom);
    def.summary.height = reportPoints(24);
    def.summary.items << ReportItem::label({176.3, 2, 47.9, 15}, QStringLiteral("總合計:")).named(QStringLiteral("QRLaAmount"));
    return def;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Left and width of a band's printed items in pixels, from the band's left edge.
QStringList placesOf(const RenderBand &band)
{
    QStringList out;
    for (const RenderItem &i : band.items)
        out << QStringLiteral("%1 %2/%3").arg(i.text).arg(reportPixels(i.rect.left() - band.rect.left())).arg(reportPixels(i.rect.width()));
    return out;
}

QList<RenderBand> bandsOf(ReportRun &run, QList<BandKind> kinds)
{
    QList<RenderBand> out;
    for (int p = 0; p < run.pageCount(); ++p)
        for (const RenderBand &b : run.page(p).bands)
            if (kinds.contains(b.kind))
                out << b;
    return out;
}

} // namespace

class TestReportLayoutAdapter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        Settings = ProgramSettings{};
        Settings.ProgramDir = m_dir.path();
        Settings.DateSep = QStringLiteral("/");
        ShadeCounter = 0;
        LayoutPos = 0;
    }
    void cleanup() { setTodayForTest(QDate()); }

    void layoutFilePlacesTheColumns()
    {
        // Running widths 120, 320, 570, 710, 780: D and E end beyond 706 pixels and are not printed.
        const QString ini = m_dir.filePath(QStringLiteral("layout.ini"));
        writeFile(ini, "[colunm]\nlabel=qrlaa,QRLaB,QRLaC,QRLaD,QRLaE\ndata=QRDBA,QRDBB,qrdbc,QRDBD,QRDBE\n"
                       "[user]\n1=120\n2=200\n3=250\n4=140\n");
        ReportDefinition def = fiveColumnReport();
        QVERIFY(applyReportLayout(def, ini));

        ReportRun run(def);
        const RenderPage page = run.page(0);
        QCOMPARE(placesOf(page.bands.at(0)), (QStringList{"TA 0/120", "TB 123/200", "TC 326/250", " 0/718"}));
        QCOMPARE(placesOf(page.bands.at(1)), (QStringList{"r0c0 0/120", "r0c1 123/200", "r0c2 326/250"}));
        // The switched-off column keeps the 600 pixels the rule gives it; an item the file does not name
        // keeps its designed place to the fraction of a point.
        const ReportItem *d = findReportItem(def, QStringLiteral("qrdbd"));
        QVERIFY(d && !d->enabled);
        QCOMPARE(d->rect.width(), reportPoints(600));
        QCOMPARE(findReportItem(def, QStringLiteral("QRLaAmount"))->rect, QRectF(176.3, 2, 47.9, 15));
    }

    // Widths no page can hold leave those columns as designed, and the report prints every column.
    void absurdWidthsKeepTheDesignedColumns()
    {
        const QString ini = m_dir.filePath(QStringLiteral("absurd.ini"));
        writeFile(ini, "[colunm]\nlabel=QRLaA,QRLaB,QRLaC\ndata=QRDBA,QRDBB,QRDBC\n"
                       "[user]\n1=2147483647\n2=-70\n3=100\n");
        ReportDefinition def = fiveColumnReport();
        QVERIFY(applyReportLayout(def, ini));
        ReportRun run(def);
        const RenderPage page = run.page(0);
        QCOMPARE(placesOf(page.bands.at(1)), (QStringList{"r0c0 0/90", "r0c1 93/90", "r0c2 186/100", "r0c3 303/90", "r0c4 403/90"}));
    }

    void layoutWithUnmatchedListsChangesNothing()
    {
        const QString ini = m_dir.filePath(QStringLiteral("unmatched.ini"));
        writeFile(ini, "[colunm]\nlabel=QRLaA,QRLaB\ndata=QRDBA\n[user]\n1=300\n2=600\n");
        ReportDefinition def = fiveColumnReport();
        QVERIFY(!applyReportLayout(def, ini));
        const ReportDefinition designed = fiveColumnReport();
        for (int i = 0; i < def.detail.items.size(); ++i) {
            QCOMPARE(def.detail.items[i].rect, designed.detail.items[i].rect);
            QVERIFY(def.detail.items[i].enabled);
        }
    }

    // The alternation runs on from one report pass to the next, group footers taking their turn.
    void shadingCarriesOnIntoTheNextPass()
    {
        // Rows 0-1 and 2 form two groups; the group footers take their turn like the rows.
        Settings.DataP = 1;
        ReportDefinition def;
        def.font = ReportFont;
        def.data = {3, [](int row, int) { return QVariant(row); }};
        def.detail.height = 18;
        def.detail.items << ReportItem::field({0, 0, 100, 18}, 0);
        def.detail.beforePrint = shadeBandPrint;
        ReportGroup group;
        group.key = [](int row) { return QVariant(row / 2); };
        group.footer.height = 18;
        group.footer.beforePrint = shadeBandPrint;
        def.groups << group;
        const QColor b = ShadeEvenColor, y = ShadeOddColor;
        QCOMPARE(b, QColor(0xC5, 0xDD, 0xFA));
        auto colours = [](ReportRun &run) {
            QList<QColor> out;
            for (const RenderBand &band : bandsOf(run, {BandKind::Detail, BandKind::GroupFooter}))
                out << band.background;
            return out;
        };

        // The preview lays out the whole report; printing from it is a pass of its own, which starts
        // with the colour after the preview's last band.
        ReportRun preview(def);
        QCOMPARE(colours(preview), (QList<QColor>{b, y, b, y, b}));
        QCOMPARE(colours(preview), (QList<QColor>{b, y, b, y, b})); // redrawing pages shades nothing
        ReportRun print(def);
        QCOMPARE(colours(print), (QList<QColor>{y, b, y, b, y}));
        QCOMPARE(ShadeCounter, 10);

        Settings.DataP = 0;
        ReportRun plain(def);
        QCOMPARE(colours(plain), (QList<QColor>(5, QColor())));
        QCOMPARE(ShadeCounter, 10);
        LayoutBand designed{18, QColor(Qt::red)};
        ShadeDetailRow(designed);
        QCOMPARE(designed.color, QColor(Qt::red)); // left as designed
        QCOMPARE(ShadeCounter, 10);
    }

    void richTextBandHoldsItsLines_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("report font") << 10;
        QTest::newRow("large font") << 18;
    }
    void richTextBandHoldsItsLines()
    {
        QFETCH(int, pointSize);
        Settings.DataP = 1;
        const QStringList subjects = {QStringLiteral("現金"), QStringLiteral("辦公用品費用及影印紙採購"),
                                      QStringLiteral("薪資  \n\n"), QStringLiteral("郵電費"), QString()};
        const QStringList remarks = {QStringLiteral("月結"),
                                     QStringLiteral("三月份辦公室文具、碳粉匣與影印紙，共十二箱，含運費"),
                                     QStringLiteral("Rent"), QString(400, u'字'), QString()};
        ReportDefinition def;
        def.font = QFont(ReportFont.family(), pointSize);
        def.data = {int(subjects.size()), [=](int row, int column) {
                        return QVariant(column == 0 ? subjects[row] : column == 1 ? remarks[row] : QStringLiteral("備註"));
                    }};
        def.detail.height = reportPoints(24);
        def.detail.items << ReportItem::label(reportRect(3, 2, 60, 20), QStringLiteral("2024/03/05"))
                         << richTextCell(reportRect(142, 0, 67, 24), 0).named(QStringLiteral("QRRichText1"))
                         << richTextCell(reportRect(224, 0, 73, 24), 1).named(QStringLiteral("QRRichText2"))
                         << richTextCell(reportRect(640, 0, 73, 24), 2).named(QStringLiteral("QRRichText3"));
        def.detail.beforePrint = [](BandPrint &p) {
            shadeBandPrint(p);
            fitRichTextBand3(p, QStringLiteral("qrrichtext1"), QStringLiteral("QRRichText2"), QStringLiteral("QRRichText3"));
        };

        ReportRun run(def);
        const QList<RenderBand> rows = bandsOf(run, {BandKind::Detail});
        QCOMPARE(rows.size(), subjects.size());
        const qreal oneLine = measureText(QStringLiteral("月"), {def.font, Qt::black, Qt::AlignLeft, true, false}, 100).height;
        // What a one-line row leaves under its line, in the row table's one-line height.
        const qreal room = std::max<qreal>(0, reportPoints(BandHeightForLines(1)) - oneLine);
        QList<int> lineCounts;
        for (const RenderBand &row : rows) {
            int lines = 0;
            qreal tallest = 0;
            for (const RenderItem &cell : row.items.mid(1)) {
                // What was counted is what paints: the cell's own text, font and width, and its lines
                // all inside it.
                lines = std::max(lines, wrappedLineCount(cell.text, cell.font, cell.rect.width(), cell.richText));
                const TextMeasure m = measureText(cell.text, {cell.font, cell.colour, cell.alignment, true, false},
                                                  cell.rect.width());
                QCOMPARE(cell.rect.height(), row.rect.height());
                QVERIFY2(m.height <= cell.rect.height() + 1e-6, qPrintable(cell.text.left(20)));
                QVERIFY(!cell.background.isValid()); // the shading shows through
                tallest = std::max(tallest, m.height);
            }
            lineCounts << lines;
            // As tall as its tallest cell and no blank line under it: the room of a one-line row.
            QVERIFY(row.rect.height() >= tallest - 1e-6);
            QVERIFY2(row.rect.height() - tallest <= room + 1e-6,
                     qPrintable(QStringLiteral("%1 lines: %2 points under %3").arg(lines).arg(row.rect.height() - tallest).arg(tallest)));
        }
        QCOMPARE(lineCounts[0], 1);
        QVERIFY(lineCounts[1] >= 2);
        QCOMPARE(lineCounts[2], 1);
        QCOMPARE(rows[2].items[1].text, QStringLiteral("薪資"));
        QVERIFY(lineCounts[3] > 12);
        QVERIFY(rows[3].rect.height() > reportPoints(232));
        QCOMPARE(lineCounts[4], 1);
        // A row of one line keeps the row table's height where its face fits it.
        QCOMPARE(rows[0].rect.height(), std::max(reportPoints(20), oneLine));
    }

    // The page follows the report printer's paper, margins and orientation kept; A4 when it has none.
    void pageTakesThePrintersPaper()
    {
        report::ReportDefinition def;
        def.page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 12, 15, 12),
                               QPageLayout::Millimeter);
        ReportPrinterSetup letter;
        letter.paperSize = QPageSize(QPageSize::Letter);
        applyReportPrinterPaper(def, letter);
        QCOMPARE(def.page.pageSize().id(), QPageSize::Letter);
        QCOMPARE(def.page.orientation(), QPageLayout::Landscape);
        QCOMPARE(def.page.margins(), QMarginsF(15, 12, 15, 12));
        ReportPrinterSetup none;
        none.paperSize = QPageSize();
        applyReportPrinterPaper(def, none);
        QCOMPARE(def.page.pageSize().id(), QPageSize::A4);
    }

    void printDateInThePageHeader_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("text");
        QTest::newRow("era year") << 0 << "列印日期：113/03/05";
        QTest::newRow("four-digit year") << 1 << "列印日期：2024/03/05";
        QTest::newRow("other convention") << 2 << "";
    }
    void printDateInThePageHeader()
    {
        QFETCH(int, convention);
        QFETCH(QString, text);
        setTodayForTest(QDate(2024, 3, 5));
        Settings.DateValue = convention;
        ReportDefinition def;
        def.font = ReportFont;
        def.data = {12, [](int row, int) { return QVariant(row); }};
        def.pageHeader.height = reportPoints(104);
        def.pageHeader.items << printDateItem(reportRect(576, 83, 140, 15)).named(QStringLiteral("QRExpr2"));
        def.detail.height = 100;
        def.detail.items << ReportItem::field({0, 0, 100, 18}, 0);

        ReportRun run(def);
        const QList<RenderBand> headers = bandsOf(run, {BandKind::PageHeader});
        QVERIFY(headers.size() >= 2);
        for (const RenderBand &h : headers) {
            QCOMPARE(h.items.size(), 1);
            QCOMPARE(h.items[0].text, text);
            QCOMPARE(h.items[0].rect.topLeft() - h.rect.topLeft(), QPointF(432, 62.25));
        }
    }
};

QTEST_MAIN(TestReportLayoutAdapter)
#include "tst_ReportLayoutAdapter.moc"
