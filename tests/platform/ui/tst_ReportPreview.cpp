/*
 * Checks ReportPreview and printReport on a generated report of numbered rows: button texts,
 * window size on two screen sizes, paging by buttons and keys, zoom modes, a page count computed
 * after the first page is shown, and printing or saving to PDF. numberedReport builds the
 * definition each test starts from. Helpers find the preview's children by object name and read
 * the texts of the shown page, or a PDF's text through the external pdftotext tool. A
 * namespace-level initialiser writes an offscreen screen configuration before the application
 * starts.
 */
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

// `rows` rows of 20 pt on A4: 37 rows to a page below a 40 pt header.
ReportDefinition numberedReport(int rows)
{
    ReportDefinition def;
    def.font = QFont(QStringLiteral("細明體"), 10);
    // One cell per row; the cell function ignores the column and numbers rows from 1, so row index
    // 0 shows as row 1.
    def.data = {rows, [](int r, int) { return QVariant(QStringLiteral("第 %1 筆").arg(r + 1)); }};
    // The header holds a title and a page-of-pages item, so on each page these are the first two
    // texts and the first detail row is the third.
    def.pageHeader.height = 40;
    def.pageHeader.items << ReportItem::label({0, 0, 300, 20}, QStringLiteral("收支明細表"))
                         << ReportItem::pageOfPages({300, 0, 200, 20});
    // At 37 rows a page, 50 rows make 2 pages and 20000 rows make 541: 540 full pages and a last
    // page of 20 rows.
    def.detail.height = 20;
    def.detail.items << ReportItem::field({0, 0, 300, 20}, 0);
    return def;
}

