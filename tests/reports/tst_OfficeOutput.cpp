#include "support/DocxReadBack.h"
#include "support/TestProgramFolder.h"

#include "core/ProgramSettings.h"
#include "platform/DesktopOpen.h"
#include "platform/Errors.h"
#include "platform/office/XlsxRead.h"
#include "reports/ExcelLayer.h"
#include "reports/OfficeOutput.h"
#include "reports/PrintChoice.h"
#include "reports/ReportLayoutBands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

const QString Corp = QStringLiteral("測試公司");
const QString Period = QStringLiteral("日期:從: 2024/01/01 至: 2024/12/31");

QString printDate()
{
    QString s;
    PrintDateText(s);
    return s;
}

// A report sheet as the exports fill it, laid out for LastCol "F": the title block, the caption row,
// dataRows rows of date, voucher, remark and three money columns, a total row merged over A to C, lines
// around the table; saved under the report's title.
QString reportSheet(int dataRows)
{
    ExcelOpen();
    QString rowText;
    int row = 1;
    ExcelTitleBlock(QStringLiteral("F"), QStringLiteral("文具"), Period, QStringLiteral("日記帳明細表"), rowText, row);
    const QStringList captions{"日期", "傳票", "摘要", "收入", "支出", "餘額"};
    const QList<double> widths{10, 6, 24, 12, 12, 12};
    for (int c = 0; c < captions.size(); ++c) {
        ExcelColumnWidth(c + 1, widths[c]);
        ExcelValue(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(5), captions[c]);
    }
    ExcelHeaderAlign(QStringLiteral("A5:F5"));
    sheet::CellFormat bold;
    bold.bold = true;
    ExcelSheet()->format(sheet::parseRange(QStringLiteral("A5:F5")), bold);
    ExcelNumberFormat(QStringLiteral("A:C"), QStringLiteral("@"));
    ExcelNumberFormat(QStringLiteral("D:F"), QStringLiteral("#,##0.00_ "));
    ExcelVAlign(QStringLiteral("A5:F%1").arg(6 + dataRows), XlCenter);
    for (int i = 1; i <= dataRows; ++i) {
        const int r = 5 + i;
        const QStringList values{QStringLiteral("2024/01/%1").arg(i % 28 + 1, 2, 10, QChar(u'0')), QString::number(i),
                                 QStringLiteral("摘要%1").arg(i), QString::number(i * 1000 + 0.5, 'f', 1), QStringLiteral("0"),
                                 QString::number(i * 1000 + 0.5, 'f', 1)};
        for (int c = 0; c < values.size(); ++c)
            ExcelValue(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(r), values[c]);
    }
    const int total = 6 + dataRows;
    ExcelMerge(QStringLiteral("A%1:C%1").arg(total), true);
    ExcelValue(QStringLiteral("A%1").arg(total), QStringLiteral("合計"));
    ExcelHAlign(QStringLiteral("A%1").arg(total), XlCenter);
    ExcelValue(QStringLiteral("D%1").arg(total), QStringLiteral("-1234567"));
    ExcelBorders(QStringLiteral("A5:F%1").arg(total), XlContinuous);
    ExcelPrintTitleRows(QStringLiteral("1:5"));
    ExcelSaveAs(ExcelTempDir() + u'/', QStringLiteral("日記帳明細表"), XlWorkbookFormat);
    return ExcelSavedFile();
}

// Text as pdftotext gives it, comparable with the source: compatibility forms (CJK may come back as
// Kangxi radicals) folded and white space removed.
QString comparable(const QString &text)
{
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

QStringList texts(const DocxReadBack::Row &row)
{
    QStringList out;
    for (const DocxReadBack::Cell &c : row.cells)
        out << c.text;
    return out;
}

QList<int> spans(const DocxReadBack::Row &row)
{
    QList<int> out;
    for (const DocxReadBack::Cell &c : row.cells)
        out << c.span;
    return out;
}

} // namespace

using namespace DocxReadBack;

