#include "app/FormRoutines.h"
#include "app/TMainF.h"
#include "core/ProgramSettings.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TInPayScrR1F.h"
#include "reports/forms/Tsetrepcol.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QByteArray Layout = "[colunm]\nname=日期,摘要,備註\nlabel=QRLaA,QRLaB,QRLaC\ndata=QRDBA,QRDBB,QRDBC\n"
                          "[user]\n1=100\n2=200\n3=300\n[default]\n1=90\n2=90\n3=90\n";

QStringList shownWidths(const Tsetrepcol &f)
{
    QStringList out;
    for (int c = 0; c < f.StringGrid1->columnCount(); ++c)
        out << f.StringGrid1->item(0, c)->text();
    return out;
}

QStringList titles(const Tsetrepcol &f)
{
    QStringList out;
    for (int c = 0; c < f.StringGrid1->columnCount(); ++c)
        out << f.StringGrid1->horizontalHeaderItem(c)->text();
    return out;
}

} // namespace

class TestTsetrepcol : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;

    QString layoutPath() const { return folder->file(QStringLiteral("rep/layout.ini")); }
    void writeLayout(const QByteArray &content)
    {
        QFile f(layoutPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray layoutFile() const
    {
        QFile f(layoutPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens the dialog on the layout file and lets `act` work it.
    void open(const std::function<void(Tsetrepcol &)> &act)
    {
        onNextModal("setrepcol", [act](QWidget *w) { act(*qobject_cast<Tsetrepcol *>(w)); });
        ShowColumnWidthDialog();
        QVERIFY(!setrepcol); // freed when it closes
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        Settings.ProgramDir = folder->path();
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("rep")));
        ReportIniName = QStringLiteral("rep/layout.ini");
        writeLayout(Layout);
    }
    void cleanup() { folder.reset(); }

    // Opens on the last saved widths; the shipped ones and the saved ones load again without being
    // fitted; closing by the close box writes nothing.
    void loadsSavedAndShippedWidths()
    {
        open([](Tsetrepcol &f) {
            QCOMPARE(f.windowTitle(), QString::fromUtf8("報表明細欄寬設定"));
            QCOMPARE((QStringList{f.BitBtn1->text(), f.BitBtn3->text(), f.BitBtn2->text()}),
                     QString::fromUtf8("系統預設值,上一次設定值,儲存").split(','));
            QVERIFY(f.BitBtn1->x() < f.BitBtn3->x() && f.BitBtn3->x() < f.BitBtn2->x());
            QCOMPARE(f.StringGrid1->width(), 718);
            QCOMPARE(titles(f), QString::fromUtf8("日期,摘要,備註").split(','));
            QCOMPARE(f.columnWidths(), (QList<int>{100, 200, 300}));
            QCOMPARE(shownWidths(f), QStringList({"100", "200", "300"}));

            f.BitBtn1->click();
            QCOMPARE(f.columnWidths(), (QList<int>{90, 90, 90}));
            QCOMPARE(shownWidths(f), QStringList({"90", "90", "90"}));
            f.BitBtn3->click();
            QCOMPARE(f.columnWidths(), (QList<int>{100, 200, 300}));
            f.close();
        });
        QCOMPARE(layoutFile(), Layout);
    }

    // Dragging a column edge in the title row resizes the column; releasing the button fits the columns
    // into the printable width and shows the new widths.
    void releasingTheMouseFitsTheWidths()
    {
        open([](Tsetrepcol &f) {
            QHeaderView *header = f.StringGrid1->horizontalHeader();
            const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
            const int y = header->height() / 2;
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
            QTest::mouseMove(header->viewport(), QPoint(edge + 30, y));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
            QCOMPARE(f.columnWidths(), (QList<int>{130, 200, 376}));
            QCOMPARE(shownWidths(f), QStringList({"130", "200", "376"}));

            // A release over the width row fits as well.
            f.StringGrid1->setColumnWidth(0, 400);
            f.StringGrid1->setColumnWidth(1, 400);
            QTest::mouseClick(f.StringGrid1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QCOMPARE(shownWidths(f), QStringList({"400", "306", "0"}));
            f.close();
        });
    }

    // Saving writes the widths as they stand, unfitted, and closes; the report reads them next time.
    void saveWritesTheUserWidths()
    {
        open([](Tsetrepcol &f) {
            f.BitBtn1->click();
            f.BitBtn2->click();
            QVERIFY(!f.isVisible());
        });
        const QByteArray text = layoutFile();
        QVERIFY2(text.contains("[user]\n1=90\n2=90\n3=90\n"), text.constData());
        QVERIFY(text.startsWith(Layout.left(Layout.indexOf("[user]"))));
    }

    // A layout file that cannot be written is reported and the dialog stays open with its widths.
    void failedSaveKeepsTheDialog()
    {
        MessageRecorder boxes;
        open([&](Tsetrepcol &f) {
            QVERIFY(QDir(folder->file("rep")).removeRecursively());
            QFile blocker(folder->file("rep"));
            QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder was
            blocker.close();
            f.BitBtn2->click();
            QVERIFY(f.isVisible());
            QCOMPARE(boxes.boxes().size(), 1);
            QCOMPARE(f.columnWidths(), (QList<int>{100, 200, 300}));
            f.close();
        });
    }

    // The date dialog's column-width button opens the dialog on the report's layout file; a damaged file
    // is refused with a message naming it, and the date dialog stays.
    void openedFromTheDateDialog_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << Layout << QString();
        QTest::newRow("no column titles") << QByteArray("[user]\n1=80\n") << QString::fromUtf8("沒有欄位名稱");
        QTest::newRow("not text") << QByteArray("\xff\xfe[\0c\0", 6) << QString::fromUtf8("已損壞");
    }
    void openedFromTheDateDialog()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        installFormRoutines();
        writeLayout(content);
        MessageRecorder boxes;
        ReportNo = 1;
        bool opened = false;
        onNextModal("InPayScrR1F", [&](QWidget *w) {
            auto *dates = qobject_cast<TInPayScrR1F *>(w);
            if (message.isEmpty())
                onNextModal("setrepcol", [&](QWidget *d) {
                    opened = true;
                    qobject_cast<Tsetrepcol *>(d)->BitBtn2->click();
                });
            dates->SBtnRepCol->click();
            QVERIFY(dates->isVisible());
            dates->reject();
        });
        ShowReportDateDialog(true);
        QCOMPARE(opened, message.isEmpty());
        QVERIFY(!setrepcol);
        if (message.isEmpty()) {
            QVERIFY(boxes.boxes().isEmpty());
        } else {
            QCOMPARE(boxes.boxes().size(), 1);
            QVERIFY2(boxes.boxes().first().text.contains(message), qPrintable(boxes.boxes().first().text));
            QVERIFY(boxes.boxes().first().text.contains(QStringLiteral("layout.ini")));
            QCOMPARE(layoutFile(), content);
        }
    }
};

QTEST_MAIN(TestTsetrepcol)
#include "tst_Tsetrepcol.moc"
