/*
 * Opens the basic settings, company, backup, restore and data-folder windows on a fresh database
 * inside an MDI area. It checks what each window writes to the settings file, the setsys table,
 * Settings and the ODBC data source, including when a write fails or another window holds a
 * change. Windows builds the data module from the settings text passed in and routes the
 * Show...Form windows into its area. Modal dialogs are driven by onNextModal, whose handler runs
 * once the named dialog is up and before exec returns. Message boxes go to w.fx.boxes unless a
 * test swaps the sink, and FileSizeLimit caps file size so that writes fail as on a full disk.
 */
#include "app/TMainF.h"
#include "core/DatabaseBackup.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "core/forms/SettingsWidgets.h"
#include "core/forms/TAccessOdbc.h"
#include "core/forms/TBackupF.h"
#include "core/forms/TSysDataSetF.h"
#include "core/forms/TsyssetF.h"
#include "journal/forms/TEMPLF.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TSubjIdF.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/OdbcConfig.h"
#include "platform/db/SqliteFile.h"
#include "platform/ui/MessageBox.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/FileSizeLimit.h"
#include "support/JournalRows.h"
#include "support/ModalDriver.h"
#include "support/TestRoutines.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// The data module on a fresh database and the windows' frame.
struct Windows {
    // fx is built from the given settings text first, and create() then builds the data module on
    // it.
    explicit Windows(const QString &ini = {}) : fx(ini)
    {
        fx.create();
        // Windows opened through the factory go into this area. The destructor clears the factory
        // before area is destroyed, because a destructor body runs before the members are
        // destroyed.
        setFactoryFrame(&area, &area);
        area.resize(900, 700);
        area.show();
    }
    ~Windows() { setFactoryFrame(nullptr, nullptr); }
    QString ini(const QString &section, const QString &key)
    {
        // Reads the file on disk rather than Settings, so a test sees what was actually written.
        return IniFile(programIniPath(fx.folder.path())).readString(section, key);
    }
    void selectFile(QListWidget *list, const QString &name)
    {
        // Exactly one item with that exact name must be in the list. If the compare fails, the
        // helper returns and nothing is selected.
        const auto found = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found.first());
    }

    // Declared before area, so area is destroyed first and fx last.
    DataModuleFixture fx;
    QMdiArea area;
};
} // namespace