class TestOfficeOutput : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProgramFolder> folder;
    QStringList opened;
    bool openResult = true;

    QString docxOf(const QString &xlsx) { return QDir(ExcelTempDir()).filePath(QFileInfo(xlsx).completeBaseName() + ".docx"); }

    // WordExport that must fail: the error's text, with the spreadsheet quit and nothing opened.
    QString failingWordExport(const QString &lastCol)
    {
        QString message = QStringLiteral("no error");
        try {
            WordExport(lastCol, 5);
        } catch (const AppError &e) {
            message = e.message();
        }
        if (ExcelSheet())
            return QStringLiteral("the spreadsheet was left open");
        return message;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        Settings.ProgramDir = folder->path();
        Settings.DefaultFontName = QStringLiteral("細明體");
        Settings.CorpName = Corp;
        Settings.DateValue = 1;
        PrintChoice = ChoiceNone;
        opened.clear();
        openResult = true;
        DesktopOpen::setOpener([this](const QString &p) {
            opened << p;
            return openResult;
        });
    }
    void cleanup()
    {
        ExcelQuit(false);
        DesktopOpen::setOpener({});
        PrintChoice = ChoiceNone;
        folder.reset();
    }

    void prevColumnLetter_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("prev");
        QTest::newRow("A") << "A" << "A";
        QTest::newRow("B") << "B" << "A";
        QTest::newRow("C") << "C" << "B";
        QTest::newRow("E") << "E" << "D";
        QTest::newRow("I") << "I" << "H";
        QTest::newRow("M") << "M" << "L";
        QTest::newRow("N unchanged") << "N" << "unchanged";
        QTest::newRow("Z unchanged") << "Z" << "unchanged";
        QTest::newRow("lower case unchanged") << "a" << "unchanged";
        QTest::newRow("lower c unchanged") << "c" << "unchanged";
        QTest::newRow("two letters unchanged") << "AB" << "unchanged";
        QTest::newRow("empty unchanged") << "" << "unchanged";
        QTest::newRow("digit unchanged") << "1" << "unchanged";
    }
    void prevColumnLetter()
    {
        QFETCH(QString, col);
        QFETCH(QString, prev);
        QString out = QStringLiteral("unchanged");
        PrevColumnLetter(col, out);
        QCOMPARE(out, prev);
    }

    // The title block's letters: Q before P before L, as the merges of rows 3 and 4 use them.
    void titleBlockLetters_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("q");
        QTest::newRow("E") << "E" << "D" << "C";
        QTest::newRow("C") << "C" << "B" << "A";
        QTest::newRow("A") << "A" << "A" << "A";
        QTest::newRow("I") << "I" << "H" << "G";
    }
    void titleBlockLetters()
    {
        QFETCH(QString, last);
        QFETCH(QString, p);
        QFETCH(QString, q);
        QString P, Q;
        PrevColumnLetter(last, P);
        PrevColumnLetter(P, Q);
        QCOMPARE(P, p);
        QCOMPARE(Q, q);
    }

    void columnNumber()
    {
        QCOMPARE(ColumnNumber(QStringLiteral("A")), 1);
        QCOMPARE(ColumnNumber(QStringLiteral("D")), 4);
        QCOMPARE(ColumnNumber(QStringLiteral("M")), 13);
        QCOMPARE(ColumnNumber(QStringLiteral("a")), 0);
        QCOMPARE(ColumnNumber(QStringLiteral("AB")), 0);
        QCOMPARE(ColumnNumber(QString()), 0);
    }

    // The title block against the last columns the exports use, read back from the saved workbook.
    // Texts are "ref=text"; {date} is the print date.
    void titleBlock_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("line3");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("merges");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("right");
        QTest::newRow("E") << "E" << "文具" << Period
                           << QStringList{"A1:E1", "A2:E2", "A3:C3", "D3:E3", "A4:C4", "D4:E4"}
                           << QStringList{"A1=" + Corp, "A2=明細表", "A3=文具", "D3=", "A4=" + Period, "D4={date}"}
                           << QStringList{"D3", "D4"};
        // The payer list: P is "A" itself, so the print date lands in A4 over the empty period.
        QTest::newRow("A") << "A" << "" << "" << QStringList{}
                           << QStringList{"A1=" + Corp, "A2=明細表", "A3=", "A4={date}"} << QStringList{"A4"};
        QTest::newRow("C") << "C" << "文具" << Period << QStringList{"A1:C1", "A2:C2", "B3:C3", "B4:C4"}
                           << QStringList{"A1=" + Corp, "A2=明細表", "A3=文具", "B3=", "A4=" + Period, "B4={date}"}
                           << QStringList{"B3", "B4"};
    }
    void titleBlock()
    {
        QFETCH(QString, last);
        QFETCH(QString, line3);
        QFETCH(QString, period);
        QFETCH(QStringList, merges);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, right);

        ExcelOpen();
        QString rowText = QStringLiteral("1");
        int row = 1;
        ExcelTitleBlock(last, line3, period, QStringLiteral("明細表"), rowText, row);
        QCOMPARE(row, 4);
        QCOMPARE(rowText, QStringLiteral("4"));
        ExcelSaveAs(ExcelTempDir(), QStringLiteral("title"), XlWorkbookFormat);

        XlsxRead x(ExcelSavedFile());
        QVERIFY(x.ok);
        QStringList got = x.merges;
        got.sort();
        merges.sort();
        QCOMPARE(got, merges);
        QVERIFY(printDate().startsWith(QStringLiteral("列印日期：")));
        for (const QString &c : cells) {
            const QString ref = c.section(u'=', 0, 0);
            const QString text = c.section(u'=', 1).replace(QStringLiteral("{date}"), printDate());
            QCOMPARE(x.cells.value(ref).text, text);
        }
        for (const QString ref : {"A1", "A2"}) {
            QCOMPARE(x.xf(ref).alignment.value("horizontal"), QStringLiteral("center"));
            QCOMPARE(x.xf(ref).alignment.value("wrapText"), QStringLiteral("1"));
            QCOMPARE(x.numberFormat(ref), QStringLiteral("@"));
            QCOMPARE(x.font(ref).size, 18.0);
        }
        for (const QString &ref : right)
            QCOMPARE(x.xf(ref).alignment.value("horizontal"), QStringLiteral("right"));
        QCOMPARE(x.font("A4").size, 10.0);
        QCOMPARE(x.numberFormat("A4"), QStringLiteral("General"));
        // Nothing below the block.
        for (auto it = x.cells.cbegin(); it != x.cells.cend(); ++it)
            QVERIFY2(it.key().mid(1).toInt() <= 4 || it->text.isEmpty(), qPrintable(it.key()));
    }

    // A tag line longer than its merged cells wraps there, and its row is as tall as its lines.
    void longTagLineWraps()
    {
        ExcelOpen();
        QString rowText;
        int row = 1;
        const QString tags = QStringLiteral("TAG:ÿ辦公室用品類01ÿ辦公室用品類02ÿ辦公室用品類03ÿ辦公室用品類04ÿ辦公室用品類05ÿ");
        ExcelTitleBlock(QStringLiteral("E"), tags, Period, QStringLiteral("明細表"), rowText, row);
        ExcelSaveAs(ExcelTempDir(), QStringLiteral("tags"), XlWorkbookFormat);
        XlsxRead x(ExcelSavedFile());
        QCOMPARE(x.cells.value("A3").text, tags);
        QCOMPARE(x.xf("A3").alignment.value("wrapText"), QStringLiteral("1"));
        QVERIFY2(x.rows.value(3).value("ht").toDouble() >= 2 * 13, qPrintable(x.rows.value(3).value("ht")));
        QVERIFY(!x.rows.value(4).contains("ht"));
    }

    // The footer and the scale reach the file the desktop opens only when Excel is the chosen output.
    void finishOutput()
    {
        const QString file = reportSheet(2);
        PrintChoice = ChoiceWord;
        ExcelFinishOutput(98);
        QVERIFY(opened.isEmpty());
        QCOMPARE(XlsxRead(file).footer, QString());

        PrintChoice = ChoiceExcel;
        ExcelFinishOutput(98);
        QCOMPARE(opened, QStringList{file});
        XlsxRead x(file);
        QCOMPARE(x.footer, QStringLiteral("&C第 -&P-- 頁"));
        QCOMPARE(x.pageSetup.value("scale"), QStringLiteral("98"));
        QCOMPARE(x.cells.value("A1").text, Corp); // the sheet itself is unchanged
        QVERIFY(ExcelSheet()); // and stays open for the user
    }

    // The report's Word document, read back: the table, merges, formats, heading rows, page and footer.
    void wordExportOfAReport()
    {
        const QString xlsx = reportSheet(3);
        WordExport(QStringLiteral("F"), 5);
        const QString file = docxOf(xlsx);
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("日記帳明細表.docx"));
        QCOMPARE(opened, QStringList{file});
        QCOMPARE(ExcelSheet(), nullptr);
        QVERIFY(QFile::exists(xlsx));
        QCOMPARE(checkAllXml(file), QString());

        const Document d = parseDocument(entry(file, QStringLiteral("word/document.xml")));
        QCOMPARE(d.error, QString());
        QVERIFY(d.paragraphs.join(QString()).trimmed().isEmpty());
        // Columns as wide as their contents, not as the sheet's: the remark column set 24 characters wide
        // (2595 twips) holds short texts; a merged cell's column widths add up to its own.
        QCOMPARE(d.gridCols.size(), 6);
        QVERIFY(d.gridCols[2] < 2000);
        QVERIFY(d.gridCols[0] > d.gridCols[1]);
        QCOMPARE(d.rows[3].cells[1].width, d.gridCols[4] + d.gridCols[5]);
        QCOMPARE(d.rows.size(), 9);

        QList<bool> heading;
        for (const Row &r : d.rows)
            heading << r.heading;
        QCOMPARE(heading, (QList<bool>{true, true, true, true, true, false, false, false, false}));

        QCOMPARE(texts(d.rows[0]), QStringList{Corp});
        QCOMPARE(spans(d.rows[0]), QList<int>{6});
        QCOMPARE(texts(d.rows[1]), QStringList{"日記帳明細表"});
        for (int r : {0, 1}) {
            QCOMPARE(d.rows[r].cells[0].jc, QStringLiteral("center"));
            QCOMPARE(d.rows[r].cells[0].halfPoints, 36);
            QVERIFY(!d.rows[r].cells[0].borders);
        }
        QCOMPARE(texts(d.rows[2]), (QStringList{"文具", ""}));
        QCOMPARE(spans(d.rows[2]), (QList<int>{4, 2}));
        QCOMPARE(texts(d.rows[3]), (QStringList{Period, printDate()}));
        QCOMPARE(spans(d.rows[3]), (QList<int>{4, 2}));
        QCOMPARE(d.rows[3].cells[1].jc, QStringLiteral("right"));
        QCOMPARE(d.rows[3].cells[0].halfPoints, 0); // the document's own size

        QCOMPARE(texts(d.rows[4]), (QStringList{"日期", "傳票", "摘要", "收入", "支出", "餘額"}));
        for (const Cell &c : d.rows[4].cells) {
            QCOMPARE(c.jc, QStringLiteral("distribute"));
            QVERIFY(c.bold);
            QVERIFY(c.borders);
            QCOMPARE(c.vAlign, QStringLiteral("center"));
        }

        // Money as the sheet shows it, right-aligned; texts left-aligned, even when they look like numbers.
        QCOMPARE(texts(d.rows[5]), (QStringList{"2024/01/02", "1", "摘要1", "1,000.50", "0.00", "1,000.50"}));
        const QStringList jc{"", "", "", "right", "right", "right"};
        for (int c = 0; c < 6; ++c) {
            QCOMPARE(d.rows[5].cells[c].jc, jc[c]);
            QVERIFY(!d.rows[5].cells[c].bold);
            QVERIFY(d.rows[5].cells[c].borders);
        }
        QCOMPARE(texts(d.rows[8]), (QStringList{"合計", "-1,234,567.00", "", ""}));
        QCOMPARE(spans(d.rows[8]), (QList<int>{3, 1, 1, 1}));
        QCOMPARE(d.rows[8].cells[0].jc, QStringLiteral("center"));

        QCOMPARE(d.pgSz.value(QStringLiteral("w")), QStringLiteral("11906"));
        QCOMPARE(d.pgSz.value(QStringLiteral("h")), QStringLiteral("16838"));
        QVERIFY(!d.pgSz.contains(QStringLiteral("orient")) || d.pgSz.value(QStringLiteral("orient")) == "portrait");
        for (const char *side : {"top", "bottom", "left", "right"})
            QCOMPARE(d.pgMar.value(QLatin1String(side)), QStringLiteral("600"));
        QCOMPARE(d.pgMar.value(QStringLiteral("header")), QStringLiteral("720"));
        QCOMPARE(d.pgMar.value(QStringLiteral("footer")), QStringLiteral("720"));
        QVERIFY(d.footerReference);

        const Footer f = parseFooter(entry(file, QStringLiteral("word/footer1.xml")));
        QCOMPARE(f.error, QString());
        QCOMPARE(f.text, QStringLiteral("第{PAGE}頁"));
        QCOMPARE(f.jc, QStringLiteral("center"));

        QVERIFY(entry(file, QStringLiteral("word/styles.xml")).contains("細明體"));
    }

    // "D" copies columns A to D only: merges across D end there, later cells are left behind.
    void wordExportCopiesColumnsUpToTheLastLetter()
    {
        const QString xlsx = reportSheet(1);
        WordExport(QStringLiteral("D"), 5);
        const Document d = parseDocument(entry(docxOf(xlsx), QStringLiteral("word/document.xml")));
        QCOMPARE(d.gridCols.size(), 4);
        QCOMPARE(spans(d.rows[0]), QList<int>{4});
        // The print date sat in E4:F4, beyond D.
        QCOMPARE(texts(d.rows[3]), QStringList{Period});
        QCOMPARE(spans(d.rows[3]), QList<int>{4});
        QCOMPARE(texts(d.rows[4]), (QStringList{"日期", "傳票", "摘要", "收入"}));
        QCOMPARE(texts(d.rows[5]), (QStringList{"2024/01/02", "1", "摘要1", "1,000.50"}));
    }

    // Contents wider than the page between its margins: the columns together take exactly that room.
    // The long texts give way and wrap; a date and a short caption keep their whole width (a caption of
    // four characters could break after any of them, but stays on one line); only when even the
    // unbreakable pieces do not fit are all narrowed alike.
    void wideContentsFitThePage()
    {
        auto widths = [&](const QString &title, const QStringList &cells) {
            ExcelOpen();
            for (int c = 0; c < cells.size(); ++c)
                ExcelValue(sheet::columnLetters(c + 1) + u'1', cells[c]);
            ExcelSaveAs(ExcelTempDir(), title, XlWorkbookFormat);
            WordExport(sheet::columnLetters(int(cells.size())), 0);
            return parseDocument(entry(docxOf(title), QStringLiteral("word/document.xml"))).gridCols;
        };
        auto total = [](const QList<int> &w) { return std::accumulate(w.begin(), w.end(), 0); };
        const int room = int((595.3 - 60) * 20);
        const QString date = QStringLiteral("2024/01/02");
        const QString longText = QStringLiteral("辦公用品費用及影印紙採購").repeated(4);

        const QString caption = QStringLiteral("科目名稱");
        const QList<int> narrow = widths(QStringLiteral("narrow"), {date, caption});
        QVERIFY(total(narrow) < room / 2);

        const QList<int> wide = widths(QStringLiteral("wide"), {date, caption, longText, longText, longText});
        QVERIFY2(qAbs(total(wide) - room) <= 4, qPrintable(QString::number(total(wide))));
        QVERIFY(qAbs(wide[0] - narrow[0]) <= 1);
        QVERIFY2(qAbs(wide[1] - narrow[1]) <= 1, qPrintable(QStringLiteral("%1 < %2").arg(wide[1]).arg(narrow[1])));
        QVERIFY(wide[2] == wide[3] && wide[3] == wide[4]);
        QVERIFY(!parseDocument(entry(docxOf(QStringLiteral("wide")), QStringLiteral("word/document.xml"))).rows[0].heading);

        const QString digits = QStringLiteral("1234567890").repeated(5);
        const QList<int> tokens = widths(QStringLiteral("tokens"), {digits, digits + digits});
        QVERIFY2(qAbs(total(tokens) - room) <= 4, qPrintable(QString::number(total(tokens))));
        QVERIFY(qAbs(tokens[1] - 2 * tokens[0]) <= 300);
    }

    // A document still open in the office suite stays as it is; the new one goes beside it and is opened.
    void wordExportBesideADocumentInUse()
    {
        reportSheet(1);
        WordExport(QStringLiteral("F"), 5);
        const QString first = docxOf(QStringLiteral("日記帳明細表"));
        QFile lock(QDir(ExcelTempDir()).filePath(QStringLiteral(".~lock.日記帳明細表.docx#")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        const QByteArray before = entry(first, QStringLiteral("word/document.xml"));

        reportSheet(2);
        opened.clear();
        WordExport(QStringLiteral("F"), 5);
        const QString second = QDir(ExcelTempDir()).filePath(QStringLiteral("日記帳明細表 (2).docx"));
        QCOMPARE(opened, QStringList{second});
        QCOMPARE(entry(first, QStringLiteral("word/document.xml")), before);
        QCOMPARE(parseDocument(entry(second, QStringLiteral("word/document.xml"))).rows.size(), 8);
        QVERIFY(entry(second, QStringLiteral("docProps/core.xml")).contains("<dc:title>日記帳明細表</dc:title>"));
    }

    // Whatever fails, the spreadsheet is quit and the failure goes on to the caller.
    void wordExportQuitsTheSpreadsheetInEveryCase()
    {
        // No application for the document: the error names it, as written.
        QString xlsx = reportSheet(1);
        openResult = false;
        QCOMPARE(failingWordExport(QStringLiteral("F")), QStringLiteral("沒有可開啟 %1 的應用程式。").arg(docxOf(xlsx)));
        QCOMPARE(opened, QStringList{docxOf(xlsx)});
        QCOMPARE(checkAllXml(docxOf(xlsx)), QString());
        openResult = true;
        opened.clear();

        // The document cannot be written where it goes.
        xlsx = reportSheet(1);
        QFile::remove(docxOf(xlsx));
        QVERIFY(QDir().mkpath(docxOf(xlsx) + QStringLiteral("/blocked")));
        QVERIFY(!failingWordExport(QStringLiteral("F")).isEmpty());

        // Never saved.
        ExcelOpen();
        ExcelValue(QStringLiteral("A1"), QStringLiteral("x"));
        QVERIFY(!failingWordExport(QStringLiteral("F")).isEmpty());

        // A last column that names no range.
        reportSheet(1);
        QVERIFY(!failingWordExport(QStringLiteral("?")).isEmpty());

        // No sheet open at all.
        QVERIFY(!failingWordExport(QStringLiteral("F")).isEmpty());
        QVERIFY(opened.isEmpty());
    }

    // An office suite reads the document: the table's text, the footer's page numbers, and the caption
    // row again at the top of page 2.
    void officeSuiteReadsIt()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (soffice.isEmpty())
            QSKIP("soffice is not installed (Debian package libreoffice-writer-nogui)");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed (Debian package poppler-utils)");

        reportSheet(150);
        ExcelValue(QStringLiteral("C16"), QStringLiteral("A<B & C") + QChar(0x01) + QStringLiteral("文具") + QChar(0xFF));
        ExcelSaveAs(ExcelTempDir(), QStringLiteral("suite"), XlWorkbookFormat);
        WordExport(QStringLiteral("F"), 5);
        const QString file = docxOf(QStringLiteral("suite"));

        const QString out = folder->file(QStringLiteral("pdf"));
        const QString home = folder->file(QStringLiteral("soffice-home"));
        QDir().mkpath(home);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        p.setProcessEnvironment(env);
        p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(home + QStringLiteral("/profile")).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                          QStringLiteral("pdf"), QStringLiteral("--outdir"), out, file});
        QVERIFY(p.waitForFinished(45000));
        const QString pdf = QDir(out).filePath(QStringLiteral("suite.pdf"));
        QVERIFY2(QFile::exists(pdf), p.readAllStandardError().constData());

        auto pageText = [&](int page) {
            QProcess t;
            t.start(pdftotext, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                                QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
            t.waitForFinished(20000);
            return comparable(QString::fromUtf8(t.readAllStandardOutput()));
        };
        const QString first = pageText(1);
        const QString second = pageText(2);
        QVERIFY2(!second.isEmpty(), "the table should run over more than one page");
        for (const QString &expected : {Corp, QStringLiteral("日記帳明細表"), printDate(), QStringLiteral("摘要1"),
                                        QStringLiteral("1,000.50"), QStringLiteral("A<B&C文具ÿ"), QStringLiteral("第1頁")})
            QVERIFY2(first.contains(comparable(expected)), qPrintable(expected + QStringLiteral(" not in ") + first));
        for (const QString &expected : {Corp, QStringLiteral("傳票"), QStringLiteral("第2頁")})
            QVERIFY2(second.contains(comparable(expected)), qPrintable(expected + QStringLiteral(" not in ") + second));
        QVERIFY(!second.contains(comparable(QStringLiteral("第1頁"))));

        // The columns fit their contents: no date and no print date is broken over two lines.
        QProcess t;
        t.start(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                            QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(t.waitForFinished(20000));
        const QStringList lines = QString::fromUtf8(t.readAllStandardOutput()).split(u'\n');
        for (const QString &expected : {printDate(), QStringLiteral("2024/01/02"), QStringLiteral("2024/01/28")})
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString &line) { return comparable(line).contains(comparable(expected)); }),
                     qPrintable(expected + QStringLiteral(" broken in:\n") + lines.join(u'\n')));
    }
};

QTEST_MAIN(TestOfficeOutput)
#include "tst_OfficeOutput.moc"
