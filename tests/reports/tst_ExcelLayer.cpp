/*
 * Tests the spreadsheet layer that report exports write through. Each test opens a sheet with the
 * Excel* calls, saves it into the temp folder, and reads the xlsx back with XlsxRead to check
 * cells, formats, merges, page setup and defined names. init points the program settings at a
 * fresh test folder and replaces the desktop opener with a lambda that records paths and returns
 * openResult, so ExcelShow can be checked without launching anything. cleanup quits the sheet,
 * restores the opener and deletes the folder. fillReport drives a full report layout shared by two
 * tests, and one test converts the saved file to PDF with soffice and pdftotext when both are
 * installed.
 */
#include "core/ProgramSettings.h"
#include "platform/DesktopOpen.h"
#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "platform/office/XlsxRead.h"
#include "reports/ExcelLayer.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace sheet;

class tst_ExcelLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    // Every path handed to the stub opener, in call order; tests compare it with the file they
    // expect the desktop to open.
    QStringList opened;
    // What the stub opener returns; false stands for a workbook with no application to open it.
    bool openResult = true;

    // The calls of a report export: title rows, a caption row, money and text columns, a bordered table.
    static void fillReport()
    {
        // Rows 1 and 2 get wrapping and the text format before any value is written, so "=公司" in
        // A1 is kept as text: writesAReport checks that A1 is not numeric and that the sheet has
        // no formula element.
        ExcelWrapText(QStringLiteral("1:2"));
        ExcelNumberFormat(QStringLiteral("1:2"), QStringLiteral("@"));
        ExcelValue(QStringLiteral("A1"), QStringLiteral("=公司"));
        ExcelMerge(QStringLiteral("A1:E1"), true);
        ExcelHAlign(QStringLiteral("A1"), XlCenter);
        ExcelValue(QStringLiteral("A2"), QStringLiteral("收支明細表"));
        ExcelMerge(QStringLiteral("A2:E2"), true);
        // A comma list of lower-case ranges; the merges read back as A3:C3 and D3:E3.
        ExcelMerge(QStringLiteral("a3:c3,d3:e3"), true);
        ExcelValue(QStringLiteral("A3"), QString());
        ExcelHAlign(QStringLiteral("D3"), XlRight);
        ExcelMerge(QStringLiteral("A4:C4,D4:E4"), true);
        ExcelValue(QStringLiteral("A4"), QStringLiteral("日期:從: 2024/01/01 至: 2024/12/31"));
        ExcelValue(QStringLiteral("D4"), QStringLiteral("列印日期：2024/06/30"));
        ExcelHAlign(QStringLiteral("D4"), XlRight);
        // Size 18 covers the two title rows only; writesAReport expects A4 to keep the default 10.
        ExcelRangeFontSize(QStringLiteral("1:2"), 18);

        const QStringList captions{QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("收入"),
                                   QStringLiteral("支出"), QStringLiteral("餘額")};
        for (int c = 0; c < captions.size(); ++c) {
            // Column widths run from 10 for A up to 14 for E; writesAReport expects column A's
            // stored width to be about 10.71.
            ExcelColumnWidth(c + 1, 10 + c);
            // Builds caption references from the column index: c = 2 gives "C5".
            ExcelValue(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(5), captions[c]);
        }
        ExcelHeaderAlign(QStringLiteral("A5:E5"));
        // A:B hold text, so the dates stay strings, while the money format on C:E turns "1,234.5"
        // into the number 1234.5.
        ExcelNumberFormat(QStringLiteral("A:B"), QStringLiteral("@"));
        ExcelNumberFormat(QStringLiteral("C:E"), QStringLiteral("#,##0.00_ "));
        // Set after the caption row's alignment, so C5 ends up right-aligned instead of
        // distributed.
        ExcelHAlign(QStringLiteral("C:E"), XlRight);
        ExcelVAlign(QStringLiteral("A:E"), XlCenter);
        // Row 6 holds a formula-like text "=1+1" and an empty D6, which is still written because
        // the border below covers it.
        const QList<QStringList> rows{{"2024/01/02", "=1+1", "100", "", "100"},
                                      {"2024/01/03", u"文具 \u00ff 紙"_qs, "", "1,234.5", "-1134.50"}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 5; ++c)
                ExcelValue(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(6 + r), rows[r][c]);
        // The border runs from the caption row through both data rows, A5 to E7.
        ExcelBorders(QStringLiteral("A5:E7"), XlContinuous);
        // Together with the next call this yields the defined name "'sheet'!$A:$B,'sheet'!$1:$5".
        ExcelPrintTitleRows(QStringLiteral("1:5"));
        ExcelPrintTitleColumns(QStringLiteral("a:b"));
    }

    // Returns the path the title would have if it needed no change; when the name is sanitised or
    // renamed, tests use ExcelSavedFile instead.
    QString save(const QString &title)
    {
        ExcelSaveAs(ExcelTempDir() + u'/', title, XlWorkbookFormat);
        return QDir(ExcelTempDir()).filePath(title + QStringLiteral(".xlsx"));
    }

