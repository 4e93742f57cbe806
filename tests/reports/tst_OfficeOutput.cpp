#include "support/DocxReadBack.h"

#include "platform/DesktopOpen.h"
#include "platform/Errors.h"
#include "reports/OfficeOutput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace DocxReadBack;

namespace {

Docx::Cell cell(const QString &text, int span = 1, bool borders = false)
{
    Docx::Cell c;
    c.text = text;
    c.span = span;
    c.borders = borders;
    return c;
}

// A report sheet of columns A to F laid out for LastCol "F": four title rows, the caption row and data.
Docx::Document reportSheet(int dataRows)
{
    Docx::Document s;
    s.title = QStringLiteral("日記帳明細表");
    s.fontName = QStringLiteral("細明體");
    s.fontSize = 10;
    s.orientation = Docx::Orientation::Landscape;
    s.margins = {1, 2, 3, 4, 5, 6};
    s.footer = QStringLiteral("第 -&P-- 頁");
    s.titleLines = {{QStringLiteral("not part of the sheet's columns")}};
    s.columnWidths = {40, 60, 120, 60, 60, 70};
    s.rows = {
        {cell(QStringLiteral("測試公司"), 6)},
        {cell(QStringLiteral("日記帳明細表"), 6)},
        {cell(QStringLiteral("文具"), 4), cell(QString(), 2)},
        {cell(QStringLiteral("日期:從: 2024/01/01 至: 2024/12/31"), 4), cell(QStringLiteral("列印日期：2024/06/30"), 2)},
        {cell(QStringLiteral("日期"), 1, true), cell(QStringLiteral("傳票"), 1, true), cell(QStringLiteral("摘要"), 1, true),
         cell(QStringLiteral("收入"), 1, true), cell(QStringLiteral("支出"), 1, true), cell(QStringLiteral("餘額"), 1, true)},
    };
    for (int i = 1; i <= dataRows; ++i)
        s.rows.append({cell(QStringLiteral("2024/01/%1").arg(i % 28 + 1), 1, true), cell(QString::number(i), 1, true),
                       cell(QStringLiteral("摘要%1").arg(i), 1, true), cell(QStringLiteral("%1.00").arg(i * 10), 1, true),
                       cell(QStringLiteral("0.00"), 1, true), cell(QStringLiteral("%1.00").arg(i * 10), 1, true)});
    return s;
}

// Text as pdftotext gives it, comparable with the source: compatibility forms (CJK may come back as
// Kangxi radicals) folded and white space removed.
QString comparable(const QString &text)
{
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

} // namespace

class TestOfficeOutput : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QStringList opened;
    bool openResult = true;
    DesktopOpen::Opener previousOpener;

private slots:
    void initTestCase()
    {
        previousOpener = DesktopOpen::setOpener([this](const QString &p) {
            opened << p;
            return openResult;
        });
    }
    void cleanupTestCase() { DesktopOpen::setOpener(previousOpener); }
    void init()
    {
        opened.clear();
        openResult = true;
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

    // "D" copies columns A to D only: merges across D end there, later cells are left behind.
    void wordExportCopiesColumnsUpToTheLastLetter()
    {
        const QString file = dir.filePath(QStringLiteral("d.docx"));
        WordExport(reportSheet(3), QStringLiteral("D"), 5, file);
        QCOMPARE(opened, QStringList{file});
        QCOMPARE(checkAllXml(file), QString());

        const Document d = parseDocument(entry(file, QStringLiteral("word/document.xml")));
        QCOMPARE(d.error, QString());
        QCOMPARE(d.gridCols, (QList<int>{800, 1200, 2400, 1200}));
        QCOMPARE(d.rows.size(), 8);
        QCOMPARE(d.rows[0].cells.size(), 1);
        QCOMPARE(d.rows[0].cells[0].span, 4);
        QCOMPARE(d.rows[0].cells[0].text, QStringLiteral("測試公司"));
        QCOMPARE(d.rows[3].cells.size(), 1);
        QCOMPARE(d.rows[3].cells[0].span, 4);
        QCOMPARE(d.rows[3].cells[0].text, QStringLiteral("日期:從: 2024/01/01 至: 2024/12/31"));
        QStringList captions;
        for (const Cell &c : d.rows[4].cells)
            captions << c.text;
        QCOMPARE(captions, (QStringList{"日期", "傳票", "摘要", "收入"}));
        QCOMPARE(d.rows[7].cells.size(), 4);
        QCOMPARE(d.rows[7].cells[3].text, QStringLiteral("30.00"));
        // Only the sheet's columns go over: not its lines above, nor its page set-up.
        QVERIFY(!d.paragraphs.contains(QStringLiteral("not part of the sheet's columns")));
    }

    // Five heading rows: the four title rows and the caption row repeat on every page.
    void wordPageAndHeadingRows()
    {
        const QString file = dir.filePath(QStringLiteral("page.docx"));
        WordExport(reportSheet(4), QStringLiteral("F"), 5, file);
        const Document d = parseDocument(entry(file, QStringLiteral("word/document.xml")));
        QList<bool> heading;
        for (const Row &r : d.rows)
            heading << r.heading;
        QCOMPARE(heading, (QList<bool>{true, true, true, true, true, false, false, false, false}));
        QCOMPARE(d.gridCols.size(), 6);

        QCOMPARE(d.pgSz.value(QStringLiteral("w")), QStringLiteral("11906"));
        QCOMPARE(d.pgSz.value(QStringLiteral("h")), QStringLiteral("16838"));
        for (const char *side : {"top", "bottom", "left", "right"})
            QCOMPARE(d.pgMar.value(QLatin1String(side)), QStringLiteral("600"));
        QCOMPARE(d.pgMar.value(QStringLiteral("header")), QStringLiteral("720"));
        QCOMPARE(d.pgMar.value(QStringLiteral("footer")), QStringLiteral("720"));

        const Footer f = parseFooter(entry(file, QStringLiteral("word/footer1.xml")));
        QCOMPARE(f.text, QStringLiteral("第{PAGE}頁"));
        QCOMPARE(f.jc, QStringLiteral("center"));
    }

    void desktopRefusingTheFileIsAnEmptyError()
    {
        openResult = false;
        const QString file = dir.filePath(QStringLiteral("refused.docx"));
        try {
            WordExport(reportSheet(1), QStringLiteral("F"), 5, file);
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString());
            QCOMPARE(e.kind(), AppError::Kind::Error);
        }
        QCOMPARE(checkAllXml(file), QString()); // the file itself was written
    }