QToolButton *buttonOf(ReportPreview &p, const char *name)
{
    // A missing button stops the whole run with qFatal at once instead of failing later on a null
    // pointer.
    auto *b = p.findChild<QToolButton *>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// The page label, e.g. "1 / 3", or ending in '+' while the count is still running.
QString labelOf(ReportPreview &p) { return p.findChild<QLabel *>(QStringLiteral("pageLabel"))->text(); }

// The text items of the page on display.
QStringList shownTexts(const ReportPreview &p)
{
    QStringList out;
    // Bands in page order and items in band order, so the header's items come first.
    for (const RenderBand &b : p.shownPage().bands)
        for (const RenderItem &i : b.items)
            out << i.text;
    return out;
}

// The output file "-" sends the text to standard output; the wait is at most 30 s. NFKC folds
// compatibility characters into plain ones before the comparisons.
QString pdfText(const QString &pdf, const QStringList &options = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The words of a PDF with where they stand on their pages, to a tenth of a point.
QStringList placedWords(const QString &pdf)
{
    // Matches decimal numbers, the coordinates in each word's bbox line.
    static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
    // With -bbox, pdftotext writes one <word ...> element per line with its coordinates; only
    // those lines are kept.
    QStringList words = pdfText(pdf, {QStringLiteral("-bbox")}).split(u'\n').filter(QStringLiteral("<word "));
    for (QString &word : words) {
        QString rounded;
        qsizetype from = 0;
        for (const QRegularExpressionMatch &m : number.globalMatch(word)) {
            // Copies the text before the number, then the number rounded to one decimal (72.46
            // becomes 72.5), so tiny differences between two PDFs do not count.
            rounded += word.mid(from, m.capturedStart() - from) + QString::number(m.captured().toDouble(), 'f', 1);
            from = m.capturedEnd();
        }
        // Appends whatever follows the last number, the word itself included.
        word = rounded + word.mid(from);
    }
    return words;
}

// Two screens side by side, the smaller first: the sizes the program is used on. The offscreen
// platform takes them from a file named before the application starts.
const QRect SmallScreen(0, 0, 1024, 768);
// Starts at x 1024, directly to the right of the small screen.
const QRect LargeScreen(1024, 0, 1280, 1024);
// Runs during static initialisation, before QTEST_MAIN creates the application, which reads
// QT_QPA_PLATFORM when it starts.
[[maybe_unused]] const bool twoScreens = [] {
    // Static, so the file lasts until the process ends; the platform opens it only after this
    // initialiser has returned.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/tst_ReportPreview-screens-XXXXXX.json"));
    if (!config.open())
        qFatal("Cannot write the screens' file");
    // One screen's JSON object, e.g. {"name": "small", "x": 0, "y": 0, "width": 1024, "height":
    // 768}.
    const auto screen = [](const char *name, const QRect &r) {
        return QStringLiteral(R"({"name": "%1", "x": %2, "y": %3, "width": %4, "height": %5})")
            .arg(QLatin1String(name)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    config.write(QStringLiteral(R"({"screens": [%1, %2]})")
                     .arg(screen("small", SmallScreen), screen("large", LargeScreen))
                     .toUtf8());
    // Flushed so the content is on disk before the platform opens the file by name.
    config.flush();
    // encodeName gives the file name in the local 8-bit encoding that an environment variable
    // holds.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    return true;
}();

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installFontSubstitutions(); }

    void buttonsCarryTheTableTexts()
    {
        ReportPreview p(numberedReport(3));
        const QList<std::pair<const char *, QString>> texts = {
            {"printButton", "列印"},        {"firstPageButton", "第一頁"}, {"previousPageButton", "上一頁"},
            {"nextPageButton", "下一頁"},   {"lastPageButton", "最後一頁"}, {"saveButton", "存檔"},
            {"fitPageButton", "整頁顯示"}, {"zoom100Button", "100%顯示"},  {"fitWidthButton", "依頁寬顯示"},
            {"closeButton", "關閉"}};
        // Each button carries the same text as its label and as its tooltip.
        for (const auto &[name, text] : texts) {
            QCOMPARE(buttonOf(p, name)->text(), text);
            QCOMPARE(buttonOf(p, name)->toolTip(), text);
        }
        // No report printer: nothing to print on.
        QVERIFY(!buttonOf(p, "printButton")->isEnabled());
    }

    // The preview (the payer list's too) opens inside the screen's free area, its frame included, at
    // its design size as far as the screen has room: a page fitted to the window shows whole.
    void fitsTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::newRow("1024x768") << SmallScreen;
        QTest::newRow("1280x1024") << LargeScreen;
    }
    void fitsTheScreen()
    {
        QFETCH(QRect, screen);
        // Fails if the offscreen platform did not take the configured screens.
        QScreen *on = QGuiApplication::screenAt(screen.center());
        QVERIFY(on && on->geometry() == screen);
        QWidget main;
        main.setScreen(on);
        main.setGeometry(on->availableGeometry().adjusted(10, 40, -10, -10));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // No printer is passed; the main window is the parent, so the preview opens on that
        // window's screen.
        ReportPreview p(numberedReport(3), nullptr, &main);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY2(on->availableGeometry().contains(p.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(p.frameGeometry().x()).arg(p.frameGeometry().y())
                                .arg(p.frameGeometry().width()).arg(p.frameGeometry().height())));
        // The title bar and borders: the frame's height beyond the client height.
        const int frameHeight = p.frameGeometry().height() - p.height();
        // The design size is 900×1000. The height is cut to the free height less the frame
        // wherever that is smaller, as on the 768-high screen.
        QCOMPARE(p.size(), QSize(900, std::min(1000, on->availableGeometry().height() - frameHeight)));
        const auto *scroll = p.findChild<QScrollArea *>();
        // A fitted page no larger than the viewport in either direction shows whole without
        // scrolling.
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
    }

    void navigatesPagesThroughItsButtons()
    {
        ReportPreview p(numberedReport(100)); // 37 + 37 + 26 rows
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        // The count finishes after showing, and only then does the label read "1 / 3".
        QTRY_VERIFY(p.pageCountComplete());
        QCOMPARE(labelOf(p), QStringLiteral("1 / 3"));
        QVERIFY(!buttonOf(p, "firstPageButton")->isEnabled());
        QVERIFY(!buttonOf(p, "previousPageButton")->isEnabled());

        struct Step {
            const char *button;
            int page;
            const char *firstRow;
        };
        // currentPage is 0-based and the label is 1-based. Page 1 starts at row 38 (37 + 1) and
        // page 2 at row 75 (74 + 1).
        for (const Step &s : {Step{"nextPageButton", 1, "第 38 筆"}, Step{"nextPageButton", 2, "第 75 筆"},
                              Step{"previousPageButton", 1, "第 38 筆"}, Step{"lastPageButton", 2, "第 75 筆"},
                              Step{"firstPageButton", 0, "第 1 筆"}}) {
            QTest::mouseClick(buttonOf(p, s.button), Qt::LeftButton);
            QCOMPARE(p.currentPage(), s.page);
            QCOMPARE(labelOf(p), QStringLiteral("%1 / 3").arg(s.page + 1));
            const QStringList texts = shownTexts(p);
            // Index 1 is the page-of-pages item and index 2 the first detail row.
            QCOMPARE(texts.at(1), QStringLiteral("%1 / 3").arg(s.page + 1));
            QCOMPARE(texts.at(2), QString::fromUtf8(s.firstRow));
        }
        QTest::mouseClick(buttonOf(p, "lastPageButton"), Qt::LeftButton);
        QVERIFY(!buttonOf(p, "nextPageButton")->isEnabled());
        QVERIFY(!buttonOf(p, "lastPageButton")->isEnabled());

        QTest::mouseClick(buttonOf(p, "closeButton"), Qt::LeftButton);
        QVERIFY(!p.isVisible());
        // Closing from its button counts as rejection.
        QCOMPARE(p.result(), int(QDialog::Rejected));
    }

    // The paging keys, with Ctrl or without, do what the page buttons do, wherever the focus is in the
    // preview.
    void pagingKeysActAsTheButtons_data()
    {
        QTest::addColumn<QString>("focus"); // object name, empty for the page's scroll area
        QTest::newRow("page") << QString();
        QTest::newRow("close button") << "closeButton";
        QTest::newRow("zoom button") << "fitWidthButton";
    }
    void pagingKeysActAsTheButtons()
    {
        QFETCH(QString, focus);
        ReportPreview p(numberedReport(100)); // 3 pages
        p.show();
        p.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QTRY_VERIFY(p.pageCountComplete());
        // The focus goes either to the scroll area holding the page or to a named button, which
        // could otherwise take the keys itself.
        QWidget *holder = focus.isEmpty() ? static_cast<QWidget *>(p.findChild<QScrollArea *>()) : buttonOf(p, qPrintable(focus));
        holder->setFocus();
        QCOMPARE(QApplication::focusWidget(), holder);
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int page;
        };
        // Paging stops at the ends: a third PageDown stays on page 2, and PageUp on page 0 stays
        // there. With Ctrl, PageDown and PageUp still move one page, and Home and End still jump
        // to the ends.
        for (const Step &s : {Step{Qt::Key_PageDown, {}, 1}, Step{Qt::Key_PageDown, {}, 2}, Step{Qt::Key_PageDown, {}, 2},
                              Step{Qt::Key_PageUp, {}, 1}, Step{Qt::Key_Home, {}, 0}, Step{Qt::Key_PageUp, {}, 0},
                              Step{Qt::Key_End, {}, 2}, Step{Qt::Key_Home, Qt::ControlModifier, 0},
                              Step{Qt::Key_PageDown, Qt::ControlModifier, 1}, Step{Qt::Key_End, Qt::ControlModifier, 2},
                              Step{Qt::Key_PageUp, Qt::ControlModifier, 1}}) {
            // Sent to whatever holds the focus at that moment.
            QTest::keyClick(QApplication::focusWidget(), s.key, s.mods);
            QCOMPARE(p.currentPage(), s.page);
            QCOMPARE(labelOf(p), QStringLiteral("%1 / 3").arg(s.page + 1));
            // None of these keys may close the preview.
            QVERIFY(p.isVisible());
        }
    }

    // A print-out with no printer to print on says so.
    void printingWithoutAPrinterSaysSo()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString()); // no queue at all, as on a machine without printers
        ReportPreview p(numberedReport(3), &printer);
        MessageRecorder boxes;
        buttonOf(p, "printButton")->click();
        QCOMPARE(boxes.texts(), QStringList{QString::fromUtf8("無法列印：沒有可用的印表機。")});
    }

    void zoomButtons()
    {
        ReportPreview p(numberedReport(3));
        // A window wider, relative to its height, than the 595×842 pt A4 page, so fitting the
        // whole page is limited by height and fitting the width by width.
        p.resize(900, 700);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QTest::mouseClick(buttonOf(p, "zoom100Button"), Qt::LeftButton);
        QCOMPARE(p.zoom(), ReportPreview::Zoom::Actual);
        // At actual size one point is 1/72 inch, so the factor is logical dots per inch over 72.
        QCOMPARE(p.zoomFactor(), p.logicalDpiX() / 72.0);
        QTest::mouseClick(buttonOf(p, "fitPageButton"), Qt::LeftButton);
        const qreal fitPage = p.zoomFactor();
        QTest::mouseClick(buttonOf(p, "fitWidthButton"), Qt::LeftButton);
        const qreal fitWidth = p.zoomFactor();
        QVERIFY(buttonOf(p, "fitWidthButton")->isChecked());
        QVERIFY(!buttonOf(p, "fitPageButton")->isChecked());
        // A portrait page in a wide window: the whole page is smaller than the page at full width.
        QVERIFY2(fitPage < fitWidth, qPrintable(QStringLiteral("%1 %2").arg(fitPage).arg(fitWidth)));
        // 842 and 595 are A4's height and width in points. The whole page fits the 700-high
        // window, and at page width the page spans at least 800 of the 900.
        QVERIFY(842 * fitPage <= 700);
        QVERIFY(595 * fitWidth <= 900);
        QVERIFY(595 * fitWidth > 800);
    }

    void firstPageOfALongReportBeforeTheCount()
    {
        ReportPreview p(numberedReport(20000));
        QVERIFY(!p.pageCountComplete());
        // Before the count ends, the page-of-pages item shows only the page number.
        QCOMPARE(shownTexts(p).mid(0, 3), QStringList({"收支明細表", "1", "第 1 筆"}));
        QVERIFY(labelOf(p).endsWith(QLatin1Char('+')));
        p.show();
        // Counting 541 pages gets up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(p.pageCountComplete(), 20000);
        QCOMPARE(labelOf(p), QStringLiteral("1 / 541"));
        // Once the count is done, the page already shown is laid out again with the total.
        QCOMPARE(shownTexts(p).at(1), QStringLiteral("1 / 541"));
    }

    void printsAndSavesAsPdf()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        // With PDF output, printing through this printer writes the file named below.
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(printed);
        ReportPreview p(numberedReport(50), &printer);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QTest::mouseClick(buttonOf(p, "printButton"), Qt::LeftButton);

        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        // Set before the click, because the save dialog runs modally inside it; the handler types
        // the target path and accepts.
        onNextModal(QStringLiteral("reportSaveDialog"), [saved](QWidget *w) {
            auto *d = qobject_cast<QFileDialog *>(w);
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(saved);
            static_cast<QDialog *>(d)->accept(); // the file dialog checks the chosen name
        });
        QTest::mouseClick(buttonOf(p, "saveButton"), Qt::LeftButton);

        // Both PDFs are already written here; only the text checks need the tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        for (const QString &file : {printed, saved}) {
            const QString text = pdfText(file);
            // pdftotext ends each page with a form feed, so 50 rows give two.
            QCOMPARE(text.count(QLatin1Char('\f')), 2);
            for (const char *line : {"收支明細表", "1 / 2", "2 / 2", "第 1 筆", "第 50 筆"})
                QVERIFY2(text.contains(QString::fromUtf8(line)), qPrintable(file + ":\n" + text));
        }
        // The printer takes the report's page as it is: its margins once, from the paper's corner.
        const QStringList printedWords = placedWords(printed);
        QVERIFY(!printedWords.isEmpty());
        // The same words at the same rounded positions in both files, so the print-out matches the
        // saved layout.
        QCOMPARE(printedWords, placedWords(saved));
    }

    // The progress window of a long print-out counts its pages and stops it; stopping is no failure and
    // prints no further page.
    void printOutStoppedFromItsProgressWindow()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("stopped.pdf")));
        // Each page takes a moment, so that the print-out runs long enough for its progress window on
        // any machine.
        ReportDefinition def = numberedReport(20000);
        // Adds a computed item that renders empty but sleeps 2 ms each time a header is drawn.
        def.pageHeader.items << ReportItem::computed({0, 20, 10, 10}, [](const ItemContext &) {
            QThread::msleep(2);
            return QString();
        });
        ReportRun run(def);
        int seenAt = -1;
        QTimer poll;
        // Every 5 ms, looks for the top-level progress window named PrintProgress and cancels it
        // once it is past page 3, noting the page it was on.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *progress = qobject_cast<QProgressDialog *>(w);
                    progress && w->objectName() == QLatin1String("PrintProgress") && progress->value() > 3) {
                    seenAt = progress->value();
                    // The maximum is the page count, 541 for 20000 rows.
                    QCOMPARE(progress->maximum(), 541);
                    progress->cancel();
                }
        });
        poll.start(5);
        // A stopped print-out still returns true.
        QVERIFY(printReport(run, printer));
        QVERIFY(seenAt > 3);
        const QString stopped = dir.filePath(QStringLiteral("stopped.pdf"));
        // Checked only when the file exists and pdftotext is installed; fewer than 100 pages shows
        // the run stopped early.
        if (QFile::exists(stopped) && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QVERIFY(pdfText(stopped).count(QLatin1Char('\f')) < 100);
    }
};

// Creates the QApplication on the configured offscreen screens and runs each private slot.
QTEST_MAIN(TestReportPreview)
#include "tst_ReportPreview.moc"
