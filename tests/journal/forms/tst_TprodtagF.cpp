/*
 * Tests drive the tag master window through its modal run, pressing keys and buttons as a user
 * would, then read the stored tag names and every journal row's tag list back through the test's
 * own database. Each test builds a Master fixture first: it creates the data module, adds four
 * journal rows tagged from A, B, AB and C, and opens the journal query. Master::run arms a handler
 * for the next modal window named "prodtagF" and then calls ShowTagForm. Message boxes are
 * recorded by the fixture, and answers queued on it are used in the order the boxes appear. Most
 * tests end by checking that no database transaction was left open.
 */
#include "core/TDaM1.h"
#include "core/forms/CashGB.h"
#include "journal/TagList.h"
#include "journal/forms/TprodtagF.h"
#include "platform/ui/TDBGrid.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/ModalDriver.h"
#include "support/UnwritableFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The question each delete attempt shows; one Alt+D and one Delete key give it twice.
const QString AskDelete = QString::fromUtf8("刪除會有一段時間..確定要刪除嗎?");

// Tags A, B, AB, C; journal rows whose lists mix them; the journal open as its window holds it.
struct Master {
    Master()
    {
        f.create();
        // Lists are slash-delimited, and A and AB are separate names, so a rename must match whole
        // names only: renaming AB to Q turns "/B/AB/C/" into "/B/Q/C/" and leaves "/A/B/" alone.
        addTaggedRows(db(), {"/A/", "/A/B/", "/AB/", "/B/AB/C/"});
        // Opened before any window runs, as the journal window would hold it, so a rename or
        // delete has to walk a query that is already open.
        f.dm().QyInPay.open();
        setFactoryFrame(&frame, nullptr);
    }
    // Clears the factory frame set in the constructor, so the frame, which is destroyed with the
    // fixture, is not handed to later code.
    ~Master() { setFactoryFrame(nullptr, nullptr); }
    Database &db() { return f.dm().DB1; }
    // Ordered by indexs, so tags added during a test come after the four seeded ones.
    QStringList names() { return queryRows(db(), "select tagnm from inpaytag order by indexs"); }
    QStringList lists() { return shownJournalTagLists(db()); }
    // Opens the tag master and lets `act` work in it; the window must be closed by `act`.
    void run(const std::function<void(TprodtagF *)> &act)
    {
        onNextModal("prodtagF", [act](QWidget *w) {
            auto *form = qobject_cast<TprodtagF *>(w);
            act(form);
            // Fallback for an action that left the window open: Alt+E is sent to the grid so that
            // ShowTagForm can return.
            if (form->isVisible())
                QTest::keyClick(form->DBGprodtag, Qt::Key_E, Qt::AltModifier);
        });
        ShowTagForm();
        // ShowTagForm has returned after the window closed, and by then the window pointer must be
        // cleared.
        QVERIFY(!prodtagF);
    }
    bool transactionOpen() { return db().inTransaction(); }

    DataModuleFixture f;
    QWidget frame;
};

