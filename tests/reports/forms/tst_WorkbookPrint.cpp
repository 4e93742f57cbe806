// The workbooks of the detail reports, the totals by subject and by payer, and the payer list as an office
// suite prints them on a machine without the workbooks' default font: one page wide however wide the stand-in
// face makes the columns, the title centred over them, the last column and the print date on the first page,
// and a long sheet still running down over several pages. Every row is tall enough for what the suite wraps
// in it: no caption, name or payer's line is pushed out of its cell over its neighbour, cut at its edge, or
// out of its row across a rule, and no row is taller than its lines. Every figure shows whole, at three
// decimals up to the bound and in sums beyond it, never as "###". A group's heading never ends a page of a
// grouped report's workbook or Word document.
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
#include "reports/TInPayRep1TAGF.h"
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
// The tag every row of the grouped and the long-name tests carries, and the filter of their tag twins.
const QString Tagged = QChar(0xFF) + QStringLiteral("A") + QChar(0xFF);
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
                // Boxes of neighbouring lines may touch, and overlap a little where a Latin face draws its lines
                // closer than the boxes it gives its words.
                const QRectF both = words[i].box.intersected(words[j].box);
                if (both.width() > 1 && both.height() > std::min(words[i].box.height(), words[j].box.height()) / 3)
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

// The words made of `letter` alone, one after the other in reading order: a name of one letter repeated
// reads whole across the lines it is wrapped on.
QString lettersOf(const QList<PdfPage> &pages, QChar letter)
{
    QString run;
    for (const PdfPage &page : pages)
        for (const PdfWord &w : page.words)
            if (!w.text.isEmpty() && w.text.count(letter) == w.text.size())
                run += w.text;
    return run;
}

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
    QString soffice, pdftotext, pdftoppm;

    // The PDFs of office files as LibreOffice prints them, in the files' order; a workbook and a document of
    // the same name each get their own.
    QStringList convertToPdf(const QStringList &files)
    {
        const QDir scratch(QDir(Settings.ProgramDir).filePath(QStringLiteral("pdf")));
        const QString home = QDir(Settings.ProgramDir).filePath(QStringLiteral("soffice-home"));
        QDir().mkpath(scratch.path());
        QDir().mkpath(home);
        QStringList copies, pdfs;
        for (qsizetype i = 0; i < files.size(); ++i) {
            copies << scratch.filePath(QStringLiteral("%1.%2").arg(i).arg(QFileInfo(files[i]).suffix()));
            pdfs << scratch.filePath(QStringLiteral("%1.pdf").arg(i));
            QFile::remove(copies.last());
            QFile::copy(files[i], copies.last());
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        p.setProcessEnvironment(env);
        p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(home + QStringLiteral("/profile")).toString(),
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                                     QStringLiteral("pdf"), QStringLiteral("--outdir"), scratch.path()}
                             + copies);
        [&] { QVERIFY(p.waitForFinished(110000)); }();
        for (qsizetype i = 0; i < files.size(); ++i)
            [&] { QVERIFY2(QFile::exists(pdfs[i]), qPrintable(files[i] + u' ' + QString::fromLocal8Bit(p.readAllStandardError()))); }();
        return pdfs;
    }

    // Every row of the page's table is as tall as its lines: they stand between its rules, with less than
    // half a line to spare.
    void verifyRowsHoldTheirLines(const QString &title, const QString &pdf, const PdfPage &page, int number)
    {
        const QList<double> rules = tableRules(pdftoppm, pdf, number, QFileInfo(pdf).absoluteDir().filePath(QStringLiteral("page")));
        QVERIFY2(rules.size() >= 2, qPrintable(QStringLiteral("%1: %2 rules on page %3").arg(title).arg(rules.size()).arg(number)));
        for (qsizetype k = 1; k < rules.size(); ++k) {
            QRectF lines;
            qreal lineHeight = 1e9;
            for (const PdfWord &w : page.words)
                if (w.box.center().y() > rules[k - 1] && w.box.center().y() < rules[k]) {
                    lines = lines.isNull() ? w.box : lines.united(w.box);
                    lineHeight = std::min(lineHeight, w.box.height());
                }
            if (lines.isNull())
                continue;
            const QString row = QStringLiteral("%1, page %2, row at %3 to %4 points, lines at %5 to %6")
                                    .arg(title).arg(number).arg(rules[k - 1]).arg(rules[k]).arg(lines.top()).arg(lines.bottom());
            // A word's box reaches a little below its line's descent.
            const qreal slack = lineHeight / 8;
            QVERIFY2(lines.top() >= rules[k - 1] - slack && lines.bottom() <= rules[k] + slack, qPrintable(row + QStringLiteral(": cut")));
            QVERIFY2(rules[k] - rules[k - 1] - lines.height() < lineHeight / 2, qPrintable(row + QStringLiteral(": a blank line")));
        }
    }

    // Runs one export with the workbook (or `choice`) as the chosen output; a copy of the file it opened,
    // which a later export of the same report replaces.
    QString exported(const std::function<void()> &run, int choice = ChoiceExcel)
    {
        opened.clear();
        chooseReportOutput(choice);
        run();
        if (opened.isEmpty())
            return {};
        const QDir kept(QDir(Settings.ProgramDir).filePath(QStringLiteral("exported")));
        QDir().mkpath(kept.path());
        const QString copy = kept.filePath(QStringLiteral("%1-%2").arg(kept.count()).arg(QFileInfo(opened.first()).fileName()));
        QFile::copy(opened.first(), copy);
        return copy;
    }

    // Runs each report as its menu item does, with the layout file the item names, `choice` the output; the
    // copies of the files they opened.
    QStringList exportedReports(const QList<std::pair<const char *, void (*)()>> &reports, int choice = ChoiceExcel)
    {
        QStringList files;
        for (const auto &[layoutFile, run] : reports) {
            ReportIniName = QLatin1String(layoutFile);
            files << exported(run, choice);
        }
        return files;
    }

    // The journal, the subjects and the payers emptied, and every row to come tagged as the filter of the tag
    // twins asks.
    Database &emptyJournal()
    {
        Database &db = fx->dm().DB1;
        for (const char *table : {"inpay", "subjid", "empl"})
            db.execute(QStringLiteral("delete from ") + QLatin1String(table));
        RepTagFilter = Tagged;
        return db;
    }