    void unwritableFileIsAnErrorAndNothingOpens()
    {
        const QString file = dir.filePath(QStringLiteral("no-such-folder/x.docx"));
        try {
            WordExport(reportSheet(1), QStringLiteral("F"), 5, file);
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY(e.message().contains(file));
        }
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

        const QString file = dir.filePath(QStringLiteral("suite.docx"));
        Docx::Document sheet = reportSheet(150);
        sheet.rows[10][2].text = QStringLiteral("A<B & C") + QChar(0x01) + QStringLiteral("文具") + QChar(0xFF);
        WordExport(sheet, QStringLiteral("F"), 5, file);

        const QString out = dir.filePath(QStringLiteral("pdf"));
        const QString home = dir.filePath(QStringLiteral("soffice-home"));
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
        for (const QString &expected : {QStringLiteral("測試公司"), QStringLiteral("日記帳明細表"),
                                        QStringLiteral("列印日期：2024/06/30"), QStringLiteral("摘要1"),
                                        QStringLiteral("A<B&C文具ÿ"), QStringLiteral("第1頁")})
            QVERIFY2(first.contains(comparable(expected)), qPrintable(expected + QStringLiteral(" not in ") + first));
        for (const QString &expected : {QStringLiteral("測試公司"), QStringLiteral("傳票"), QStringLiteral("第2頁")})
            QVERIFY2(second.contains(comparable(expected)), qPrintable(expected + QStringLiteral(" not in ") + second));
        QVERIFY(!second.contains(comparable(QStringLiteral("第1頁"))));
    }
};

QTEST_GUILESS_MAIN(TestOfficeOutput)
#include "tst_OfficeOutput.moc"
