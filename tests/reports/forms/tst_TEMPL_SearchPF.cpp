/*
 * Tests printing the payer list through the output dialog, one test per output option. Each test
 * builds a fresh `Run`, which holds a data module with three payers and every list column chosen.
 * `Run::print` queues an answer for the modal `PrintF` dialog, then calls `PrintEmplList` and
 * turns any `AppError` into its message. Opened files are recorded by a substitute desktop opener,
 * and printer output is redirected through `setListPrinterFactory`. `~Run` puts both hooks back
 * and closes the Excel layer, so no test leaves state for the next.
 */
#include "support/DataModuleFixture.h"
#include "support/ModalDriver.h"

#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "journal/ColumnChoices.h"
#include "platform/DesktopOpen.h"
#include "platform/Errors.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/forms/TEMPL_SearchPF.h"
#include "reports/forms/TPrintF.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

// Payers A1..A3 with every column chosen; the print runs through the output dialog answered with `option`.
struct Run {
    // The payers go in as A2, A1, A3, so the preview test can show that the list comes out ordered
    // by number, not by insert order. `QyEmpl` is reopened before the column choice is loaded, so
    // the new rows are seen.
    Run()
    {
        f.create();
        Settings.CorpName = QStringLiteral("測試公司");
        for (const char *no : {"A2", "A1", "A3"})
            f.dm().DB1.execute("insert into empl (busno, busnm) values (:no, :nm)",
                               {{"no", QString::fromLatin1(no)}, {"nm", QStringLiteral("王%1").arg(QLatin1String(no))}});
        f.dm().QyEmpl.reopen();
        ColumnChooser(f.dm().DB1, f.dm().QyEmpl, PayerListKey).load();
        // The opener records each path and reports success instead of launching anything, so Excel
        // and Word output is checked by file name alone.
        DesktopOpen::setOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    // The hooks are cleared here because they are global; a later test would otherwise write
    // through this run's opener or printer factory.
    ~Run()
    {
        DesktopOpen::setOpener({});
        setListPrinterFactory({});
        ExcelQuit(false);
        delete PrintF.data();
    }
    // Runs the print as a handler would; the text of what it refused, empty when it went through.
    QString print(QRadioButton *TPrintF::*option, bool confirm = true)
    {
        // The answer must be queued before `PrintEmplList`, since the dialog opens inside that
        // call. It either ticks `option` and confirms, or cancels.
        onNextModal("PrintF", [option, confirm](QWidget *w) {
            auto *d = qobject_cast<TPrintF *>(w);
            (d->*option)->setChecked(true);
            (confirm ? d->SBtnEnter : d->SBtnPrintCancel)->click();
        });
        // Refusals come as `AppError`, so the caller gets the refusal text back and an empty
        // string when printing went through.
        try {
            PrintEmplList();
        } catch (const AppError &e) {
            return e.message();
        }
        return {};
    }
    DataModuleFixture f;
    QStringList opened;
};

// Every non-empty item text on the page, in band order then item order.
QStringList texts(const RenderPage &page)
{
    QStringList out;
    for (const RenderBand &b : page.bands)
        for (const RenderItem &i : b.items)
            if (!i.text.isEmpty())
                out << i.text;
    return out;
}

} // namespace

class TestTEMPL_SearchPF : public QObject {
    Q_OBJECT
private slots:
    void preview()
    {
        Run r;
        QStringList shown;
        QString title;
        // The preview is modal as well. Its title and shown page are read while `EMPL_SearchPF`
        // still exists, then the preview is rejected so `print` can return.
        onNextModal("ReportPreview", [&](QWidget *w) {
            auto *p = qobject_cast<ReportPreview *>(w);
            title = p->windowTitle();
            shown = texts(p->shownPage());
            QVERIFY(EMPL_SearchPF);
            p->reject();
        });
        // The output dialog comes up first; the preview after it.
        QCOMPARE(r.print(&TPrintF::RBtScreen), QString());
        QCOMPARE(title, QStringLiteral("員工基本資料列印"));
        QVERIFY(shown.contains("頁　　次:0001"));
        QVERIFY(shown.contains("------------------以下 空白----------------"));
        // Exactly three lines begin with a payer number and a space. A1 comes first and A3 last,
        // even though A2 was inserted first.
        QCOMPARE(shown.filter(QRegularExpression("^A\\d ")).size(), 3);
        QCOMPARE(shown.filter(QRegularExpression("^A\\d ")).first().left(2), QStringLiteral("A1"));
        QCOMPARE(shown.filter(QRegularExpression("^A\\d ")).last().left(2), QStringLiteral("A3"));
        // The run's report is gone, and the payers stand on the last one.
        QVERIFY(!EMPL_SearchPF);
        QCOMPARE(r.f.dm().QyEmpl.fieldByName("busno").asString(), QStringLiteral("A3"));
    }

    void excelAndWord()
    {
        Run r;
        QCOMPARE(r.print(&TPrintF::RBtExcel), QString());
        QCOMPARE(r.opened.size(), 1);
        QCOMPARE(QFileInfo(r.opened[0]).fileName(), QStringLiteral("收付款人基本資料.xlsx"));
        QVERIFY(!EMPL_SearchPF);

        r.opened.clear();
        QCOMPARE(r.print(&TPrintF::RBtWord), QString());
        QCOMPARE(r.opened.size(), 1);
        QCOMPARE(QFileInfo(r.opened[0]).fileName(), QStringLiteral("收付款人基本資料.docx"));
        QVERIFY(!ExcelSheet());
    }

    void printer()
    {
        Run r;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("list.pdf");
        setListPrinterFactory([pdf] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        });
        QCOMPARE(r.print(&TPrintF::RBtToPrint), QString());
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        // NFKC folds compatibility characters that the extracted PDF text may carry, so the plain
        // strings below can match.
        const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        QVERIFY2(printed.contains("A2"), qPrintable(printed));
        QVERIFY(printed.contains("以下 空白"));
    }

    void noPrinterIsSaid()
    {
        Run r;
        setListPrinterFactory([] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setPrinterName(QString()); // no queue at all, as on a machine without printers
            return p;
        });
        QCOMPARE(r.print(&TPrintF::RBtToPrint), QString::fromUtf8("無法列印：沒有可用的印表機。"));
    }

    void nothingHappens()
    {
        Run r;
        // Cancelled: no output, and the payers stay where they stood.
        r.f.dm().QyEmpl.first();
        // Cancelling the dialog must produce no file and leave `QyEmpl` on the row it stood on,
        // which is row 0.
        QCOMPARE(r.print(&TPrintF::RBtExcel, false), QString());
        QVERIFY(r.opened.isEmpty());
        QCOMPARE(r.f.dm().QyEmpl.currentRow(), 0);
        // No column chosen, or no payer: refused before the output dialog.
        r.f.dm().DB1.execute("update commonset set setd = 'N00' where setm = 'empls'");
        try {
            PrintEmplList();
            QFAIL("printed without columns");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral(" 請選擇所要之欄位"));
        }
        r.f.dm().DB1.execute("delete from empl");
        r.f.dm().QyEmpl.reopen();
        try {
            PrintEmplList();
            QFAIL("printed without payers");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QStringLiteral("查無符合條件的資料"));
        }
    }
};

QTEST_MAIN(TestTEMPL_SearchPF)
#include "tst_TEMPL_SearchPF.moc"
