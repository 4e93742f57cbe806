/*
 * Tests the update question and the about box through the functions that open them: AskForUpdate,
 * AskForUpdateWhenFound and ShowAboutForm. Each test registers a handler with onNextModal, keyed
 * by the dialog's object name, which checks and answers the dialog while it runs modally. The test
 * then checks the return value, Settings.ChkNewVer, the ini written into the program folder, and
 * that the global form pointer is null again. A fresh TestProgramFolder per test gives each run
 * its own folder, and writeUpdater can put an executable NewVer script in it.
 */
#include "core/ProgramSettings.h"
#include "core/VersionCheck.h"
#include "core/forms/TLiveConfirmF.h"
#include "core/forms/TaboutF.h"
#include "support/ModalDriver.h"
#include "support/TestProgramFolder.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// An updater that only notes how it was started.
void writeUpdater(const TestProgramFolder &folder)
{
    // The script writes its argument count and working directory into updater-ran next to itself;
    // that file shows whether, and how, the updater was started.
    QFile script(folder.file("NewVer"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$# $(pwd)\" > \"$(dirname \"$0\")/updater-ran\"\n");
    script.close();
    // Without the owner execute bit the script could not be started, and the "yes starts the
    // updater" row would fail.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
}
} // namespace

class TestTLiveConfirmF : public QObject {
    Q_OBJECT
private slots:
    void texts()
    {
        TestProgramFolder folder;
        Settings.ChkNewVer = true;
        onNextModal("LiveConfirmF", [](QWidget *w) {
            auto *f = qobject_cast<TLiveConfirmF *>(w);
            QCOMPARE(f->windowTitle(), "更新");
            QCOMPARE(f->Label1->text(), "有新版程式，是否要更新？");
            QCOMPARE(f->Button1->text(), "是");
            QCOMPARE(f->Button2->text(), "否");
            QCOMPARE(f->CB1->text(), "下次不在自動檢查版本。");
            QVERIFY(!f->CB1->isChecked());
            QCOMPARE(f->size(), QSize(250, 154));
            QVERIFY(!f->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            f->Button2->click();
        });
        QVERIFY(!AskForUpdate());
        // After the modal run the dialog is gone and LiveConfirmF is reset, so the next call
        // builds a new one.
        QVERIFY(!LiveConfirmF);
    }

    void answers_data()
    {
        // checkOn is the setting before the question, and toggle clicks the box once. answer picks
        // a button or Escape, and updater says whether the script exists. started is the expected
        // return value, and storedOn is the expected setting afterwards.
        QTest::addColumn<bool>("checkOn");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("answer"); // yes, no, esc
        QTest::addColumn<bool>("updater");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("storedOn");
        QTest::newRow("no keeps the check") << true << false << "no" << true << false << true;
        // The box starts unticked because checkOn is true; the toggle ticks it, so answering no
        // stores ChkNewVer as false.
        QTest::newRow("ticked and no stops it") << true << true << "no" << false << false << false;
        QTest::newRow("off starts ticked") << false << false << "esc" << false << false << false;
        QTest::newRow("unticked turns it on") << false << true << "no" << false << false << true;
        // Yes without a NewVer script returns false and leaves the setting on.
        QTest::newRow("yes, updater missing") << true << false << "yes" << false << false << true;
        QTest::newRow("yes starts the updater") << true << true << "yes" << true << true << false;
    }
    void answers()
    {
        QFETCH(bool, checkOn);
        QFETCH(bool, toggle);
        QFETCH(QString, answer);
        QFETCH(bool, updater);
        QFETCH(bool, started);
        QFETCH(bool, storedOn);
        TestProgramFolder folder;
        if (updater)
            writeUpdater(folder);
        Settings.ChkNewVer = checkOn;
        onNextModal("LiveConfirmF", [&](QWidget *w) {
            auto *f = qobject_cast<TLiveConfirmF *>(w);
            if (toggle)
                f->CB1->click();
            if (answer == "yes")
                f->Button1->click();
            else if (answer == "no")
                f->Button2->click();
            else
                QTest::keyClick(f, Qt::Key_Escape);
        });
        QCOMPARE(AskForUpdate(), started);
        QCOMPARE(Settings.ChkNewVer, storedOn);
        // The ini is written for every answer, Escape included.
        QVERIFY(folder.readIni().contains(storedOn ? "ChkNewVer=1" : "ChkNewVer=0"));
        if (started) {
            // The updater runs as a separate process, so the test polls until its file appears.
            QTRY_VERIFY(QFile::exists(folder.file("updater-ran")));
            QFile ran(folder.file("updater-ran"));
            QVERIFY(ran.open(QIODevice::ReadOnly));
            // "0 <folder>" means the updater got no arguments and ran in the program folder.
            QCOMPARE(ran.readAll().trimmed(), ("0 " + folder.path()).toUtf8()); // no arguments
        } else if (updater) {
            // Waits so that an updater started by mistake has had time to write its file before
            // its absence is checked.
            QTest::qWait(100);
            QVERIFY(!QFile::exists(folder.file("updater-ran")));
        }
    }

    void startUpAsksOnlyForANewerVersionWithALink_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asks");
        // The dialog is shown only when both a newer version is known and the link is non-empty.
        QTest::newRow("newer with link") << true << "http://x" << true;
        QTest::newRow("newer without link") << true << "" << false;
        QTest::newRow("not newer") << false << "http://x" << false;
    }
    void startUpAsksOnlyForANewerVersionWithALink()
    {
        QFETCH(bool, newer);
        QFETCH(QString, link);
        QFETCH(bool, asks);
        TestProgramFolder folder;
        NewVersionAvailable = newer;
        DownloadLink = link;
        bool asked = false;
        if (asks)
            onNextModal("LiveConfirmF", [&asked](QWidget *w) {
                asked = true;
                qobject_cast<TLiveConfirmF *>(w)->Button2->click();
            });
        // The result is false in every row: the question is either never shown or answered no.
        QVERIFY(!AskForUpdateWhenFound());
        QCOMPARE(asked, asks);
    }

    void aboutBox()
    {
        bool shown = false;
        onNextModal("aboutF", [&shown](QWidget *w) {
            auto *f = qobject_cast<TaboutF *>(w);
            QCOMPARE(f->windowTitle(), "關於");
            QCOMPARE(f->Label1->text(), "沃斯科技");
            QCOMPARE(f->Label2->text(), "瑞禾[乙型版]－流水帳記帳管理系統");
            QCOMPARE(f->Button1->text(), "離開");
            QCOMPARE(f->size(), QSize(306, 221));
            shown = true;
            f->Button1->click();
        });
        ShowAboutForm();
        QVERIFY(shown);
        QVERIFY(!aboutF);
    }
};

QTEST_MAIN(TestTLiveConfirmF)
#include "tst_TLiveConfirmF.moc"
