#include "app/TMainF.h"
#include "core/ProgramSettings.h"
#include "core/forms/CashGB.h"
#include "platform/IniFile.h"
#include "platform/Printers.h"
#include "platform/report/ReportDefinition.h"
#include "reports/ReportLayoutAdapter.h"
#include "reports/ReportLayoutBands.h"
#include "reports/forms/TPrintSetF.h"
#include "support/MessageRecorder.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
const QString Settings0 = QStringLiteral("[REPORT]\nData_U=0\nData_P=0\nPRINT4_PrinterIndex=-1\nfull_PrinterName=\n");

// The colour a shaded detail band prints with as the report's band routine leaves it.
QColor bandColour()
{
    report::BandPrint print;
    print.kind = report::BandKind::Detail;
    print.height = 18;
    shadeBandPrint(print);
    return print.background;
}
} // namespace

class TestTPrintSetF : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<QMdiArea> area;

    QString key(const char *section, const char *name) const
    {
        return IniFile(programIniPath(folder->path())).readString(section, name, QStringLiteral("(none)"));
    }
    TPrintSetF *openWindow()
    {
        TPrintSetF *w = ShowPrintSetForm();
        if (w && !QTest::qWaitForWindowExposed(w))
            qWarning("report settings window not shown");
        return w;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        folder->writeIni(Settings0);
        Settings.ProgramDir = folder->path();
        setSystemPrinterNamesForTest(QStringList{"Office", "Draft", "Label"});
        area = std::make_unique<QMdiArea>();
        setFactoryFrame(area.get(), area.get());
        area->resize(800, 600);
        area->show();
        area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area.get()));
    }
    void cleanup()
    {
        setFactoryFrame(nullptr, nullptr);
        area.reset();
        setSystemPrinterNamesForTest(std::nullopt);
        folder.reset();
    }

    // The controls show the settings as they are and opening writes nothing; a stored printer position
    // outside the list selects nothing.
    void opensOnTheCurrentSettings_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("shading");
        QTest::addColumn<int>("printer");
        QTest::addColumn<QString>("printerText");
        QTest::newRow("lines, second printer") << 1 << 0 << 1 << "Draft";
        QTest::newRow("shading, no printer") << 0 << 1 << -1 << "";
        QTest::newRow("printer gone from the list") << 1 << 1 << 5 << "";
    }
    void opensOnTheCurrentSettings()
    {
        QFETCH(int, lines);
        QFETCH(int, shading);
        QFETCH(int, printer);
        QFETCH(QString, printerText);
        Settings.DataU = lines;
        Settings.DataP = shading;
        Settings.Print4PrinterIndex = printer;
        TPrintSetF *w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString::fromUtf8("報表設定"));
        QCOMPARE(w->GroupBoxPrinter->title(), QString::fromUtf8("一般報表(螢幕輸出、直接列印)設定"));
        QCOMPARE(w->GroupBoxAll->title(), QString::fromUtf8("全張"));
        QCOMPARE(w->LaAll->text(), QString::fromUtf8("印表機:"));
        QCOMPARE(w->GroupBoxLine->title(), QString::fromUtf8("報表資料列--區隔設定"));
        QCOMPARE(w->CHB_Data_U->text(), QString::fromUtf8("以線條-區隔"));
        QCOMPARE(w->CHB_Data_P->text(), QString::fromUtf8("以底色-區隔"));
        QCOMPARE(w->SBtnCLOSE->toolTip(), QStringLiteral("[Alt]+[E]"));
        QCOMPARE(w->CHB_Data_U->isChecked(), lines == 1);
        QCOMPARE(w->CHB_Data_P->isChecked(), shading == 1);
        QCOMPARE(w->CBPRINT4->count(), 3);
        QCOMPARE(w->CBPRINT4->currentText(), printerText);
        QCOMPARE(folder->readIni(), Settings0);
        QCOMPARE(Settings.Print4PrinterIndex, printer); // the reports keep using the stored position
    }

    // Each tick is in force at once, in the variable, in the file and in the next report's rows.
    void rowSeparationReachesFileAndReport()
    {
        TPrintSetF *w = openWindow();
        const int before = ShadeCounter;
        QCOMPARE(bandColour(), QColor());

        QTest::mouseClick(w->CHB_Data_P, Qt::LeftButton);
        QCOMPARE(Settings.DataP, 1);
        QCOMPARE(key("REPORT", "Data_P"), QStringLiteral("1"));
        const QColor shaded = bandColour();
        QVERIFY(shaded == ShadeEvenColor || shaded == ShadeOddColor);
        QCOMPARE(ShadeCounter, before + 1);

        QTest::mouseClick(w->CHB_Data_U, Qt::LeftButton);
        QCOMPARE(Settings.DataU, 1);
        QCOMPARE(key("REPORT", "Data_U"), QStringLiteral("1"));

        QTest::mouseClick(w->CHB_Data_P, Qt::LeftButton);
        QTest::mouseClick(w->CHB_Data_U, Qt::LeftButton);
        QCOMPARE(Settings.DataP + Settings.DataU, 0);
        QCOMPARE(key("REPORT", "Data_P"), QStringLiteral("0"));
        QCOMPARE(key("REPORT", "Data_U"), QStringLiteral("0"));
        QCOMPARE(bandColour(), QColor());
    }

    // Choosing a printer stores its position and name; a typed name is stored as typed, with the
    // position of the entry it names (-1 for none).
    void printerChoiceIsStored()
    {
        TPrintSetF *w = openWindow();
        w->CBPRINT4->setCurrentIndex(2); // as a choice from the list
        QCOMPARE(Settings.Print4PrinterIndex, 2);
        QCOMPARE(Settings.FullPrinterName, QStringLiteral("Label"));
        QCOMPARE(key("REPORT", "PRINT4_PrinterIndex"), QStringLiteral("2"));
        QCOMPARE(key("REPORT", "full_PrinterName"), QStringLiteral("Label"));

        w->CBPRINT4->lineEdit()->clear();
        QTest::keyClicks(w->CBPRINT4->lineEdit(), QStringLiteral("Zeb"));
        QCOMPARE(Settings.Print4PrinterIndex, -1);
        QCOMPARE(Settings.FullPrinterName, QStringLiteral("Zeb"));
        QCOMPARE(key("REPORT", "PRINT4_PrinterIndex"), QStringLiteral("-1"));
        QCOMPARE(key("REPORT", "full_PrinterName"), QStringLiteral("Zeb"));

        w->CBPRINT4->setEditText(QStringLiteral("office"));
        QCOMPARE(Settings.Print4PrinterIndex, 0);
        QCOMPARE(key("REPORT", "full_PrinterName"), QStringLiteral("office"));
    }

    // Only the plain keyboard is known here: the list holds its empty entry and opening writes nothing;
    // choosing another entry stores its description.
    void inputMethodChoice()
    {
        TPrintSetF *w = openWindow();
        QCOMPARE(w->UseIme->count(), 1);
        QCOMPARE(w->UseIme->currentIndex(), 0);
        QCOMPARE(key("USER", "IME"), QStringLiteral("(none)"));

        w->UseIme->addItem(QStringLiteral("PHONETIC"));
        w->UseIme->setCurrentIndex(1);
        QCOMPARE(Settings.ImeName, QStringLiteral("PHONETIC"));
        QCOMPARE(key("USER", "IME"), QStringLiteral("PHONETIC"));
    }

    // A settings file that cannot be written is reported; the tick holds for this run.
    void failedWriteIsReported()
    {
        TPrintSetF *w = openWindow();
        MessageRecorder boxes;
        QFile::remove(programIniPath(folder->path()));
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("vosksys.ini")));
        QTest::mouseClick(w->CHB_Data_U, Qt::LeftButton);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(Settings.DataU, 1);
    }

    // Enter moves on; the button, Alt+E and a right click on the bare form or the printer group close the
    // window; other places keep it. One window at a time, brought forward as it stands.
    void keysAndClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("button") << "button" << true;
        QTest::newRow("Alt+E") << "alt" << true;
        QTest::newRow("right click on the form") << "form" << true;
        QTest::newRow("right click on the printer group") << "printer group" << true;
        QTest::newRow("right click on the row group") << "row group" << false;
        QTest::newRow("Ctrl+Alt+E") << "ctrl alt" << false;
    }
    void keysAndClosing()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        TPrintSetF *w = openWindow();
        w->CHB_Data_U->setChecked(true); // unsaved state, to see it survive
        QCOMPARE(ShowPrintSetForm(), w);
        QVERIFY(w->CHB_Data_U->isChecked());
        QCOMPARE(area->subWindowList().size(), 1);

        w->CBPRINT4->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w->CBPRINT4);
        QTest::keyClick(w->CBPRINT4->lineEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->CHB_Data_U);
        QVERIFY(w->isVisible());

        QPointer<TPrintSetF> alive(w);
        if (how == "button")
            w->SBtnCLOSE->click();
        else if (how == "alt")
            QTest::keyClick(w->CHB_Data_P, Qt::Key_E, Qt::AltModifier);
        else if (how == "ctrl alt")
            QTest::keyClick(w->CHB_Data_P, Qt::Key_E, Qt::AltModifier | Qt::ControlModifier);
        else if (how == "form")
            QTest::mouseClick(w, Qt::RightButton, {}, QPoint(w->width() - 5, 5));
        else if (how == "printer group")
            QTest::mouseClick(w->GroupBoxPrinter, Qt::RightButton, {}, QPoint(w->GroupBoxPrinter->width() - 4, 10));
        else
            QTest::mouseClick(w->GroupBoxLine, Qt::RightButton, {}, QPoint(w->GroupBoxLine->width() - 4, 10));
        if (closes) {
            QTRY_VERIFY(!alive);
            QVERIFY(!PrintSetF);
            QTRY_COMPARE(area->subWindowList().size(), 0);
        } else {
            QVERIFY(alive && alive->isVisible());
        }
        QCOMPARE(folder->readIni(), Settings0);
    }

    // The menu item opens the window, and again brings the open one forward.
    void menuItemOpensOneWindow()
    {
        setLoginRoutine([] { return false; });
        MessageRecorder boxes;
        TMainF f;
        f.FormCreate();
        f.show();
        QCoreApplication::processEvents();
        f.PrintSet->trigger();
        QVERIFY(PrintSetF);
        TPrintSetF *first = PrintSetF;
        f.PrintSet->trigger();
        QCOMPARE(PrintSetF.data(), first);
        QCOMPARE(f.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(f.mdiArea()->activeSubWindow()->widget(), first);
        first->SBtnCLOSE->click();
        QTRY_VERIFY(!PrintSetF);
    }
};

QTEST_MAIN(TestTPrintSetF)
#include "tst_TPrintSetF.moc"