// Keys go to the open cell editor while a name is being edited, and otherwise to the grid, so the
// same helpers work in both states.
QWidget *target(TprodtagF *w) { return w->cellEditor() ? w->cellEditor() : static_cast<QWidget *>(w->DBGprodtag); }
void key(TprodtagF *w, Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(target(w), k, mods); }
void type(TprodtagF *w, const QString &text)
{
    for (QChar c : text) {
        // ASCII letters and digits get a real key code from their upper-case form ('x' is sent as
        // Qt::Key_X with text "x"). Spaces, commas and Chinese characters arrive as Key_unknown
        // carrying only their text.
        const bool ascii = c.unicode() < 128 && c.isLetterOrNumber();
        QTest::sendKeyEvent(QTest::Click, target(w), ascii ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
}
void selectRow(TprodtagF *w, int row) { w->DBGprodtag->setCurrentIndex(w->DBGprodtag->model()->index(row, 0)); }

} // namespace

class TestTprodtagF : public QObject {
    Q_OBJECT
private slots:
    void typedSeriesIsStoredAndEscDropsTheLastPlaceholder()
    {
        Master m;
        m.run([](TprodtagF *w) {
            QCOMPARE(w->windowTitle(), QString::fromUtf8("TAG建檔"));
            QVERIFY(!w->SBtnpost->isEnabled() && !w->SBtnCancel->isEnabled());
            // Alt+A starts a new tag in the grid; the data module's inserting flag shows the row
            // is a new one.
            key(w, Qt::Key_A, Qt::AltModifier);
            QVERIFY(w->isEditing() && DaM1->edit.InsertingFlag);
            type(w, "x y,z"); // no blank, no comma; small letters become capitals
            key(w, Qt::Key_Return);
            QVERIFY(w->isEditing()); // the next placeholder waits
            type(w, "食物");
            key(w, Qt::Key_Return);
            key(w, Qt::Key_Escape); // the empty one goes without a question
            QVERIFY(!w->isEditing());
        });
        // New tags follow the seeded ones, with "x y,z" stored as XYZ.
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C", "XYZ", QString::fromUtf8("食物")}));
        QVERIFY(m.f.boxes.boxes().isEmpty());
        QVERIFY(!m.transactionOpen());
    }

    // Tab saves a typed tag as Enter does, the name check included; Shift+Tab stays put.
    void tabSavesTheTagAsEnterDoes()
    {
        Master m;
        m.run([&m](TprodtagF *w) {
            key(w, Qt::Key_A, Qt::AltModifier);
            type(w, "a");
            key(w, Qt::Key_Tab); // a name that exists is refused and stays to be put right
            QCOMPARE(m.f.boxes.texts(), QStringList({QString::fromUtf8("編號不可重複")}));
            QVERIFY(w->isEditing());
            key(w, Qt::Key_Backspace);
            type(w, "d");
            key(w, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(w->isEditing() && w->cellEditor());
            key(w, Qt::Key_Tab); // saved; the next new tag waits
            QVERIFY(w->isEditing() && DaM1->edit.InsertingFlag);
            key(w, Qt::Key_Escape);
        });
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C", "D"}));
    }
    void escOnANewTagWithItsNameTypedAsksNothing()
    {
        Master m;
        m.run([](TprodtagF *w) {
            // A new tag's typed name is dropped by Escape without a question, and nothing reaches
            // the table.
            key(w, Qt::Key_A, Qt::AltModifier);
            type(w, "q");
            key(w, Qt::Key_Escape);
            QVERIFY(!w->isEditing());
        });
        QVERIFY(m.f.boxes.boxes().isEmpty());
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C"}));
        QVERIFY(!m.transactionOpen());
    }

    void renameThroughTheGridReachesTheJournal()
    {
        Master m;
        // Puts the journal on its third row (mno m3); after the rename walks every row, the window
        // must leave the journal on that same row.
        m.f.dm().QyInPay.moveTo(2);
        bool busySeen = false, inputTaken = false;
        m.run([&](TprodtagF *w) {
            selectRow(w, 2); // AB
            key(w, Qt::Key_Return);
            QVERIFY(w->isEditing() && w->cellEditor());
            type(w, "q");
            // While the journal is walked the window is busy and takes no input.
            QTimer::singleShot(0, w, [&, w] {
                busySeen = w->isBusy() && !w->DBGprodtag->isEnabled() && !w->SBtnInsert->isEnabled();
                QTest::keyClick(w->DBGprodtag, Qt::Key_A, Qt::AltModifier);
                inputTaken = DaM1->edit.InsertingFlag;
            });
            key(w, Qt::Key_Return);
            QVERIFY(!w->isEditing());
            // The progress bar is back at zero once the walk is done.
            QCOMPARE(w->ProgressBar1->value(), 0);
        });
        QVERIFY(busySeen);
        QVERIFY(!inputTaken);
        QCOMPARE(m.names(), QStringList({"A", "B", "Q", "C"}));
        // Only whole names change: "/AB/" becomes "/Q/" and "/B/AB/C/" becomes "/B/Q/C/", while
        // "/A/B/" is untouched.
        QCOMPARE(m.lists(), QStringList({"/A/", "/A/B/", "/Q/", "/B/Q/C/"}));
        QCOMPARE(m.f.dm().QyInPay.fieldByName("mno").asString(), QString("m3"));
        QCOMPARE(shownTagList(m.f.dm().QyInPay.fieldByName("stab").asString()), QString("/Q/"));
        QVERIFY(!m.transactionOpen());
    }

    void refusedNamesKeepTheRowOpen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << "AB" << QString::fromUtf8("編號不可重複");
        QTest::newRow("cleared") << "" << QString::fromUtf8("TAG名稱不能空白；要刪除這個TAG請按【刪除】");
    }
    void refusedNamesKeepTheRowOpen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Master m;
        // The Yes answers the question that Escape asks after the refusal, so the edit is dropped.
        m.f.boxes.answer(QMessageBox::Yes); // the cancel question
        m.run([&](TprodtagF *w) {
            selectRow(w, 0);
            w->SBtnEdit->click();
            // Set directly so that an empty or duplicate name reaches the save unchanged.
            static_cast<QLineEdit *>(w->cellEditor())->setText(typed);
            w->SBtnpost->click();
            QVERIFY(w->isEditing() && w->cellEditor());
            key(w, Qt::Key_Escape);
            QVERIFY(!w->isEditing());
        });
        // The refusal comes first, then the cancel question; nothing is stored.
        QCOMPARE(m.f.boxes.texts(), QStringList({message, QString::fromUtf8("確定要 放棄【修改】嗎?")}));
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C"}));
        QCOMPARE(m.lists(), QStringList({"/A/", "/A/B/", "/AB/", "/B/AB/C/"}));
        QVERIFY(!m.transactionOpen());
    }

    void pastedNameIsCheckedAsItIsSaved()
    {
        Master m;
        m.run([](TprodtagF *w) {
            key(w, Qt::Key_A, Qt::AltModifier);
            auto paste = [w](const QString &text) {
                QGuiApplication::clipboard()->setText(text);
                auto *editor = static_cast<QLineEdit *>(w->cellEditor());
                // Selecting everything first makes the paste replace the editor's whole text, not
                // add to it.
                editor->selectAll();
                editor->paste();
            };
            // A name holding the delimiter would be a member of every list that holds A and B.
            paste(QString("A") + TagList::Delimiter + "B");
            key(w, Qt::Key_Return);
            QVERIFY(w->isEditing() && w->cellEditor());
            // Pasted text is cleaned as typed text is, and it is stored as XYZ with no message.
            paste("x y,z");
            key(w, Qt::Key_Return);
            key(w, Qt::Key_Escape);
            QVERIFY(!w->isEditing());
        });
        // The only box is the delimiter refusal; the cleaned paste saves silently.
        QCOMPARE(m.f.boxes.texts().size(), 1);
        QVERIFY(m.f.boxes.texts()[0].contains(TagList::Delimiter));
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C", "XYZ"}));
        QCOMPARE(m.lists(), QStringList({"/A/", "/A/B/", "/AB/", "/B/AB/C/"}));
        QVERIFY(!m.transactionOpen());
    }

    // Clicking another row while a name is typed saves it as Save would; what is refused stays typed.
    void leavingTheRowByAClickSavesWhatWasTyped()
    {
        Master m;
        m.run([](TprodtagF *w) {
            auto editor = [w] { return static_cast<QLineEdit *>(w->cellEditor()); };
            auto clickRow = [w](int row) {
                // Clicks the centre of the row's first cell inside the viewport, where the grid
                // receives mouse input.
                QTest::mouseClick(w->DBGprodtag->viewport(), Qt::LeftButton, {},
                                  w->DBGprodtag->visualRect(w->DBGprodtag->model()->index(row, 0)).center());
            };
            const QString refused = QString("A") + TagList::Delimiter + "B";
            key(w, Qt::Key_A, Qt::AltModifier);
            editor()->setText(refused);
            key(w, Qt::Key_S, Qt::AltModifier);
            QVERIFY(w->isEditing() && editor());
            QCOMPARE(editor()->text(), refused);
            // Leaving the row runs the same check as Save, so the second box repeats the first and
            // the editor keeps the text.
            clickRow(0);
            QVERIFY(w->isEditing() && editor());
            QCOMPARE(editor()->text(), refused);
            // "q r" passes the check and is stored as QR when the row is left.
            editor()->setText("q r");
            clickRow(0);
            QVERIFY(!w->isEditing());
            QCOMPARE(w->DBGprodtag->currentIndex().row(), 0);
            key(w, Qt::Key_A, Qt::AltModifier);
            // The empty name gives the third box, 編號不能空白, and the new row stays open.
            clickRow(0); // a new tag with no name is not left
            QVERIFY(w->isEditing() && editor());
            key(w, Qt::Key_Escape);
            QVERIFY(!w->isEditing());
        });
        QCOMPARE(m.f.boxes.texts().size(), 3);
        QVERIFY(m.f.boxes.texts()[0].contains(TagList::Delimiter));
        QCOMPARE(m.f.boxes.texts()[1], m.f.boxes.texts()[0]);
        QCOMPARE(m.f.boxes.texts()[2], QString::fromUtf8("編號不能空白"));
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C", "QR"}));
        QCOMPARE(m.lists(), QStringList({"/A/", "/A/B/", "/AB/", "/B/AB/C/"}));
        QVERIFY(!m.transactionOpen());
    }

    void deleteAsksThenReachesTheJournal()
    {
        Master m;
        // Used in order: No answers the question from Alt+D and keeps all four rows; Yes answers
        // the one from the Delete key.
        m.f.boxes.answer(QMessageBox::No);
        m.f.boxes.answer(QMessageBox::Yes);
        m.run([](TprodtagF *w) {
            selectRow(w, 0); // A
            key(w, Qt::Key_D, Qt::AltModifier);
            QCOMPARE(w->DBGprodtag->model()->rowCount(), 4);
            key(w, Qt::Key_Delete);
        });
        QCOMPARE(m.f.boxes.texts(), QStringList({AskDelete, AskDelete}));
        QCOMPARE(m.f.boxes.boxes()[0].defaultButton, QMessageBox::No);
        QCOMPARE(m.names(), QStringList({"B", "AB", "C"}));
        // Deleting A empties "/A/" and turns "/A/B/" into "/B/", leaving lists without A as they
        // were.
        QCOMPARE(m.lists(), QStringList({"", "/B/", "/AB/", "/B/AB/C/"}));
        QVERIFY(!m.transactionOpen());
    }

    // A rename the database refuses, or whose commit meets a file that takes no writes, is reported and
    // stores nothing; the row stays open as typed, and saving it again renames the tag and every
    // journal list in one go.
    void failedRenameIsReportedAndTheRetryStoresItWhole_data()
    {
        QTest::addColumn<bool>("ioError");
        QTest::newRow("refused by the database") << false;
        QTest::newRow("file takes no writes") << true;
    }
    void failedRenameIsReportedAndTheRetryStoresItWhole()
    {
        QFETCH(bool, ioError);
        Master m;
        // Held in a pointer so the file can be made writable again in the middle of the run.
        std::unique_ptr<UnwritableFile> unwritable;
        if (ioError)
            unwritable = std::make_unique<UnwritableFile>(m.f.folder.file("db1.mdb"));
        else
            m.db().execute("create trigger refuse before update of stab on inpay when old.mno = 'm4' "
                           "begin select raise(abort, 'row is locked'); end");
        m.run([&](TprodtagF *w) {
            selectRow(w, 1); // B
            w->SBtnEdit->click();
            type(w, "Y");
            key(w, Qt::Key_S, Qt::AltModifier);
            // Exactly one report for the failed save.
            QCOMPARE(m.f.boxes.boxes().size(), 1);
            QVERIFY(w->isEditing() && w->cellEditor());
            QCOMPARE(static_cast<QLineEdit *>(w->cellEditor())->text(), QString("Y"));
            QVERIFY(!m.transactionOpen());
            // Removing the cause while the row is still open lets the retry use the same typed
            // name.
            if (ioError)
                unwritable.reset();
            else
                m.db().execute("drop trigger refuse");
            QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C"}));
            QCOMPARE(m.lists(), QStringList({"/A/", "/A/B/", "/AB/", "/B/AB/C/"}));
            key(w, Qt::Key_S, Qt::AltModifier);
            QVERIFY(!w->isEditing());
        });
        // Still one box: the retry succeeded without a message.
        QCOMPARE(m.f.boxes.boxes().size(), 1);
        QVERIFY2(m.f.boxes.texts()[0].contains(ioError ? "disk I/O error" : "row is locked"), qPrintable(m.f.boxes.texts()[0]));
        QCOMPARE(m.names(), QStringList({"A", "Y", "AB", "C"}));
        QCOMPARE(m.lists(), QStringList({"/A/", "/A/Y/", "/AB/", "/Y/AB/C/"}));
        QVERIFY(!m.transactionOpen());
    }

    void closingWhileEditingAsksFirst()
    {
        Master m;
        // The first close question is answered No, so the window and its edit stay; the second,
        // from the close button, is answered Yes.
        m.f.boxes.answer(QMessageBox::No);
        m.f.boxes.answer(QMessageBox::Yes);
        m.run([](TprodtagF *w) {
            selectRow(w, 3);
            w->SBtnEdit->click();
            type(w, "Z");
            w->close();
            QVERIFY(w->isVisible() && w->isEditing()); // No: the window stays
            w->SBtnCLOSE->click();
            QVERIFY(!w->isVisible());
        });
        QCOMPARE(m.f.boxes.boxes().size(), 2);
        QCOMPARE(m.names(), QStringList({"A", "B", "AB", "C"}));
    }
};

QTEST_MAIN(TestTprodtagF)
#include "tst_TprodtagF.moc"
