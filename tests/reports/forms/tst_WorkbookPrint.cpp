// The workbooks of the detail reports, the totals by subject and by payer, and the payer list as an office
// suite prints them on a machine without the workbooks' default font: one page wide however wide the stand-in
// face makes the columns, the title centred over them, the last column and the print date on the first page,
// and a long sheet still running down over several pages. Every row is tall enough for what the suite wraps
// in it: no caption or payer's line is pushed out of its cell over its neighbour, or out of its row across a
// rule, and no row is taller than its lines. Every figure shows whole, at three decimals up to the bound and
// in sums beyond it, never as "###".
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "journal/ColumnChoices.h"
#include "platform/db/Database.h"
#include "platform/ui/FontSubstitution.h"
#include "reports/CodeTotalsReport.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportLayoutBands.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep1F.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/TEMPL_SearchPF.h"
#include "support/DataModuleFixture.h"
#include "support/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

namespace {

const QString Corp = QStringLiteral("測試有限公司");
constexpr double SideMargin = 72 / 2.54; // points

// Compatibility forms folded (pdftotext may give CJK as Kangxi radicals) and white space removed.
QString comparable(const QString &text)
{
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

struct PdfWord {
    QString text; // comparable
    QRectF box;
};

struct PdfPage {
    double width = 0;
    QList<PdfWord> words;

    QString text() const
    {
        QString t;
        for (const PdfWord &w : words)
            t += w.text;
        return t;
    }
    // Two words drawn over each other, as text pushed out of its cell is; empty when none are.
    QString overlapping() const
    {
        for (qsizetype i = 0; i < words.size(); ++i)
            for (qsizetype j = i + 1; j < words.size(); ++j) {
                // Boxes of neighbouring lines may touch.
                const QRectF both = words[i].box.intersected(words[j].box);
                if (both.width() > 1 && both.height() > 1)
                    return words[i].text + QStringLiteral(" over ") + words[j].text;
            }
        return {};
    }
    // The box around the first run of words that together spell `text`; empty when none does.
    QRectF spelled(const QString &wanted) const
    {
        const QString goal = comparable(wanted);
        for (qsizetype i = 0; i < words.size(); ++i) {
            QString run;
            QRectF box;
            for (qsizetype j = i; j < words.size() && goal.startsWith(run + words[j].text); ++j) {
                run += words[j].text;
                box = box.isNull() ? words[j].box : box.united(words[j].box);
                if (run == goal)
                    return box;
            }
        }
        return {};
    }
};

// The pages of a PDF with their words where they stand, from pdftotext's word boxes.
QList<PdfPage> pdfPages(const QString &pdftotext, const QString &pdf)
{
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QList<PdfPage> pages;
    QXmlStreamReader r(p.readAllStandardOutput());
    while (!r.atEnd()) {
        if (!r.readNextStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("page")) {
            pages.append(PdfPage{a.value("width").toDouble(), {}});
        } else if (r.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                             QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            pages.last().words.append({comparable(r.readElementText()), box});
        }
    }
    // Line by line, left to right: a caption spread over its cell reads whole.
    for (PdfPage &page : pages)
        std::sort(page.words.begin(), page.words.end(), [](const PdfWord &a, const PdfWord &b) {
            return std::pair(qRound(a.box.top()), a.box.left()) < std::pair(qRound(b.box.top()), b.box.left());
        });
    return pages;
}

// The horizontal rules of a page's table, top to bottom, in points: rows of dark pixels across more than
// half the page, drawn by pdftoppm at two pixels a point.
QList<double> tableRules(const QString &pdftoppm, const QString &pdf, int page, const QString &scratch)
{
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                       QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                       QStringLiteral("-png"), pdf, scratch});
    p.waitForFinished(30000);
    const QImage image(scratch + QStringLiteral(".png"));
    QList<double> rules;
    int first = -1;
    for (int y = 0; y <= image.height(); ++y) {
        int dark = 0;
        if (y < image.height()) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                dark += image.format() == QImage::Format_Grayscale8 ? line[x] < 160 : qGray(image.pixel(x, y)) < 160;
        }
        if (dark > image.width() / 2) {
            if (first < 0)
                first = y;
        } else if (first >= 0) {
            rules.append((first + y) / 2.0 / 2.0);
            first = -1;
        }
    }
    return rules;
}