class TestSettingsForms : public QObject {
    Q_OBJECT
private slots:
    void basicSettingsDialog()
    {
        // Every key the dialog reads is given, so the checks start from known values: 2 decimals,
        // convention 1 and the version check on.
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=2\nDateValue=1\nChkNewVer=1\n"));
        bool ran = false;
        onNextModal("syssetF", [&](QWidget *modal) {
            auto *d = qobject_cast<TsyssetF *>(modal);
            QVERIFY(d);
            QCOMPARE(d->EdDecimals->text(), QString("2"));
            QVERIFY(d->RB_1->isChecked());
            QVERIFY(d->CB2->isChecked());
            d->EdDecimals->selectAll();
            // 5 is above the allowed range, so one box is shown and the field is set to 3, the top
            // of the range.
            QTest::keyClicks(d->EdDecimals, "5");
            QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::NumberTooLarge)});
            QCOMPARE(d->EdDecimals->text(), QString("3"));
            // At the top of the range the up button does nothing, and four clicks down from 3 stop
            // at 0.
            d->UpDownUp->click();
            QCOMPARE(d->EdDecimals->text(), QString("3"));
            for (int i = 0; i < 4; ++i)
                d->UpDownDown->click();
            QCOMPARE(d->EdDecimals->text(), QString("0"));
            // Year style and version check reach the file at once, before the dialog closes.
            d->RB_0->click();
            d->CB2->click();
            QCOMPARE(w.ini("SYSTEM", "DateValue"), QString("0"));
            QCOMPARE(w.ini("SYSTEM", "ChkNewVer"), QString("0"));
            // Decimals is still 2 in the file, because that value is written only when the dialog
            // closes.
            QCOMPARE(w.ini("SYSTEM", "Decimals"), QString("2"));
            // No whole number: the dialog stays open.
            d->EdDecimals->setText("x");
            w.fx.boxes.clear();
            // 'x' is not a whole number, so closing shows one box and the dialog stays open.
            d->SBtnCLOSE->click();
            QVERIFY(d->isVisible());
            QCOMPARE(w.fx.boxes.boxes().size(), 1);
            d->EdDecimals->setText("1");
            // Alt+E closes the dialog with the valid 1, which is then written to the file,
            // Settings and setsys.
            QTest::keyClick(d->EdDecimals, Qt::Key_E, Qt::AltModifier);
            ran = true;
        });
        PrepareSysSetForm()->exec();
        QVERIFY(ran);
        QCOMPARE(w.ini("SYSTEM", "Decimals"), QString("1"));
        QCOMPARE(Settings.Decimals, 1);
        QCOMPARE(Settings.DateValue, 0);
        QVERIFY(!Settings.ChkNewVer);
        // setsys holds exactly one row, shown as decimals|datevalue.
        QCOMPARE(queryRows(w.fx.dm().DB1, "select decimals, datevalue from setsys"), QStringList{"1|0"});
        // syssetF is cleared only once the dialog is gone, which can come after exec returns, so
        // the check is polled.
        QTRY_VERIFY(!syssetF);
    }

    // Up and Down in the decimals step them as the spin buttons do, between 0 and 3.
    void decimalsStepWithTheArrowKeys()
    {
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=1\n"));
        QStringList shown;
        onNextModal("syssetF", [&](QWidget *modal) {
            auto *d = qobject_cast<TsyssetF *>(modal);
            // The dialog opens with focus in the decimals field, so the arrow keys go there
            // without a click.
            QCOMPARE(d->focusWidget(), d->EdDecimals);
            for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
                              Qt::Key_Down, Qt::Key_Up}) {
                QTest::keyClick(d->EdDecimals, k);
                shown << d->EdDecimals->text();
            }
            QTest::keyClick(d->EdDecimals, Qt::Key_E, Qt::AltModifier);
        });
        PrepareSysSetForm()->exec();
        // Starting from 1: up gives 2 and 3, then holds at 3; down gives 2, 1 and 0, then holds at
        // 0; up gives 1. No box is shown at either bound.
        QCOMPARE(shown, QStringList({"2", "3", "3", "2", "1", "0", "0", "1"}));
        QVERIFY(w.fx.boxes.boxes().isEmpty());
        QCOMPARE(w.ini("SYSTEM", "Decimals"), QString("1"));
        QTRY_VERIFY(!syssetF);
    }

    // A choice the settings file refuses (a full disk) is told, and its control shows the stored setting again.
    void basicSettingsChoiceNotStoredShowsAsStored()
    {
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=2\nDateValue=1\nChkNewVer=1\n"));
        bool ran = false;
        onNextModal("syssetF", [&](QWidget *modal) {
            auto *d = qobject_cast<TsyssetF *>(modal);
            QVERIFY(d);
            w.fx.boxes.clear();
            {
                // The cap holds for this block only and is lifted when full goes out of scope.
                FileSizeLimit full(8);
                QVERIFY(full.set());
                d->CB2->click();
                d->RB_0->click();
            }
            // Each refused choice shows one box.
            QCOMPARE(w.fx.boxes.boxes().size(), 2);
            QVERIFY(d->CB2->isChecked());
            // Both controls are back to the stored state: the check box is on and RB_1 is still
            // chosen.
            QVERIFY(d->RB_1->isChecked() && !d->RB_0->isChecked());
            QCOMPARE(w.ini("SYSTEM", "ChkNewVer"), QString("1"));
            QCOMPARE(w.ini("SYSTEM", "DateValue"), QString("1"));
            QVERIFY(Settings.ChkNewVer);
            QCOMPARE(Settings.DateValue, 1);
            QTest::keyClick(d->EdDecimals, Qt::Key_E, Qt::AltModifier);
            ran = true;
        });
        PrepareSysSetForm()->exec();
        QVERIFY(ran);
        QTRY_VERIFY(!syssetF);
    }

    // The open windows show amounts and dates in the new style as soon as the dialog closes: the
    // journal's grid is told to repaint and its balance box is rewritten, the payer's dates follow.
    void openWindowsFollowNewDecimalsAndDateStyle()
    {
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=2\nDateValue=1\n"));
        TDaM1 &dm = w.fx.dm();
        // setsys is brought in line with the settings file, so the store starts from the same
        // values.
        dm.DB1.execute("update setsys set decimals = 2, datevalue = 1");
        addJournalRows(dm.DB1, {{QDate(2024, 3, 5), "2024030501", 1234.5, 0.0, 1234.5, 1}});
        dm.DB1.execute("insert into empl (busno, busnm, birthday) values ('P1', 'x', :d)", {{"d", QDate(1990, 7, 2)}});
        dm.QyEmpl.reopen();
        ShowEmplForm();
        ShowInPayForm();
        TInPayF *journal = InPayF;
        const auto cell = [journal](const char *field) {
            const int row = journal->DSInPay->rowCount() - 1;
            return journal->DSInPay->index(row, journal->DSInPay->columnOf(field)).data().toString().trimmed();
        };
        QCOMPARE(cell("sdate"), QString("2024/03/05"));
        // 1234.5 at 2 decimals shows as 1,234.50. After the change to 0 decimals it rounds to
        // 1,235.
        QCOMPARE(cell("imoney"), QString("1,234.50"));
        QCOMPARE(journal->EdTot->text().trimmed(), QString("1,234.50"));
        // The birthday 1990-07-02 becomes 79/07/02 once the convention switches to era years.
        QCOMPARE(EMPLF->MEditBirthday->text(), QString("1990/07/02"));
        // The spy is attached before the dialog opens, so the single dataChanged caused by the
        // change is counted.
        QSignalSpy repaint(journal->DSInPay, &QAbstractItemModel::dataChanged);

        onNextModal("syssetF", [](QWidget *modal) {
            auto *d = qobject_cast<TsyssetF *>(modal);
            d->EdDecimals->setText("0");
            d->RB_0->click();
            d->SBtnCLOSE->click();
        });
        PrepareSysSetForm()->exec();
        QCOMPARE(repaint.size(), 1);
        QCOMPARE(cell("sdate"), QString("113/03/05"));
        QCOMPARE(cell("imoney"), QString("1,235"));
        QCOMPARE(journal->EdTot->text().trimmed(), QString("1,235"));
        QCOMPARE(EMPLF->MEditBirthday->text().trimmed(), QString("79/07/02"));
        // Each window sits in an MDI subwindow, and deleting that parent removes the window before
        // the area goes.
        delete EMPLF->parentWidget();
        delete InPayF->parentWidget();
    }

    // A real message box over the dialog takes its own keys: Enter closes it, and the dialog's Enter
    // (on to the next field) does not catch it.
    void enterAnswersABoxOverTheBasicSettings()
    {
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=2\n"));
        // An empty sink lets real message boxes show. setSink returns the recorder, which is put
        // back at the end.
        const MessageBox::Sink recorder = MessageBox::setSink({});
        QStringList shown;
        onNextModal("syssetF", [&](QWidget *modal) {
            auto *d = qobject_cast<TsyssetF *>(modal);
            // A second handler, given no name, takes the next modal, here the box raised by the 9,
            // and answers it with Return from whatever widget has focus.
            onNextModal(QString(), [&](QWidget *box) {
                shown << qobject_cast<QMessageBox *>(box)->text();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            d->EdDecimals->selectAll();
            QTest::keyClick(d->EdDecimals, Qt::Key_9);
            // close() ends exec. The field shows 3, the value set when the too-large 9 was
            // refused.
            d->close();
            QCOMPARE(d->EdDecimals->text(), QString("3"));
        });
        PrepareSysSetForm()->exec();
        MessageBox::setSink(recorder);
        QCOMPARE(shown, QStringList{uiText(Txt::NumberTooLarge)});
    }

    // setsys is written in a transaction of its own: while another window holds a change the dialog
    // is refused, naming that window where one can be named, and it opens once the change is over.
    void basicSettingsWaitForAnotherWindowsChange()
    {
        Windows w;
        ShowSubjIdForm();
        QVERIFY(SubjIdF);
        SubjIdF->SBtnInsertClick();
        // appErrorOf returns the text of the error raised. Here it is a refusal that begins with
        // the title of the window holding the change, in corner brackets.
        const QString refused = appErrorOf([] { PrepareSysSetForm(); });
        QVERIFY2(refused.startsWith(QStringLiteral("「%1」").arg(SubjIdF->windowTitle())), qPrintable(refused));
        QVERIFY(!syssetF);
        // Once the insert is cancelled, the dialog opens and closes normally.
        SubjIdF->SBtnCancelClick();
        onNextModal("syssetF", [](QWidget *modal) { modal->close(); });
        PrepareSysSetForm()->exec();
        QTRY_VERIFY(!syssetF);
        delete SubjIdF->parentWidget();
    }

    // An edit that another window's opening reset is over once cancelled: nothing waits for it, neither
    // basic settings nor what rewrites the database.
    void nothingWaitsForAnEditThatIsGone()
    {
        Windows w;
        DaM1->DB1.execute("insert into subjid(subjno, subjnm, indexs) values('S1', 'one', 1)");
        ShowSubjIdForm();
        SubjIdF->SBtnEditClick();
        // The subject query now owns the pending edit.
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));
        DaM1->ResetEditState(); // as the payer window's opening does
        // The reset did not end the change, so the refusal still names the subject window.
        QVERIFY(appErrorOf([] { PrepareSysSetForm(); }).startsWith(QStringLiteral("「%1」").arg(SubjIdF->windowTitle())));
        SubjIdF->SBtnCancelClick(); // Yes to the question
        // Cancelling ends the transaction, so neither the pending-change check nor the dialog
        // refuses any more.
        QVERIFY(!DaM1->DB1.inTransaction());
        QCOMPARE(appErrorOf([] { DaM1->RefuseWhileChangePending(); }), QString());
        onNextModal("syssetF", [](QWidget *modal) { modal->close(); });
        PrepareSysSetForm()->exec();
        QTRY_VERIFY(!syssetF);
        // The only box shown was the cancel question.
        QCOMPARE(w.fx.boxes.texts(), QStringList({QString::fromUtf8("確定要 放棄【修改】嗎?")}));
        delete SubjIdF->parentWidget();
    }

    // A store that fails is reported and the dialog closes all the same; file and setsys agree. The
    // database may undo the statement alone or end the whole transaction itself (as a full disk does);
    // either way the next store is done once, in a transaction of its own.
    void basicSettingsCloseAfterAFailedStore_data()
    {
        QTest::addColumn<QString>("raise");
        QTest::newRow("statement refused") << "abort";
        QTest::newRow("transaction ended") << "rollback";
    }
    void basicSettingsCloseAfterAFailedStore()
    {
        QFETCH(QString, raise);
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=2\nDateValue=1\n"));
        Database &db = w.fx.dm().DB1;
        // The trigger fails every insert into setsys, so the dialog's store fails whether the
        // database undoes the statement or the whole transaction.
        db.execute(QString("create trigger no_setsys before insert on setsys begin select raise(%1, 'no'); end").arg(raise));
        const auto closeWith = [](const QString &decimals) {
            onNextModal("syssetF", [decimals](QWidget *modal) {
                auto *d = qobject_cast<TsyssetF *>(modal);
                QVERIFY(d);
                d->RB_0->click();
                d->EdDecimals->setText(decimals);
                d->SBtnCLOSE->click();
            });
            PrepareSysSetForm()->exec();
            QTRY_VERIFY(!syssetF);
        };
        // Exactly one Error box is shown. The file, setsys and Settings keep 2 and 1, even though
        // the RB_0 click writes the file at once, and no transaction is left open.
        closeWith("0");
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        QCOMPARE(w.fx.boxes.boxes().first().kind, MessageBox::Kind::Error);
        QCOMPARE(w.ini("SYSTEM", "Decimals"), QString("2"));
        QCOMPARE(w.ini("SYSTEM", "DateValue"), QString("1"));
        QCOMPARE(queryRows(db, "select decimals, datevalue from setsys"), QStringList{"2|1"});
        QCOMPARE(Settings.DateValue, 1);
        QVERIFY(!db.inTransaction());

        db.execute("drop trigger no_setsys");
        // With the trigger dropped, the same close stores 1 and 0. The box count stays at one, so
        // no new box was shown.
        closeWith("1");
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        db.reconnect(); // only what was committed
        QCOMPARE(queryRows(db, "select decimals, datevalue from setsys"), QStringList{"1|0"});
        QCOMPARE(w.ini("SYSTEM", "Decimals"), QString("1"));
    }

    void companyWindow()
    {
        Windows w(QStringLiteral("[CORP]\nCORPNMC=舊公司\nCORPTEL=02-1234\n"));
        // PhotoPath is set only in Settings; closing the window writes it to the file.
        Settings.PhotoPath = "/photos";
        TSysDataSetF *f = ShowSysDataSetForm();
        QCOMPARE(f->EdCorp->text(), QString("舊公司"));
        QCOMPARE(f->EdTel->text(), QString("02-1234"));
        // A second show returns the window that is already open.
        QCOMPARE(ShowSysDataSetForm(), f);
        f->EdCorp->setFocus();
        // The newline is stored as a space, so [Main] cannot start a section of its own in the
        // settings file. The last check looks for that.
        f->EdCorp->setText("新公司\n[Main]");
        // editingFinished stores the name at once, without waiting for the window to close.
        emit f->EdCorp->editingFinished();
        QCOMPARE(Settings.CorpName, QString("新公司 [Main]"));
        QCOMPARE(w.ini("CORP", "CORPNMC"), QString("新公司 [Main]"));
        // The emptied telephone is written as an empty key on close, and the fax is written on
        // close as well.
        f->EdTel->setText("");
        f->EdFax->setText("02-9999");
        f->SBtnCLOSE->click();
        QTRY_VERIFY(!SysDataSetF);
        QCOMPARE(w.ini("CORP", "CORPTEL"), QString());
        QCOMPARE(w.ini("CORP", "CORPFAX"), QString("02-9999"));
        QCOMPARE(w.ini("SYSTEM", "PhotoPath"), QString("/photos"));
        QVERIFY(!w.fx.folder.readIni().contains("\n[Main]\n["));
    }

    // A store that fails (a full disk) is told once, while its box takes the focus from the field as a
    // real box does; the field then shows the stored value, so closing has nothing to try again.
    void companyStoreThatFailsIsToldOnce()
    {
        Windows w(QStringLiteral("[CORP]\nCORPNMC=舊公司\n"));
        TSysDataSetF *f = ShowSysDataSetForm();
        // The area is activated and focus is put in the field, so a box that takes the focus makes
        // the field lose it, as it would on screen.
        QApplication::setActiveWindow(&w.area);
        f->EdCorp->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&w.area));
        QTRY_VERIFY(f->EdCorp->hasFocus());
        ActiveBoxRecorder recorder;
        // boxes refers to the recorder's own list, so the sizes read later include boxes shown
        // after this line.
        const QStringList &boxes = recorder.texts();
        FileSizeLimit full(8);
        QVERIFY(full.set());
        f->EdCorp->selectAll();
        QTest::keyClicks(f->EdCorp, "New Corp");
        // Return stores the name. The failure box then takes the focus, and that focus loss must
        // not start a second store.
        QTest::keyClick(f->EdCorp, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.size(), 1);
        // The box names the settings file's path.
        QVERIFY2(boxes[0].contains(programIniPath(w.fx.folder.path())), qPrintable(boxes[0]));
        // The field falls back to the stored name, so a later close finds nothing changed.
        QCOMPARE(f->EdCorp->text(), QString("舊公司"));

        QApplication::setActiveWindow(&w.area);
        f->EdCorp->setFocus();
        QTRY_VERIFY(f->EdCorp->hasFocus());
        f->SBtnCLOSE->click();
        QTRY_VERIFY(!SysDataSetF);
        // Still one box: closing did not try to store the name again.
        QCOMPARE(boxes.size(), 1);
        full.lift();
        // With the cap lifted, the file and Settings both still hold the old name.
        QCOMPARE(w.ini("CORP", "CORPNMC"), QString("舊公司"));
        QCOMPARE(Settings.CorpName, QString("舊公司"));
    }

    // A settings file that cannot be written: a close with nothing changed writes nothing and tells
    // nothing, also where the file has no company keys and no photo folder; a close with several fields
    // changed tries each and tells the failure once, and the next start reads what the file still holds.
    void companyCloseOnAnUnwritableFile()
    {
        Windows w(QStringLiteral("[SYSTEM]\nDecimals=2\n"));
        const QString before = w.fx.folder.readIni();
        FileSizeLimit full(8);
        QVERIFY(full.set());
        // Nothing was changed, so nothing is written and no box appears, even though the file has
        // no company keys and no PhotoPath.
        ShowSysDataSetForm()->SBtnCLOSE->click();
        QTRY_VERIFY(!SysDataSetF);
        QVERIFY(w.fx.boxes.boxes().isEmpty());

        TSysDataSetF *f = ShowSysDataSetForm();
        f->EdCorp->setText("公司");
        f->EdTel->setText("02-1");
        f->EdFax->setText("02-2");
        // Three changed fields give a single failure box whose text is one line.
        f->SBtnCLOSE->click();
        QTRY_VERIFY(!SysDataSetF);
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        QVERIFY(!w.fx.boxes.boxes().first().text.contains(u'\n'));
        full.lift();
        // The file text is as before, and CorpName stays empty.
        QCOMPARE(w.fx.folder.readIni(), before);
        QCOMPARE(Settings.CorpName, QString());
    }

    void backupWindow()
    {
        Windows w;
        TBackupF *f = ShowBackupForm();
        // The window opens on the Backup folder inside the program folder.
        QCOMPARE(f->DirectoryList1->directory(), w.fx.folder.file("Backup"));
        QCOMPARE(f->Label2->text(), w.fx.folder.file("Backup"));
        // Browsing moves the backup folder for this run; the file learns it with a good backup only.
        const QString other = w.fx.folder.file("elsewhere");
        QDir().mkpath(other);
        // Browsing changes Settings.BackupDir at once but leaves the file alone.
        f->DirectoryList1->setDirectory(other);
        QCOMPARE(Settings.BackupDir, other);
        QCOMPARE(w.ini("SYSTEM", "BackupDir"), QString());
        setTodayForTest(QDate(2024, 1, 15));
        // Alt+Y runs the backup, and the file name 20240115_01.mdb comes from the pinned day.
        QTest::keyClick(f->DirectoryList1, Qt::Key_Y, Qt::AltModifier);
        QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::ProcessingDone)});
        // The done box offers Yes only.
        QCOMPARE(w.fx.boxes.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(QDir(other).entryList(QDir::Files), QStringList{"20240115_01.mdb"});
        // A good backup writes the chosen folder to the file, and the progress bar is back at 0.
        QCOMPARE(w.ini("SYSTEM", "BackupDir"), other);
        QCOMPARE(f->PBar1->value(), 0);

        // Removed after it was chosen: made again.
        w.fx.boxes.clear();
        // The chosen folder is removed. The next backup makes it again and writes the same file
        // name into it.
        QVERIFY(QDir(other).removeRecursively());
        f->SBtnEnter->click();
        QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::ProcessingDone)});
        QCOMPARE(QDir(other).entryList(QDir::Files), QStringList{"20240115_01.mdb"});

        // Its parent gone too: one level is all that is made.
        w.fx.boxes.clear();
        const QString deep = other + "/deeper";
        QDir().mkpath(deep);
        f->DirectoryList1->setDirectory(deep);
        // Removing other also removes the parent of deeper. Only one missing level is made, so the
        // backup fails with a box and the file keeps the earlier folder.
        QVERIFY(QDir(other).removeRecursively());
        f->SBtnEnter->click();
        QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::CannotCreateBackupFolder)});
        QCOMPARE(w.ini("SYSTEM", "BackupDir"), other);
        // Today is unpinned before Alt+N closes the window.
        setTodayForTest(QDate());
        QTest::keyClick(f->DirectoryList1, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(!BackupF);
    }

    // A backup folder removed after start-up stays the backup folder and is made again by the backup.
    void backupFolderRemovedBeforeTheWindowOpens()
    {
        Windows w;
        const QString folder = w.fx.folder.file("Backup");
        // The Backup folder is removed before the window opens, yet the window and Settings still
        // name it.
        QVERIFY(QDir(folder).removeRecursively());
        TBackupF *f = ShowBackupForm();
        QCOMPARE(f->DirectoryList1->directory(), folder);
        QCOMPARE(f->Label2->text(), folder);
        QCOMPARE(Settings.BackupDir, folder);
        setTodayForTest(QDate(2024, 1, 15));
        f->SBtnEnter->click();
        setTodayForTest(QDate());
        QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::ProcessingDone)});
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"20240115_01.mdb"});
        QCOMPARE(w.ini("SYSTEM", "BackupDir"), folder);
        // The program folder holds only the database itself, with no other .mdb file left beside
        // it.
        QVERIFY(QDir(w.fx.folder.path()).entryList({"*.mdb"}, QDir::Files) == QStringList{"db1.mdb"});
        f->SBtnCLOSE->click();
        QTRY_VERIFY(!BackupF);
    }

    void restoreWindow()
    {
        Windows w;
        Settings.BackupDir = w.fx.folder.file("Backup");
        // The backup is taken before S9 and the journal row exist, so restoring it removes both.
        const QString good = DatabaseBackup::takeBackup(w.fx.folder.file("db1.mdb"), Settings.BackupDir, QDate(2024, 1, 15));
        w.fx.dm().DB1.execute("insert into subjid(subjno, subjnm, indexs) values('S9', 'later', 9)");
        addJournalRows(w.fx.dm().DB1, {{QDate(2024, 3, 5), "2024030501", 780.0, 0.0, 780.0, 1}});
        ShowInPayForm();
        QCOMPARE(InPayF->EdTot->text().trimmed(), QString("780.00"));
        QFile broken(QDir(Settings.BackupDir).filePath("broken.mdb"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // broken.mdb is the first 3000 bytes of the good backup, a file the restore must refuse.
        broken.write(readAll(good).left(3000));
        broken.close();
        const QByteArray before = readAll(w.fx.folder.file("db1.mdb"));

        TReBackupF *f = ShowReBackupForm();
        // The list shows the two files in the backup folder.
        QCOMPARE(f->ListBox1->count(), 2);
        QTest::keyClick(f->ListBox1, Qt::Key_Y, Qt::AltModifier); // nothing chosen: nothing happens
        QCOMPARE(w.fx.boxes.texts(), QStringList());

        w.selectFile(f->ListBox1, "broken.mdb");
        QTest::keyClick(f->ListBox1, Qt::Key_Y, Qt::AltModifier);
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        QVERIFY(w.fx.boxes.texts().first().startsWith(QStringLiteral("警告訊息: 備份檔回復錯誤\n")));
        // A refused restore shows one box with the restore-error heading and leaves db1.mdb
        // unchanged byte for byte.
        QCOMPARE(readAll(w.fx.folder.file("db1.mdb")), before);

        w.fx.boxes.clear();
        w.selectFile(f->ListBox1, QFileInfo(good).fileName());
        f->SBtnEnter->click();
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        // It says where the database before the restore was kept.
        const QStringList lines = w.fx.boxes.texts().first().split(u'\n');
        QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("已處理完畢"), QString(), QStringLiteral("注意:回復後,請先退出系統再進入")}));
        // The database from before the restore is kept once, in the program folder, under a
        // db1_before_restore_ name. The fourth line of the box gives its full path.
        const QStringList kept = QDir(w.fx.folder.path()).entryList({"db1_before_restore_*.mdb"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(lines.mid(3), QStringList{QStringLiteral("回復前的資料庫保留為 %1").arg(w.fx.folder.file(kept.first()))});
        // S9 was added after the backup, so it is gone.
        QCOMPARE(w.fx.dm().DB1.scalar("select count(*) from subjid where subjno = 'S9'").toInt(), 0);
        // The open journal shows the restored database: no rows, and their balance.
        QCOMPARE(InPayF->DSInPay->rowCount(), 0);
        QCOMPARE(InPayF->EdTot->text().trimmed(), QString("0.00"));
        f->SBtnExit->click();
        QTRY_VERIFY(!ReBackupF);
        delete InPayF->parentWidget();
    }

    // A backup that cannot be written is told as a warning in the program's words, and leaves nothing.
    void backupThatCannotBeWrittenIsAWarning()
    {
        Windows w;
        TBackupF *f = ShowBackupForm();
        const QString folder = w.fx.folder.file("Backup");
        {
            FileSizeLimit full(8);
            // The backup runs while the cap is in force.
            f->SBtnEnter->click();
        }
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        const MessageBox::Box box = w.fx.boxes.boxes().first();
        QCOMPARE(box.kind, MessageBox::Kind::Warning);
        QVERIFY2(box.text.startsWith(QStringLiteral("備份失敗\n無法寫入備份檔 %1").arg(folder)), qPrintable(box.text));
        QVERIFY2(!box.text.contains("VACUUM") && !box.text.contains("disk"), qPrintable(box.text));
        // No file is left in the backup folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        f->SBtnCLOSE->click();
        QTRY_VERIFY(!BackupF);
    }

    // A data source that names another folder's database (a second program folder's start script
    // defined it): the backup copies nothing and the restore replaces nothing, each saying why.
    void backupAndRestoreRefuseAnotherFoldersDatabase()
    {
        Windows w;
        const QString own = w.fx.folder.file("db1.mdb");
        Settings.BackupDir = w.fx.folder.file("Backup");
        // A backup of the program's own database is made first, so the restore list has an entry
        // to choose.
        DatabaseBackup::takeBackup(own, Settings.BackupDir, QDate(2024, 1, 15));
        // The data module is torn down, the database is copied to another folder, and the data
        // source is pointed at the copy before the module is built again.
        w.fx.destroy();
        QTemporaryDir other;
        const QString theirs = QDir(other.path()).filePath("db1.mdb");
        SqliteFile(own).copyTo(theirs);
        w.fx.odbc.addDataSource(w.fx.dsn, theirs);
        w.fx.create();
        // BackupRefusal gives the text that both windows must show, and it is not empty in this
        // setup.
        const QString refusal = w.fx.dm().BackupRefusal();
        QVERIFY(!refusal.isEmpty());
        const QByteArray ownBefore = readAll(own), theirsBefore = readAll(theirs);

        TBackupF *b = ShowBackupForm();
        b->SBtnEnter->click();
        QCOMPARE(w.fx.boxes.texts(), QStringList{refusal});
        // Only the earlier backup is in the folder, so the refused backup copied nothing.
        QCOMPARE(QDir(Settings.BackupDir).entryList(QDir::Files), QStringList{"20240115_01.mdb"});
        b->SBtnCLOSE->click();

        w.fx.boxes.clear();
        TReBackupF *r = ShowReBackupForm();
        w.selectFile(r->ListBox1, "20240115_01.mdb");
        r->SBtnEnter->click();
        // The restore box is the restore-error heading followed by the same refusal, and neither
        // database changes.
        QCOMPARE(w.fx.boxes.texts(), QStringList{QStringLiteral("警告訊息: 備份檔回復錯誤\n") + refusal});
        QCOMPARE(readAll(own), ownBefore);
        QCOMPARE(readAll(theirs), theirsBefore);
        r->SBtnExit->click();
        QTRY_VERIFY(!BackupF && !ReBackupF);
    }

    void dataFolderWindow_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("database"); // "copy": of the program's own; "empty": an empty file
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good folder") << "server" << "copy" << true;
        QTest::newRow("no database") << "empty" << "" << false;
        QTest::newRow("not this program's database") << "other" << "empty" << false;
        // A newline in the folder name is refused even though the folder holds a good database.
        QTest::newRow("newline in the name") << "a\n[evil]" << "copy" << false;
    }
    void dataFolderWindow()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, database);
        QFETCH(bool, accepted);
        Windows w;
        const QString folder = w.fx.folder.file(folderName);
        QDir().mkpath(folder);
        // "copy" puts the program's database in the folder, "empty" puts an empty file there, and
        // an empty value puts nothing.
        if (database == "copy")
            QVERIFY(QFile::copy(w.fx.folder.file("db1.mdb"), QDir(folder).filePath("db1.mdb")));
        else if (database == "empty")
            QFile(QDir(folder).filePath("db1.mdb")).open(QIODevice::WriteOnly);
        const QByteArray odbcBefore = readAll(w.fx.odbc.odbcIni());

        TAccessOdbc *f = ShowAccessOdbcForm();
        QCOMPARE(f->DirectoryListBox1->directory(), w.fx.folder.path());
        QCOMPARE(f->Label3->text(), w.fx.folder.path());
        f->DirectoryListBox1->setDirectory(folder);
        // Browsing changes Settings.OdbcName at once. Alt+Y then checks the folder and tries to
        // set it.
        QCOMPARE(Settings.OdbcName, folder);
        QTest::keyClick(f->DirectoryListBox1, Qt::Key_Y, Qt::AltModifier);

        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        if (accepted) {
            // The box shows \n where the stored DatabasePathSet text has \r.
            QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::DatabasePathSet).replace('\r', '\n')});
            QCOMPARE(w.ini("SYSTEM", "odbc_name"), folder);
            // The data source's Database attribute now names the folder's db1.mdb.
            QCOMPARE(OdbcConfig::dataSourceAttribute(w.fx.dsn, "Database"), QDir(folder).filePath("db1.mdb"));
        } else {
            QCOMPARE(w.fx.boxes.boxes().first().kind, MessageBox::Kind::Error);
            // On refusal the settings file keeps the program folder, and odbc.ini is unchanged
            // byte for byte.
            QCOMPARE(w.ini("SYSTEM", "odbc_name"), w.fx.folder.path());
            QCOMPARE(readAll(w.fx.odbc.odbcIni()), odbcBefore);
        }
        QVERIFY(f->isVisible()); // stays open either way
        QTest::keyClick(f->DirectoryListBox1, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(!AccessOdbc);
    }

    // The data source is not pointed elsewhere while a row is being typed: its save would go to the
    // database the program no longer names.
    void dataFolderWaitsForARowBeingTyped()
    {
        Windows w;
        const QString folder = w.fx.folder.file("server");
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(w.fx.folder.file("db1.mdb"), QDir(folder).filePath("db1.mdb")));
        const QByteArray odbcBefore = readAll(w.fx.odbc.odbcIni());
        ShowSubjIdForm();
        // An insert is left in progress in the subject window.
        SubjIdF->SBtnInsertClick();
        TAccessOdbc *f = ShowAccessOdbcForm();
        f->DirectoryListBox1->setDirectory(folder);
        QTest::keyClick(f->DirectoryListBox1, Qt::Key_Y, Qt::AltModifier);
        // The change is refused with a Warning. The settings file, odbc.ini and the insert are all
        // left as they were.
        QCOMPARE(w.fx.boxes.boxes().size(), 1);
        QCOMPARE(w.fx.boxes.boxes().first().kind, MessageBox::Kind::Warning);
        QCOMPARE(w.ini("SYSTEM", "odbc_name"), w.fx.folder.path());
        QCOMPARE(readAll(w.fx.odbc.odbcIni()), odbcBefore);
        QVERIFY(SubjIdF->isEditing());

        w.fx.boxes.clear();
        SubjIdF->SBtnCancelClick();
        // After the cancel, the same keys set the folder.
        QTest::keyClick(f->DirectoryListBox1, Qt::Key_Y, Qt::AltModifier);
        QCOMPARE(w.fx.boxes.texts(), QStringList{uiText(Txt::DatabasePathSet).replace('\r', '\n')});
        QCOMPARE(w.ini("SYSTEM", "odbc_name"), folder);
        QTest::keyClick(f->DirectoryListBox1, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(!AccessOdbc);
        delete SubjIdF->parentWidget();
    }

    void menuItemsOpenTheWindows()
    {
        DataModuleFixture fx;
        fx.create();
        // The login routine is replaced by one that returns false, and it is cleared at the end of
        // the test.
        setLoginRoutine([] { return false; });
        // Without a Windows fixture, the windows open into main's own MDI area, and its subwindows
        // are closed at the end.
        TMainF main;
        main.FormCreate();
        main.show();
        QCoreApplication::processEvents();
        // Each menu action opens its window and sets the matching global pointer.
        main.SysDataSet->trigger();
        QVERIFY(SysDataSetF);
        main.Backup1->trigger();
        QVERIFY(BackupF);
        main.ReBackup->trigger();
        QVERIFY(ReBackupF);
        main.AccessOdbc->trigger();
        QVERIFY(AccessOdbc);
        AccessOdbc->close();
        onNextModal("syssetF", [](QWidget *modal) { modal->close(); });
        // Basic settings is modal, so the handler closes it at once, and the status text then
        // equals the action's text.
        main.Basicset->trigger();
        QCOMPARE(TMainF::statusText(), main.Basicset->text());
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            sub->close();
        setLoginRoutine({});
    }
};

QTEST_MAIN(TestSettingsForms)
#include "tst_SettingsForms.moc"