private slots:
    void init()
    {
        // A new folder for each test keeps saved files, lock files and links from reaching the
        // next test.
        folder = std::make_unique<TestProgramFolder>();
        Settings.ProgramDir = folder->path();
        Settings.DefaultFontName = QStringLiteral("細明體");
        opened.clear();
        openResult = true;
        DesktopOpen::setOpener([this](const QString &path) {
            opened << path;
            return openResult;
        });
    }
    void cleanup()
    {
        // Quits whatever sheet is still open before the folder it was saved in is deleted.
        ExcelQuit(false);
        DesktopOpen::setOpener({});
        folder.reset();
    }

    void opensOneFreshSheet()
    {
        // Quitting with no sheet open is harmless, but writing a value then throws AppError.
        ExcelQuit(false); // none open: nothing happens
        QCOMPARE(ExcelSheet(), nullptr);
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelValue(QStringLiteral("A1"), QStringLiteral("x")));

        ExcelOpen();
        ExcelValue(QStringLiteral("B2"), QStringLiteral("left unsaved"));
        // A second ExcelOpen drops the unsaved B2 and starts again from sheet 1 with the default
        // name.
        ExcelOpen();
        QCOMPARE(CurrentSheet, 1);
        QCOMPARE(ExcelSheet()->name(), DefaultSheetName);
        QCOMPARE(ExcelSheet()->value(2, 2), QString());
        // A cell far outside anything written still carries size 10 and the DefaultFontName set in
        // init.
        const CellFormat f = ExcelSheet()->formatAt(500, 300);
        QCOMPARE(f.fontSize, 10.0);
        QCOMPARE(f.fontName, QStringLiteral("細明體"));
        // Deleting a sheet that does not exist, or the only sheet, both throw.
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelDeleteSheet(2));
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelDeleteSheet(1));

        const QString file = save(QStringLiteral("empty"));
        XlsxRead x(file);
        QVERIFY(x.ok);
        QCOMPARE(x.sheetNames, QStringList{DefaultSheetName});
        QCOMPARE(x.pageSetup.value("paperSize"), QStringLiteral("9"));
        // Margins are stored in inches, so a margin of 1 cm reads back as 1/2.54.
        QCOMPARE(x.margins.value("left").toDouble(), 1.0 / 2.54);
        QCOMPARE(x.margins.value("right").toDouble(), 1.0 / 2.54);
        QCOMPARE(x.margins.value("top").toDouble(), 1.5 / 2.54);
        QCOMPARE(x.margins.value("bottom").toDouble(), 2.5 / 2.54);
        QCOMPARE(x.margins.value("header").toDouble(), 2.8 / 2.54);
        QVERIFY(x.margins.value("footer").toDouble() < 0.01);
        QCOMPARE(x.printOptions.value("horizontalCentered"), QStringLiteral("1"));
        // The whole sheet's font lives in its columns.
        QCOMPARE(x.cols.size(), 1);
        // A single column element spanning every column carries the sheet-wide font style.
        QCOMPARE(x.cols[0].max, MaxColumns);
        QCOMPARE(x.fonts.at(x.xfs.at(x.cols[0].style).fontId).name, QStringLiteral("細明體"));
        QCOMPARE(x.fonts.at(x.xfs.at(x.cols[0].style).fontId).size, 10.0);
    }

    void writesAReport()
    {
        ExcelOpen();
        fillReport();
        save(QStringLiteral("收支/明細"));
        const QString saved = ExcelSavedFile();
        // The slash in the title becomes an underscore in the file name.
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("收支_明細.xlsx"));
        XlsxRead x(saved);
        QVERIFY(x.ok);

        QCOMPARE(x.cells.value("A1").text, QStringLiteral("=公司"));
        QVERIFY(x.cells.value("A1").type != QLatin1String("n"));
        QVERIFY(!x.sheetXml.contains("<f>"));
        QCOMPARE(x.cells.value("B6").text, QStringLiteral("=1+1"));
        QCOMPARE(x.cells.value("B7").text, u"文具 \u00ff 紙"_qs);
        QCOMPARE(x.cells.value("A6").type == QLatin1String("n"), false);
        // The money cells, C6, D7 and E7, are stored as numbers with the money format and right
        // and centre alignment.
        for (const auto &[ref, value] : {std::pair("C6", 100.0), std::pair("D7", 1234.5), std::pair("E7", -1134.5)}) {
            QCOMPARE(x.cells.value(ref).type, QStringLiteral("n"));
            QCOMPARE(x.cells.value(ref).text.toDouble(), value);
            QCOMPARE(x.numberFormat(ref), QStringLiteral("#,##0.00_ "));
            QCOMPARE(x.xf(ref).alignment.value("horizontal"), QStringLiteral("right"));
            QCOMPARE(x.xf(ref).alignment.value("vertical"), QStringLiteral("center"));
        }
        QStringList merges = x.merges;
        // Sorted so the comparison does not depend on the order in which merges are stored.
        merges.sort();
        QCOMPARE(merges, (QStringList{"A1:E1", "A2:E2", "A3:C3", "A4:C4", "D3:E3", "D4:E4"}));
        QCOMPARE(x.xf("A1").alignment.value("horizontal"), QStringLiteral("center"));
        QCOMPARE(x.xf("A1").alignment.value("wrapText"), QStringLiteral("1"));
        QCOMPARE(x.numberFormat("A1"), QStringLiteral("@"));
        QCOMPARE(x.font("A1").size, 18.0);
        QCOMPARE(x.font("A4").size, 10.0);
        QCOMPARE(x.xf("D4").alignment.value("horizontal"), QStringLiteral("right"));
        // The caption row: distributed with an indent.
        QCOMPARE(x.xf("A5").alignment.value("horizontal"), QStringLiteral("distributed"));
        // Distributed alignment comes from ExcelHeaderAlign together with an indent of 1.
        QCOMPARE(x.xf("A5").alignment.value("indent"), QStringLiteral("1"));
        // The money columns' format came after the caption row's alignment and wins for C5.
        QCOMPARE(x.xf("C5").alignment.value("horizontal"), QStringLiteral("right"));
        for (const char *ref : {"A5", "E5", "B6", "D6", "E7"}) {
            const XlsxRead::Border b = x.border(ref);
            QCOMPARE(b.left, QStringLiteral("thin"));
            QCOMPARE(b.right, QStringLiteral("thin"));
            QCOMPARE(b.top, QStringLiteral("thin"));
            QCOMPARE(b.bottom, QStringLiteral("thin"));
        }
        // D6 was written empty but still exists as a cell, because it carries the table border.
        QVERIFY(x.cells.contains("D6")); // empty, but bordered
        QVERIFY(x.border("A4").left.isEmpty());
        QCOMPARE(x.cols.first().min, 1);
        QCOMPARE(x.cols.first().max, 1);
        QVERIFY(qAbs(x.cols.first().width - 10.71) < 0.1);
        // Print title columns come first in the defined name, then the rows.
        QCOMPARE(x.definedNames.value("_xlnm.Print_Titles"),
                 QStringLiteral("'%1'!$A:$B,'%1'!$1:$5").arg(DefaultSheetName));

        // A second save of the same title replaces the first.
        ExcelValue(QStringLiteral("B6"), QStringLiteral("second"));
        // Saving the same title again overwrites the file in place.
        save(QStringLiteral("收支/明細"));
        QCOMPARE(XlsxRead(saved).cells.value("B6").text, QStringLiteral("second"));
        // Hidden files are listed too, so this also shows that no lock or temporary file is left
        // beside the workbook.
        QCOMPARE(QDir(ExcelTempDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"收支_明細.xlsx"});
    }

    void zoomIsHeld_data()
    {
        // Requested zoom against the stored scale: 98 stays 98, 5 becomes 10, 1000 becomes 400,
        // and 400 stays 400.
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("scale");
        QTest::newRow("within") << 98 << 98;
        QTest::newRow("below") << 5 << 10;
        QTest::newRow("above") << 1000 << 400;
        QTest::newRow("edge") << 400 << 400;
    }
    void zoomIsHeld()
    {
        QFETCH(int, percent);
        QFETCH(int, scale);
        ExcelOpen();
        ExcelZoom(percent);
        QCOMPARE(ExcelSheet()->page().scale, scale);
        XlsxRead x(save(QStringLiteral("zoom")));
        // A missing scale attribute is read as the default 100.
        QCOMPARE(x.pageSetup.value("scale", QStringLiteral("100")), QString::number(scale));
        // Every sheet prints one page wide and as long as it needs, the scale notwithstanding.
        QVERIFY(x.fitToPage);
        QCOMPARE(x.pageSetup.value("fitToWidth", QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(x.pageSetup.value("fitToHeight", QStringLiteral("1")), QStringLiteral("0"));
    }

    // Footer and scale set after the save reach the file the desktop opens.
    void showsTheSavedFile()
    {
        ExcelOpen();
        // Showing before any save throws, because there is no file yet to open.
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelShow());
        ExcelValue(QStringLiteral("A1"), QStringLiteral("x"));
        const QString file = save(QStringLiteral("show"));
        // The footer is not in the file right after the save; it is written when the sheet is
        // shown.
        QCOMPARE(XlsxRead(file).footer, QString());
        ExcelCenterFooter(QStringLiteral("第 -&P-- 頁"));
        ExcelZoom(98);
        // ExcelShow rewrites the saved file with the footer and scale set since the save, then
        // hands it to the opener.
        ExcelShow();
        QCOMPARE(opened, QStringList{file});
        XlsxRead x(file);
        // "&C" places the text in the centre section of the footer.
        QCOMPARE(x.footer, QStringLiteral("&C第 -&P-- 頁"));
        QCOMPARE(x.pageSetup.value("scale"), QStringLiteral("98"));
    }

    // No application for the workbook: the error names the file.
    void showWithoutAnApplication()
    {
        ExcelOpen();
        const QString file = save(QStringLiteral("收支明細表"));
        // The stub now reports failure, so ExcelShow should throw.
        openResult = false;
        QString message;
        try {
            ExcelShow();
        } catch (const AppError &e) {
            message = e.message();
        }
        // The message must name the file with the platform's native separators.
        QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
        QCOMPARE(opened, QStringList{file});
    }

    // A workbook still open in an office suite (its lock file beside it, or an OS lock on it) is left as
    // it is; the new export goes under the first numbered name that is free, never through a planted link.
    void savesBesideAFileInUse()
    {
        ExcelOpen();
        ExcelValue(QStringLiteral("A1"), QStringLiteral("first"));
        const QString first = save(QStringLiteral("收支明細表"));
        const QDir temp(ExcelTempDir());
        // Creates an empty file; used both for the suite's lock file and for the target of the
        // planted link.
        auto touch = [](const QString &f) {
            QFile lock(f);
            return lock.open(QIODevice::WriteOnly);
        };
        QVERIFY(touch(temp.filePath(QStringLiteral(".~lock.收支明細表.xlsx#"))));

        ExcelValue(QStringLiteral("A1"), QStringLiteral("second"));
        save(QStringLiteral("收支明細表"));
        // The first free numbered name is "<title> (2).xlsx".
        const QString second = temp.filePath(QStringLiteral("收支明細表 (2).xlsx"));
        QCOMPARE(ExcelSavedFile(), second);
        // ExcelRequestedFile keeps the unnumbered path, while ExcelSavedFile reports where the
        // data actually went.
        QCOMPARE(ExcelRequestedFile(), first);
        QCOMPARE(XlsxRead(first).cells.value("A1").text, QStringLiteral("first"));
        QCOMPARE(XlsxRead(second).cells.value("A1").text, QStringLiteral("second"));
        // ExcelShow opens the file that was actually written, not the requested one.
        ExcelShow();
        QCOMPARE(opened, QStringList{second});

        // "(2)" held by an OS lock, "(3)" a link planted towards another file.
        FileLock held;
        // An OS lock on "(2)" makes that name unavailable as well.
        QCOMPARE(held.lock(second), FileLock::Result::Locked);
        const QString elsewhere = folder->file(QStringLiteral("elsewhere"));
        QVERIFY(touch(elsewhere));
        const QString third = temp.filePath(QStringLiteral("收支明細表 (3).xlsx"));
        // A symbolic link at "(3)" points at another file; the save must replace the link, not
        // write through it.
        QVERIFY(QFile::link(elsewhere, third));
        ExcelValue(QStringLiteral("A1"), QStringLiteral("third"));
        save(QStringLiteral("收支明細表"));
        QCOMPARE(ExcelSavedFile(), third);
        QVERIFY(!QFileInfo(third).isSymLink());
        // The link's target stays empty, showing that nothing was written through the link.
        QCOMPARE(QFileInfo(elsewhere).size(), 0);
        QCOMPARE(XlsxRead(third).cells.value("A1").text, QStringLiteral("third"));

        // Once the suite lets go, the export takes its own name again.
        held.unlock();
        // With the OS lock released and the lock file removed, the next save takes the unnumbered
        // name again.
        QVERIFY(QFile::remove(temp.filePath(QStringLiteral(".~lock.收支明細表.xlsx#"))));
        save(QStringLiteral("收支明細表"));
        QCOMPARE(ExcelSavedFile(), first);
    }

    void copiesColumns()
    {
        ExcelOpen();
        // Copying A:D records one area whose right edge is column 4.
        ExcelCopy(QStringLiteral("A:D"));
        QCOMPARE(ExcelCopiedAreas().size(), 1);
        QCOMPARE(ExcelCopiedAreas().first().right, 4);
        // The copy marks columns A to D to shrink text, checked here down to row 1000; column 5 is
        // left unset.
        QCOMPARE(ExcelSheet()->formatAt(1000, 4).shrink, true);
        QCOMPARE(ExcelSheet()->formatAt(1000, 5).shrink, std::nullopt);
        ExcelQuit(false);
        // Quitting clears the record of copied areas.
        QVERIFY(ExcelCopiedAreas().isEmpty());
    }

    void refusesWhatTheSpreadsheetWould()
    {
        ExcelOpen();
        // Each malformed input throws: an open range "A1:", an unknown alignment or border
        // constant, print title rows given a cell range, column 0, and font size 0.
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelValue(QStringLiteral("A1:"), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelHAlign(QStringLiteral("A1"), 12345));
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelBorders(QStringLiteral("A1"), 99));
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelPrintTitleRows(QStringLiteral("A1:B2")));
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelColumnWidth(0, 10));
        QVERIFY_THROWS_EXCEPTION(AppError, ExcelRangeFontSize(QStringLiteral("A1"), 0));
    }

    // An office suite opens the file and shows its texts.
    void officeSuiteReadsIt()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // The test is skipped, not failed, when either tool is missing.
        if (soffice.isEmpty() || pdftotext.isEmpty())
            QSKIP("soffice or pdftotext is not installed (libreoffice-calc-nogui, poppler-utils)");
        ExcelOpen();
        fillReport();
        const QString file = save(QStringLiteral("report"));
        const QString out = folder->file(QStringLiteral("pdf"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the UserInstallation profile both point into the test folder, so the conversion
        // neither uses nor changes the user's own profile.
        env.insert(QStringLiteral("HOME"), folder->file(QStringLiteral("home")));
        p.setProcessEnvironment(env);
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + folder->file(QStringLiteral("lo")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                          QStringLiteral("--outdir"), out, file});
        QVERIFY(p.waitForFinished(50000));
        const QString pdf = QDir(out).filePath(QStringLiteral("report.pdf"));
        QVERIFY2(QFileInfo::exists(pdf), p.readAllStandardError().constData());
        QProcess t;
        t.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(t.waitForFinished(20000));
        // NFKC folds compatibility forms that pdftotext may return, so the Chinese texts can be
        // compared with the source strings.
        const QString text = QString::fromUtf8(t.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        // The money values must appear as the number format shows them, "1,234.50" and
        // "-1,134.50", not as they were typed.
        for (const QString &s : {QStringLiteral("=公司"), QStringLiteral("收支明細表"), QStringLiteral("=1+1"),
                                 QStringLiteral("1,234.50"), QStringLiteral("-1,134.50"), QStringLiteral("列印日期")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
    }
};

// The tests need no GUI, so the test main runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ExcelLayer)
#include "tst_ExcelLayer.moc"