private slots:
    // The faces the program stands in for the sheets' font, as the row heights are measured in them.
    void initTestCase()
    {
        installFontSubstitutions();
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    }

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

        const QStringList pdfs = convertToPdf(files);
        if (QTest::currentTestFailed())
            return;

        for (qsizetype k = 0; k < expected.size(); ++k) {
            const Expected &e = expected[k];
            const QString &pdf = pdfs[k];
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
                verifyRowsHoldTheirLines(e.title, pdf, pages[i], i + 1);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // Groups whose first row holds a remark of nine lines, after groups of one to five rows: wherever a page
    // ends, a group's heading goes over with its first row, as the preview keeps them, in the workbooks and
    // the Word documents of the reports by subject and by payer and of their tag twins.
    void groupHeadingsKeepWithTheirFirstRows()
    {
        if (soffice.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty())
            QSKIP("soffice, pdftotext or pdftoppm is not installed (libreoffice-calc-nogui, poppler-utils)");
        Database &db = emptyJournal();
        QStringList nine;
        for (int line = 1; line <= 9; ++line)
            nine << QStringLiteral("摘要第%1行").arg(line);
        db.beginTransaction();
        int n = 0;
        for (int g = 0; g < 24; ++g) {
            const QString code = QStringLiteral("K%1").arg(g, 2, 10, QChar(u'0'));
            db.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values (:c, :n, :i)"),
                       {{"c", code}, {"n", QStringLiteral("科目") + code}, {"i", g}});
            db.execute(QStringLiteral("insert into empl (busno, busnm) values (:c, :n)"), {{"c", code}, {"n", QStringLiteral("客戶") + code}});
            for (int i = 0; i <= g % 5; ++i, ++n)
                db.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, "
                                          "note1, stab, indexs) values (:d, :m, :c, :r, 100, 0, 0, :c, 'NOTE', :t, :x)"),
                           {{"d", QDate(2024, 3, 1 + i)}, {"m", QStringLiteral("20240300%1").arg(n, 4, 10, QChar(u'0'))},
                            {"c", code}, {"r", i == 0 ? nine.join(u'\n') : QStringLiteral("摘要")},
                            {"t", Tagged}, {"x", n}});
        }
        db.commit();

        const QList<std::pair<const char *, void (*)()>> reports{
            {"rep/InPayRep2.ini", [] { RunReport(*PrepareInPayRep2()); }},
            {"rep/InPayRep3.ini", [] { RunReport(*PrepareInPayRep3()); }},
            {"rep/InPayRep2.ini", [] { RunReport(*PrepareInPayRep2TAG()); }},
            {"rep/InPayRep3.ini", [] { RunReport(*PrepareInPayRep3TAG()); }}};
        QStringList files = exportedReports(reports);
        files += exportedReports(reports, ChoiceWord);
        const QStringList pdfs = convertToPdf(files);
        if (QTest::currentTestFailed())
            return;

        // A heading's row holds its group's number and name: "K07  科目K07" (or 客戶K07).
        static const QRegularExpression heading(QStringLiteral("^K\\d\\d(科目|客戶)K\\d\\d$"));
        for (qsizetype k = 0; k < files.size(); ++k) {
            const QString &file = files[k], &pdf = pdfs[k];
            const QList<PdfPage> pages = pdfPages(pdftotext, pdf);
            QVERIFY2(pages.size() > 3, qPrintable(QStringLiteral("%1: %2 pages").arg(file).arg(pages.size())));
            for (int i = 0; i < pages.size(); ++i) {
                // The lowest line of the table, above the page footer's line.
                const auto footer = std::find_if(pages[i].words.cbegin(), pages[i].words.cend(),
                                                 [](const PdfWord &w) { return w.text.contains(u'頁'); });
                QVERIFY(footer != pages[i].words.cend());
                qreal bottom = -1;
                for (const PdfWord &w : pages[i].words)
                    if (qAbs(w.box.top() - footer->box.top()) > 2)
                        bottom = std::max(bottom, w.box.top());
                QString last;
                for (const PdfWord &w : pages[i].words)
                    if (qAbs(w.box.top() - bottom) < 2)
                        last += w.text;
                QVERIFY2(!heading.match(last).hasMatch(),
                         qPrintable(QStringLiteral("%1: page %2 ends with the heading %3").arg(QFileInfo(file).fileName()).arg(i + 1).arg(last)));
                if (file.endsWith(QLatin1String(".xlsx"))) {
                    verifyRowsHoldTheirLines(file, pdf, pages[i], i + 1);
                    if (QTest::currentTestFailed())
                        return;
                }
            }
        }
    }

    // Names as long as their fields hold, of the widest letters, beside texts in the next column: wrapped in
    // their columns as the preview wraps them, whole, over no other text, in rows as tall as their lines. The
    // payer stands in column 收付款人 of reports 1 and 2 and heads report 3's groups; the subject stands in
    // report 1's 科目名稱, heads report 2's groups and stands in report 3's 科目名稱.
    void longNamesWrapInTheirColumns()
    {
        if (soffice.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty())
            QSKIP("soffice, pdftotext or pdftoppm is not installed (libreoffice-calc-nogui, poppler-utils)");
        Database &db = emptyJournal();
        const QString payer = QStringLiteral("W").repeated(10), subject = QStringLiteral("M").repeated(20);
        db.execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('S1', :n, 1), ('S2', '郵電費', 2)"),
                   {{"n", subject}});
        db.execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', :n), ('P2', '歐陽大中華')"), {{"n", payer}});
        for (int i = 0; i < 2; ++i)
            db.execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, amoney, busno, note1, "
                                      "stab, indexs) values ('2024-03-01', :m, :s, '摘要', 100, 0, 0, :b, 'NOTE', :t, :x)"),
                       {{"m", QStringLiteral("2024030000%1").arg(i)}, {"s", i ? QStringLiteral("S2") : QStringLiteral("S1")},
                        {"b", i ? QStringLiteral("P2") : QStringLiteral("P1")}, {"t", Tagged}, {"x", i}});

        const QStringList files = exportedReports({{"rep/InPayRep1.ini", [] { RunReport(*PrepareInPayRep1()); }},
                                                   {"rep/InPayRep1TAG.ini", [] { RunReport(*PrepareInPayRep1TAG()); }},
                                                   {"rep/InPayRep2.ini", [] { RunReport(*PrepareInPayRep2()); }},
                                                   {"rep/InPayRep2.ini", [] { RunReport(*PrepareInPayRep2TAG()); }},
                                                   {"rep/InPayRep3.ini", [] { RunReport(*PrepareInPayRep3()); }},
                                                   {"rep/InPayRep3.ini", [] { RunReport(*PrepareInPayRep3TAG()); }}});
        const QStringList pdfs = convertToPdf(files);
        if (QTest::currentTestFailed())
            return;

        for (qsizetype k = 0; k < files.size(); ++k) {
            const QString &file = files[k], &pdf = pdfs[k];
            const QString name = QFileInfo(file).fileName();
            const QList<PdfPage> pages = pdfPages(pdftotext, pdf);
            QCOMPARE(pages.size(), 1);
            QVERIFY2(pages[0].overlapping().isEmpty(), qPrintable(name + QStringLiteral(": ") + pages[0].overlapping()));
            QVERIFY2(lettersOf(pages, u'W') == payer, qPrintable(name + QStringLiteral(": ") + lettersOf(pages, u'W')));
            QVERIFY2(lettersOf(pages, u'M') == subject, qPrintable(name + QStringLiteral(": ") + lettersOf(pages, u'M')));
            verifyRowsHoldTheirLines(name, pdf, pages[0], 1);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestWorkbookPrint)
#include "tst_WorkbookPrint.moc"