QString printDate()
{
    QString s;
    PrintDateText(s);
    return s;
}

// What a workbook's print must show. The captions of its first and last column stand on every page when
// every page holds every column (the caption row repeats); `shown` are texts of the first page, among
// them one of the last column.
struct Expected {
    QString file, title, firstCaption, lastCaption;
    QStringList shown;
    bool severalPages;
    bool rowFigures = false; // shows the rows' own amounts
};

} // namespace

class TestWorkbookPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    QStringList opened;

    // Runs one export with the workbook as the chosen output; the file it opened.
    QString exported(const std::function<void()> &run)
    {
        opened.clear();
        chooseReportOutput(ChoiceExcel);
        run();
        return opened.value(0);
    }

private slots:
    // The faces the program stands in for the sheets' font, as the row heights are measured in them.
    void initTestCase() { installFontSubstitutions(); }

    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        TDaM1 &dm = fx->create();
        Settings.CorpName = Corp;
        useReportSettings(3);
        Settings.DataU = 0;
        Settings.DataP = 0;
        RepDateFrom = QStringLiteral("2024/03/01");
        RepDateTo = QStringLiteral("2024/03/31");
        PrintChoice = ChoiceNone;
        recordDesktopOpens(opened);

        // Subject names fit report 3's column, which does not wrap them: a name cut at its cell's edge
        // reads back whole, as if drawn over its neighbour.
        dm.DB1.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1), "
                                      "('B2', '辦公用品影印紙', 2)"));
        // One payer with a remark of two lines, one with a remark of one line.
        dm.DB1.execute(QStringLiteral("insert into empl (busno, busnm, tel1, adrs1, adrs2, memo1) values "
                                      "('P1', '王小明', '02-12345678', '台北市中山北路一段一號', '台北市大安區復興南路二段二百號', "
                                      "'每月五日前付款，須開立三聯式發票。' || char(13, 10) || '聯絡人：陳小姐，分機二三五。'), "
                                      "('P2', '陳大華', '', '高雄市中正四路二號', '高雄市前鎮區', 'Call me')"));
        // Rows for several pages, with long remarks and a note in the last column.
        dm.DB1.beginTransaction();
        for (int i = 1; i <= 120; ++i)
            dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, "
                                          "note1, stab, indexs) values (:d, :m, :s, :r, :i, :o, 0, :b, :n, '', :x)"),
                           {{"d", QDate(2024, 3, 1 + i % 28)},
                            {"m", QStringLiteral("202403%1").arg(i, 6, 10, QChar(u'0'))},
                            {"s", i % 2 ? QStringLiteral("A1") : QStringLiteral("B2")},
                            {"r", QStringLiteral("第%1筆辦公室影印紙及文具採購月結").arg(i)},
                            {"i", i % 2 ? 12345.5 : 0.0},
                            {"o", i % 2 ? 0.0 : 1234.25},
                            {"b", i % 3 ? QStringLiteral("P1") : QStringLiteral("P2")},
                            {"n", QStringLiteral("NOTE%1").arg(i)},
                            {"x", i}});
        // Figures as wide as the bound admits, and sums beyond it. (The suite shows numbers to about 15
        // digits: 999,999,999,999.999 would read 1,000,000,000,000.000 there.)
        for (int i = 0; i < 3; ++i)
            dm.DB1.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, "
                                          "note1, stab, indexs) values ('2024-03-31', :m, :s, '', :i, :o, 0, 'P1', '', '', :x)"),
                           {{"m", QStringLiteral("20240331%1").arg(i, 4, 10, QChar(u'0'))}, {"s", i ? QStringLiteral("A1") : QStringLiteral("B2")},
                            {"i", i == 1 ? QStringLiteral("0") : QStringLiteral("999999900000.000")},
                            {"o", i == 1 ? QStringLiteral("999999999998.500") : QStringLiteral("0")}, {"x", 200 + i}});
        dm.DB1.commit();
        dm.QySubjId.close();
        dm.QyEmpl.reopen();
        ColumnChooser(dm.DB1, dm.QyEmpl, PayerListKey).load();
    }
    void cleanup()
    {
        endReportTest();
        PrintChoice = ChoiceNone;
        fx.reset();
    }

    void onePageWide()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (soffice.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty())
            QSKIP("soffice, pdftotext or pdftoppm is not installed (libreoffice-calc-nogui, poppler-utils)");

        QList<Expected> expected;
        ReportIniName = QStringLiteral("rep/InPayRep1.ini");
        // Its caption 收付款人姓名 is wider than its column.
        expected.append({exported([] { RunReport(*PrepareInPayRep1()); }), QStringLiteral("收支明細表"),
                         QStringLiteral("日期"), QStringLiteral("備註"), {QStringLiteral("NOTE")}, true, true});
        ReportIniName = QStringLiteral("rep/InPayRep2.ini");
        expected.append({exported([] { RunReport(*PrepareInPayRep2()); }), QStringLiteral("收支明細表(依科目)"),
                         QStringLiteral("科目名稱"), QStringLiteral("備註"), {QStringLiteral("NOTE")}, true, true});
        ReportIniName = QStringLiteral("rep/InPayRep3.ini");
        expected.append({exported([] { RunReport(*PrepareInPayRep3()); }), QStringLiteral("收支明細表(依收付款人)"),
                         QStringLiteral("收付款人姓名/日期"), QStringLiteral("備註"), {QStringLiteral("NOTE")}, true, true});
        // The totals by subject and by payer: 收付款人編號 fits its column on one line, as the suite spreads it.
        expected.append({exported([] { RunReport(*PrepareInPayRep4()); }), QStringLiteral("收支匯總表(依科目)"),
                         QStringLiteral("科目編號"), QStringLiteral("支出金額"), {QStringLiteral("總合計:")}, false});
        expected.append({exported([] { RunReport(*PrepareInPayRep5()); }), QStringLiteral("收支匯總表(依收付款人)"),
                         QStringLiteral("收付款人編號"), QStringLiteral("支出金額"), {QStringLiteral("總合計:")}, false});
        // The payer list's one column holds each payer's fields in lines, the addresses and the remark
        // on lines of their own.
        expected.append({exported([] { PrintEmplList(); }), QStringLiteral("收付款人基本資料"),
                         QStringLiteral("收付款人編號"), QStringLiteral("通訊地址"),
                         {QStringLiteral("P1王小明"), QStringLiteral("台北市中山北路一段一號"), QStringLiteral("P2陳大華"),
                          QStringLiteral("高雄市中正四路二號"), QStringLiteral("Callme")},
                         false});
        QStringList files;
        for (const Expected &e : expected) {
            QVERIFY2(QFile::exists(e.file), qPrintable(e.title));
            files << e.file;
        }

        const QString out = QDir(Settings.ProgramDir).filePath(QStringLiteral("pdf"));
        const QString home = QDir(Settings.ProgramDir).filePath(QStringLiteral("soffice-home"));
        QDir().mkpath(home);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        p.setProcessEnvironment(env);
        p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(home + QStringLiteral("/profile")).toString(),
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                     QStringLiteral("pdf"), QStringLiteral("--outdir"), out}
                             + files);
        QVERIFY(p.waitForFinished(50000));

        for (const Expected &e : expected) {
            const QString pdf = QDir(out).filePath(QFileInfo(e.file).completeBaseName() + QStringLiteral(".pdf"));
            QVERIFY2(QFile::exists(pdf), qPrintable(e.title + u' ' + QString::fromLocal8Bit(p.readAllStandardError())));
            const QList<PdfPage> pages = pdfPages(pdftotext, pdf);
            QVERIFY2((pages.size() > 1) == e.severalPages, qPrintable(QStringLiteral("%1: %2 pages").arg(e.title).arg(pages.size())));

            const PdfPage &first = pages.first();
            for (const QString &text : QStringList{Corp, printDate()} + e.shown)
                QVERIFY2(first.text().contains(comparable(text)), qPrintable(e.title + QStringLiteral(": no ") + text));
            const QRectF title = first.spelled(e.title);
            QVERIFY2(!title.isNull(), qPrintable(e.title + QStringLiteral(": no title")));
            QVERIFY2(qAbs(title.center().x() - first.width / 2) < 6,
                     qPrintable(QStringLiteral("%1: title centred at %2 of %3").arg(e.title).arg(title.center().x()).arg(first.width)));
            QString all;
            for (const PdfPage &page : pages)
                all += page.text();
            QVERIFY2(!all.contains(u'#'), qPrintable(e.title + QStringLiteral(": a figure shown as ###")));
            if (e.rowFigures)
                for (const char *figure : {"999,999,900,000.000", "999,999,999,998.500"})
                    QVERIFY2(all.contains(QLatin1String(figure)), qPrintable(e.title + QStringLiteral(": no ") + QLatin1String(figure)));
            for (int i = 0; i < pages.size(); ++i) {
                const QString over = pages[i].overlapping();
                QVERIFY2(over.isEmpty(), qPrintable(QStringLiteral("%1, page %2: %3").arg(e.title).arg(i + 1).arg(over)));
                const QString text = pages[i].text();
                for (const QString &caption : {e.firstCaption, e.lastCaption})
                    QVERIFY2(text.contains(comparable(caption)),
                             qPrintable(QStringLiteral("%1: no %2 on page %3").arg(e.title, caption).arg(i + 1)));
                // Nothing runs into the side margins of 1 cm, where a column wider than the page is cut.
                for (const PdfWord &w : pages[i].words)
                    QVERIFY2(w.box.left() >= SideMargin - 1 && w.box.right() <= pages[i].width - SideMargin + 1,
                             qPrintable(QStringLiteral("%1: %2 in the margin of page %3").arg(e.title, w.text).arg(i + 1)));
                // Every row of the table is as tall as its lines: they stand between its rules, with no room
                // for another line.
                const QList<double> rules = tableRules(pdftoppm, pdf, i + 1, QDir(out).filePath(QStringLiteral("page")));
                QVERIFY2(rules.size() >= 2, qPrintable(QStringLiteral("%1: %2 rules on page %3").arg(e.title).arg(rules.size()).arg(i + 1)));
                for (qsizetype k = 1; k < rules.size(); ++k) {
                    QRectF lines;
                    qreal lineHeight = 1e9;
                    for (const PdfWord &w : pages[i].words)
                        if (w.box.center().y() > rules[k - 1] && w.box.center().y() < rules[k]) {
                            lines = lines.isNull() ? w.box : lines.united(w.box);
                            lineHeight = std::min(lineHeight, w.box.height());
                        }
                    if (lines.isNull())
                        continue;
                    const QString row = QStringLiteral("%1, page %2, row at %3 to %4 points, lines at %5 to %6")
                                            .arg(e.title).arg(i + 1).arg(rules[k - 1]).arg(rules[k]).arg(lines.top()).arg(lines.bottom());
                    // A word's box reaches a little below its line's descent.
                    const qreal slack = lineHeight / 8;
                    QVERIFY2(lines.top() >= rules[k - 1] - slack && lines.bottom() <= rules[k] + slack, qPrintable(row + QStringLiteral(": cut")));
                    QVERIFY2(rules[k] - rules[k - 1] - lines.height() < lineHeight, qPrintable(row + QStringLiteral(": a blank line")));
                }
            }
        }
    }
};

QTEST_MAIN(TestWorkbookPrint)
#include "tst_WorkbookPrint.moc"
