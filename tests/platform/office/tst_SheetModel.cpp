#include "XlsxRead.h"
#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/office/SheetModel.h"
#include "platform/office/SheetWidths.h"
#include "platform/office/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace sheet;
using Kind = Area::Kind;

Q_DECLARE_METATYPE(QList<sheet::Area>)

namespace QTest {
template<> char *toString(const QList<sheet::Area> &areas)
{
    QStringList s;
    for (const Area &a : areas)
        s << QStringLiteral("%1,%2,%3,%4/%5").arg(a.top).arg(a.left).arg(a.bottom).arg(a.right).arg(int(a.kind));
    return qstrdup(s.join(u' ').toUtf8().constData());
}
} // namespace QTest

class tst_SheetModel : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file(const QString &name) const { return QDir(dir.path()).filePath(name); }

    static CellFormat align(HAlign h)
    {
        CellFormat f;
        f.hAlign = h;
        return f;
    }
    static Area range(const char *text) { return parseRange(QString::fromLatin1(text)).first(); }

private slots:
    void parsesRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Area>>("areas");
        QTest::newRow("cell") << "A5" << QList<Area>{{5, 1, 5, 1, Kind::Cells}};
        QTest::newRow("lower case block") << "a5:e5" << QList<Area>{{5, 1, 5, 5, Kind::Cells}};
        QTest::newRow("reversed block") << "C3:A1" << QList<Area>{{1, 1, 3, 3, Kind::Cells}};
        QTest::newRow("absolute") << "$B$2:$C$4" << QList<Area>{{2, 2, 4, 3, Kind::Cells}};
        QTest::newRow("columns") << "a:c" << QList<Area>{{1, 1, MaxRows, 3, Kind::Columns}};
        QTest::newRow("one column") << "D:D" << QList<Area>{{1, 4, MaxRows, 4, Kind::Columns}};
        QTest::newRow("rows") << "1:3" << QList<Area>{{1, 1, 3, MaxColumns, Kind::Rows}};
        QTest::newRow("absolute rows") << "$2:$2" << QList<Area>{{2, 1, 2, MaxColumns, Kind::Rows}};
        QTest::newRow("areas") << "A3:C3,D3:E3"
                               << QList<Area>{{3, 1, 3, 3, Kind::Cells}, {3, 4, 3, 5, Kind::Cells}};
        QTest::newRow("mixed areas") << "a1:b2, d4" << QList<Area>{{1, 1, 2, 2, Kind::Cells}, {4, 4, 4, 4, Kind::Cells}};
        QTest::newRow("last cell") << "XFD1048576" << QList<Area>{{MaxRows, MaxColumns, MaxRows, MaxColumns, Kind::Cells}};
        QTest::newRow("two letters") << "AA10" << QList<Area>{{10, 27, 10, 27, Kind::Cells}};
    }
    void parsesRanges()
    {
        QFETCH(QString, text);
        QFETCH(QList<Area>, areas);
        QCOMPARE(parseRange(text), areas);
        for (const Area &a : areas)
            QCOMPARE(parseRange(areaText(a)), QList<Area>{a});
    }

    void refusesBadRanges_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *t : {"", "A", "5", "A0", "XFE1", "A1048577", "A1:B", "1:A", "A1:", ":A1", "=A1", "A1,,B2",
                              "A1:B2:C3", "1A", "A$", "A 1", "$"})
            QTest::newRow(t[0] ? t : "empty") << QString::fromLatin1(t);
    }
    void refusesBadRanges()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(AppError, parseRange(text));
    }

    void tellsNumbersFromTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "42" << true << 42.0;
        QTest::newRow("decimal") << "-1234.50" << true << -1234.5;
        QTest::newRow("grouped") << "1,234,567.5" << true << 1234567.5;
        QTest::newRow("blanks and sign") << "  +7 " << true << 7.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("formula") << "=1+1" << false << 0.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("bad grouping") << "12,34" << false << 0.0;
        QTest::newRow("two signs") << "--1" << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("text") << "12 apples" << false << 0.0;
    }
    void tellsNumbersFromTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const auto v = plainDecimal(text);
        QCOMPARE(v.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*v, value);
    }

    void numberFormats()
    {
        for (const char *f : {"#,##0.00_ ", "0", "0.000", "#,##0;[Red]-#,##0"})
            QVERIFY2(isNumberFormat(QString::fromLatin1(f)), f);
        for (const char *f : {"", "@", "General", "general", "yyyy/mm/dd", "\"0\"", "\\0"})
            QVERIFY2(!isNumberFormat(QString::fromLatin1(f)), f);
    }

    // Texts stay texts; only a plain decimal in a number-formatted cell becomes a number.
    void writesCellTypes()
    {
        SheetModel s;
        CellFormat money;
        money.numberFormat = QStringLiteral("#,##0.00_ ");
        CellFormat text;
        text.numberFormat = QStringLiteral("@");
        s.format(range("D:D"), money);
        s.format(range("C:C"), text);
        const QList<std::pair<const char *, QString>> values{
            {"A1", "123"},          {"B1", "=1+1"},        {"C1", "42"},          {"D1", "1234.5"},
            {"D2", "=1+1"},         {"D3", "1,234.50"},    {"D4", "1e5"},         {"D5", "-0.25"},
            {"A2", u"收入\u00ff支出"_qs}, {"B2", "a\x01" "b\nc"}, {"B3", "=SUM(A1:A2)"}};
        for (const auto &[ref, v] : values) {
            const Area a = range(ref);
            s.setValue(a.top, a.left, v);
        }
        writeXlsx(s, file("types.xlsx"));
        XlsxRead x(file("types.xlsx"));
        QVERIFY(x.ok);
        const QMap<QString, std::pair<bool, QString>> expected{
            {"A1", {false, "123"}},    {"B1", {false, "=1+1"}},   {"C1", {false, "42"}},
            {"D1", {true, "1234.5"}},  {"D2", {false, "=1+1"}},   {"D3", {true, "1234.5"}},
            {"D4", {false, "1e5"}},    {"D5", {true, "-0.25"}},   {"A2", {false, u"收入\u00ff支出"_qs}},
            {"B2", {false, "ab\nc"}},  {"B3", {false, "=SUM(A1:A2)"}}};
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const XlsxRead::Cell c = x.cells.value(it.key());
            QCOMPARE(c.type == QLatin1String("n"), it->first);
            QCOMPARE(c.text, it->second);
        }
        QCOMPARE(x.numberFormat("D1"), QStringLiteral("#,##0.00_ "));
        QCOMPARE(x.numberFormat("C1"), QStringLiteral("@"));
        // No cell holds a formula.
        QVERIFY(!x.sheetXml.contains("<f>"));
    }

    // A cell's text reads back as it was given, less what XML cannot carry; the file stays readable.
    void cellTextEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("markup") << QStringLiteral("<b>A & B</b> \"q\" 'a' &amp;")
                                << QStringLiteral("<b>A & B</b> \"q\" 'a' &amp;");
        QTest::newRow("non-characters") << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF) + u'b'
                                        << QStringLiteral("ab");
        QTest::newRow("lone surrogates") << QStringLiteral("a") + QChar(0xD800) + u'b' + QChar(0xDC00)
                                         << QStringLiteral("ab");
        QTest::newRow("pair kept") << QStringLiteral("𠀋😀") << QStringLiteral("𠀋😀");
        QTest::newRow("control characters") << QStringLiteral("a") + QChar(0x01) + QChar(0x1F) + u'b'
                                            << QStringLiteral("ab");
    }
    void cellTextEscaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        SheetModel s;
        s.setValue(1, 1, text);
        writeXlsx(s, file(QStringLiteral("esc.xlsx")));
        XlsxRead x(file(QStringLiteral("esc.xlsx")));
        QVERIFY(x.ok);
        QCOMPARE(x.cells.value(QStringLiteral("A1")).text, readBack);
    }

    // Each operation is laid over the earlier ones: the last to set a property of a cell gives it,
    // whether it came through the cell, a block, its row, its column or the whole sheet.
    void laterFormatsWin()
    {
        SheetModel s;
        CellFormat size10, size18, wrap, text, thin;
        size10.fontSize = 10;
        size18.fontSize = 18;
        wrap.wrap = true;
        text.numberFormat = QStringLiteral("@");
        thin.top = thin.bottom = thin.left = thin.right = Line::Thin;
        s.format(range("1:1048576"), size10);          // the whole sheet
        s.format(range("A:A"), align(HAlign::Center)); // a column ...
        s.format(range("A2"), align(HAlign::Right));   // ... then one of its cells
        s.format(range("B2"), size18);                 // a cell ...
        s.format(range("2:2"), size10);                // ... then its row
        s.format(range("1:1"), wrap);                  // a row and a column meet in C1
        s.format(range("C:C"), text);
        s.format(range("A5:B6"), thin);                // a block of empty cells
        s.format(range("B6"), align(HAlign::Left));
        for (const char *ref : {"A2", "A3", "B2", "C3"}) {
            const Area a = range(ref);
            s.setValue(a.top, a.left, QStringLiteral("x"));
        }
        QCOMPARE(s.formatAt(2, 1).hAlign, HAlign::Right);
        QCOMPARE(s.formatAt(3, 1).hAlign, HAlign::Center);
        QCOMPARE(s.formatAt(2, 2).fontSize, 10.0);

        writeXlsx(s, file("layers.xlsx"));
        XlsxRead x(file("layers.xlsx"));
        QCOMPARE(x.xf("A2").alignment.value("horizontal"), QStringLiteral("right"));
        QCOMPARE(x.xf("A3").alignment.value("horizontal"), QStringLiteral("center"));
        QCOMPARE(x.font("A3").size, 10.0);
        QCOMPARE(x.font("B2").size, 10.0);
        QCOMPARE(x.font("C3").size, 10.0);
        QCOMPARE(x.numberFormat("C3"), QStringLiteral("@"));
        // The meeting point is written as a cell of its own holding both.
        QVERIFY(x.cells.contains("C1"));
        QCOMPARE(x.xf("C1").alignment.value("wrapText"), QStringLiteral("1"));
        QCOMPARE(x.numberFormat("C1"), QStringLiteral("@"));
        // Empty cells of a block keep their borders; the later alignment adds to them.
        for (const char *ref : {"A5", "B5", "A6", "B6"})
            QCOMPARE(x.border(ref).left, QStringLiteral("thin"));
        QCOMPARE(x.xf("B6").alignment.value("horizontal"), QStringLiteral("left"));
        // Rows and columns carry their own formats for the cells nobody wrote.
        QVERIFY(x.rows.value(1).contains("s"));
        QVERIFY(std::any_of(x.cols.begin(), x.cols.end(), [](const XlsxRead::Col &c) {
            return c.min == 1 && c.max == 1;
        }));
        QVERIFY(std::any_of(x.cols.begin(), x.cols.end(), [](const XlsxRead::Col &c) { return c.max == MaxColumns; }));
    }

    void mergesSizesAndPage()
    {
        SheetModel s(QStringLiteral("報表"));
        s.setValue(1, 1, QStringLiteral("公司"));
        s.setValue(1, 2, QStringLiteral("dropped"));
        s.merge(range("A1:E1"));
        s.setValue(3, 1, QStringLiteral("tall"));
        s.merge(range("A3:A4"));
        s.merge(range("B3:C3"));
        s.merge(range("C3:D3")); // overlaps: takes the earlier one in
        s.merge(range("F6:G6"));
        s.unmerge(range("G6"));
        s.setColumnWidth(2, 12.5);
        s.setColumnWidth(3, 12.5);
        s.setColumnWidth(5, 30);
        s.setRowHeight(2, 25);
        PageSetup &p = s.page();
        p.leftMargin = 1.0;
        p.topMargin = 1.5;
        p.footerMargin = 0.0;
        p.headerMargin = 2.8;
        p.landscape = true;
        p.centerHorizontally = true;
        p.centerFooter = QStringLiteral("第 -&P-- 頁");
        p.leftHeader = QStringLiteral("head");
        p.scale = 98;
        p.fitWidth = 1;
        p.fitHeight = 0;
        p.titleRows = {1, 5};
        p.titleColumns = {1, 2};
        QCOMPARE(s.value(1, 2), QString());

        writeXlsx(s, file("page.xlsx"));
        XlsxRead x(file("page.xlsx"));
        QCOMPARE(x.sheetNames, QStringList{QStringLiteral("報表")});
        QCOMPARE(x.cells.value("A1").text, QStringLiteral("公司"));
        QStringList merges = x.merges;
        merges.sort();
        QCOMPARE(merges, (QStringList{"A1:E1", "A3:A4", "B3:D3"}));
        QCOMPARE(x.cols.size(), 2);
        QCOMPARE(x.cols[0].min, 2);
        QCOMPARE(x.cols[0].max, 3);
        QVERIFY(qAbs(x.cols[0].width - 13.14) < 0.7); // the file adds the cell padding
        QCOMPARE(x.cols[1].min, 5);
        QCOMPARE(x.rows.value(2).value("ht"), QStringLiteral("25"));
        QCOMPARE(x.pageSetup.value("paperSize"), QStringLiteral("9"));
        QCOMPARE(x.pageSetup.value("orientation"), QStringLiteral("landscape"));
        // One page wide and as long as it needs; the scale stays in the file for when the fit is off.
        QCOMPARE(x.pageSetup.value("scale"), QStringLiteral("98"));
        QVERIFY(x.fitToPage);
        QCOMPARE(x.pageSetup.value("fitToWidth", QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(x.pageSetup.value("fitToHeight", QStringLiteral("1")), QStringLiteral("0"));
        QCOMPARE(x.printOptions.value("horizontalCentered"), QStringLiteral("1"));
        QCOMPARE(x.margins.value("left").toDouble(), 1.0 / 2.54);
        QCOMPARE(x.margins.value("top").toDouble(), 1.5 / 2.54);
        QCOMPARE(x.margins.value("header").toDouble(), 2.8 / 2.54);
        QVERIFY(x.margins.value("footer").toDouble() < 0.01);
        QCOMPARE(x.footer, QStringLiteral("&C第 -&P-- 頁"));
        QCOMPARE(x.header, QStringLiteral("&Lhead"));
        QCOMPARE(x.definedNames.value("_xlnm.Print_Titles"), QStringLiteral("'報表'!$A:$B,'報表'!$1:$5"));
    }

    // Rows without a height of their own are made as tall as their texts need, for the programs that
    // do not fit rows when they open a file: a large font, a wrapped text in its column or in its
    // merged cells, a caption spread over its column and wrapped there. A row of one ordinary line, a
    // spread caption that fits its whole column (the office suite gives it no indent), and a row given
    // its own height, stay as they are.
    void rowsFitTheirTexts()
    {
        SheetModel s;
        CellFormat large, wrapped, spread;
        large.fontSize = 18;
        wrapped.fontSize = 10;
        wrapped.wrap = true;
        const QString text = QStringLiteral("辦公用品費用及影印紙採購");
        s.setColumnWidth(2, 10);
        s.setValue(1, 1, QStringLiteral("公司"));
        s.format(range("1:1"), large);
        s.format(range("A2:F6"), wrapped);
        s.setValue(2, 1, QStringLiteral("short"));
        s.setValue(3, 2, text);
        s.setValue(4, 2, text);
        s.merge(range("B4:F4"));
        s.setValue(5, 2, text);
        s.setRowHeight(5, 12);
        s.setValue(6, 2, QStringLiteral("一\n二"));
        spread.fontSize = 10;
        spread.hAlign = HAlign::Distributed;
        spread.indent = 1;
        s.format(range("A7:H9"), spread);
        s.setValue(7, 2, QStringLiteral("收付款人姓名及日期"));
        s.setValue(8, 2, QStringLiteral("日期"));
        s.setColumnWidth(8, 12);
        s.setValue(9, 8, QStringLiteral("收付款人編號"));
        writeXlsx(s, file("fit.xlsx"));
        XlsxRead x(file("fit.xlsx"));
        const auto height = [&](int row) { return x.rows.value(row).value("ht").toDouble(); };
        QVERIFY2(height(1) > 22, qPrintable(x.rows.value(1).value("ht")));
        QVERIFY(!x.rows.value(2).contains("ht"));
        QVERIFY2(height(3) >= 3 * 13, qPrintable(x.rows.value(3).value("ht")));
        QVERIFY(!x.rows.value(4).contains("ht"));
        QCOMPARE(height(5), 12.0);
        QVERIFY2(height(6) >= 2 * 13 && height(6) < 3 * 13, qPrintable(x.rows.value(6).value("ht")));
        QVERIFY2(height(7) >= 2 * 13, qPrintable(x.rows.value(7).value("ht")));
        QVERIFY(!x.rows.value(8).contains("ht"));
        QVERIFY2(!x.rows.value(9).contains("ht"), qPrintable(x.rows.value(9).value("ht")));
    }

    void showsNumbersAsTheirFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three decimals") << 999999999999.999 << "#,##0.000_ " << "999,999,999,999.999 ";
        QTest::newRow("none, negative") << -1234567.4 << "#,##0_ " << "-1,234,567 ";
        QTest::newRow("rounded up") << 9999.9996 << "#,##0.000" << "10,000.000";
        QTest::newRow("ungrouped, leading zeros") << 5.5 << "000.0" << "005.5";
        QTest::newRow("literals and a negative section") << -12.5 << "\\$#,##0.00;(\\$#,##0.00)" << "($12.50)";
        QTest::newRow("quoted text") << 3.0 << "0 \"件\"" << "3 件";
    }
    void showsNumbersAsTheirFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(shownNumber(value, format), shown);
    }

    // A column too narrow for a number it shows is widened to hold the widest one in its font; a column
    // whose numbers fit, a text column and a number across merged cells keep their widths.
    void columnsFitTheirNumbers()
    {
        SheetModel s;
        CellFormat money, text;
        money.numberFormat = QStringLiteral("#,##0.000_ ");
        money.fontSize = 10;
        text.numberFormat = QStringLiteral("@");
        s.format(range("A:B"), money);
        s.format(range("D:E"), money);
        s.format(range("C:C"), text);
        for (int c = 1; c <= 5; ++c)
            s.setColumnWidth(c, 10);
        s.setValue(1, 1, QStringLiteral("12.5"));
        s.setValue(2, 1, QStringLiteral("-999999999999.999"));
        s.setValue(3, 1, QStringLiteral("1999999999999.99"));
        s.setValue(1, 2, QStringLiteral("-123.5"));
        s.setValue(1, 3, QStringLiteral("999999999999999"));
        s.setValue(1, 4, QStringLiteral("999999999999.999"));
        s.merge(range("D1:E1"));
        fitColumnsToNumbers(s);

        const FontTextWidth face(DefaultFontName, false);
        const double widest = face.width(QStringLiteral("1,999,999,999,999.990 "), 10);
        QVERIFY2(columnPoints(*s.columnWidth(1)) >= widest + 3, qPrintable(QString::number(*s.columnWidth(1))));
        QVERIFY(columnPoints(*s.columnWidth(1) - 1) < widest + 3 + 2 + 1);
        for (int c = 2; c <= 5; ++c)
            QCOMPARE(*s.columnWidth(c), 10.0);
    }

    // Fitted across, a sheet of one column prints with a hair-wide empty column after it, so that a fit
    // by page count shrinks a column wider than the page; a sheet of more columns, or one not fitted,
    // prints its own columns only.
    void oneColumnFitsWithAHairAfterIt_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("fitWidth");
        QTest::addColumn<QString>("printArea");
        QTest::newRow("one column fitted") << 1 << 1 << "Sheet1!$A$1:$B$3";
        QTest::newRow("two columns fitted") << 2 << 1 << "";
        QTest::newRow("one column at scale") << 1 << 0 << "";
    }
    void oneColumnFitsWithAHairAfterIt()
    {
        QFETCH(int, columns);
        QFETCH(int, fitWidth);
        QFETCH(QString, printArea);
        SheetModel s;
        CellFormat font;
        font.fontName = QStringLiteral("細明體");
        s.format(range("1:1048576"), font);
        for (int c = 1; c <= columns; ++c) {
            s.setColumnWidth(c, 90);
            s.setValue(3, c, QStringLiteral("payer"));
        }
        s.page().fitWidth = fitWidth;
        writeXlsx(s, file("hair.xlsx"));
        XlsxRead x(file("hair.xlsx"));
        QCOMPARE(x.definedNames.value("_xlnm.Print_Area"), printArea);
        QCOMPARE(x.cols.first().max, columns);
        if (!printArea.isEmpty()) {
            QCOMPARE(x.cols.value(1).min, 2);
            QCOMPARE(x.cols.value(1).max, 2);
            QVERIFY2(x.cols.value(1).width < 0.2, qPrintable(QString::number(x.cols.value(1).width)));
            QCOMPARE(x.cols.value(1).style, x.cols.value(0).style); // formatted as its neighbour
        }
    }

    // An existing file is replaced only by a complete new one, and a link at its name is replaced
    // rather than written through.
    // A sheet with rows kept with the next one breaks every page where its print ends: A4 at full scale
    // between margins of 2.5 cm holds 46 rows of the default height, less a little room for rounding, and
    // 44 below two title rows. A kept row that would end a page begins the next with its row, also in a run
    // of kept rows, unless they run from its page's start; a sheet without kept rows, or fitted to pages
    // down, has no breaks.
    void keptRowsBreakPages_data()
    {
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<bool>("titles");
        QTest::addColumn<int>("fitHeight");
        QTest::addColumn<QList<int>>("breaks");
        QTest::newRow("none kept") << QList<int>{} << false << 0 << QList<int>{};
        QTest::newRow("kept inside a page") << QList<int>{20} << false << 0 << QList<int>{47, 93};
        QTest::newRow("kept at a page's foot") << QList<int>{46} << false << 0 << QList<int>{46, 92};
        QTest::newRow("a run kept") << QList<int>{45, 46} << false << 0 << QList<int>{45, 91};
        QTest::newRow("kept below titles") << QList<int>{90} << true << 0 << QList<int>{47, 90};
        QList<int> wholePage;
        for (int r = 47; r <= 93; ++r)
            wholePage << r;
        QTest::newRow("a page of kept rows") << wholePage << false << 0 << QList<int>{47, 93};
        QTest::newRow("fitted down") << QList<int>{46} << false << 1 << QList<int>{};
    }
    void keptRowsBreakPages()
    {
        QFETCH(QList<int>, kept);
        QFETCH(bool, titles);
        QFETCH(int, fitHeight);
        QFETCH(QList<int>, breaks);
        SheetModel s;
        for (int r = 1; r <= 120; ++r)
            s.setValue(r, 1, QString::number(r));
        for (int r : kept)
            s.keepWithNext(r);
        if (titles)
            s.page().titleRows = std::pair(1, 2);
        s.page().fitHeight = fitHeight;
        writeXlsx(s, file("breaks.xlsx"));
        const XlsxRead x(file("breaks.xlsx"));
        QList<int> written;
        static const QRegularExpression brk(QStringLiteral("<brk id=\"(\\d+)\""));
        for (const QRegularExpressionMatch &m : brk.globalMatch(QString::fromUtf8(x.sheetXml)))
            written << m.captured(1).toInt() + 1; // the break stands above the row after the id's
        QCOMPARE(written, breaks);
    }

    void savesWhole()
    {
        const QString target = file("whole.xlsx");
        SheetModel s;
        s.setValue(1, 1, QStringLiteral("first"));
        writeXlsx(s, target);
        s.setValue(1, 1, QStringLiteral("second"));
        writeXlsx(s, target);
        QCOMPARE(XlsxRead(target).cells.value("A1").text, QStringLiteral("second"));

        SheetModel bad(QStringLiteral("bad[name]"));
        QVERIFY_THROWS_EXCEPTION(AppError, writeXlsx(bad, target));
        QCOMPARE(XlsxRead(target).cells.value("A1").text, QStringLiteral("second"));

        const QString victim = file("victim.txt");
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep");
        v.close();
        const QString link = file("link.xlsx");
        QVERIFY(QFile::link(victim, link));
        writeXlsx(s, link);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(XlsxRead(link).cells.value("A1").text, QStringLiteral("second"));
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("keep"));

        const QStringList left = QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));
        QVERIFY_THROWS_EXCEPTION(AppError, writeXlsx(s, file("no/such/folder.xlsx")));
    }
};

QTEST_GUILESS_MAIN(tst_SheetModel)
#include "tst_SheetModel.moc"
