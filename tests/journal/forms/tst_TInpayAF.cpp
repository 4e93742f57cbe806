/*
 * Drives the entry dialog TInpayAF end to end through the journal window. Each test builds a
 * Journal fixture over a fresh database and registers a handler for the next modal dialog. It then
 * clicks the window's insert or edit button, so the handler fills or cancels the dialog while it
 * runs modally. After the dialog ends, the tests check what was stored, the journal window, the
 * data module's flags and whether a transaction is left open. Message boxes are answered and
 * recorded by the fixture, or by an ActiveBoxRecorder where a box taking the activation matters,
 * and every simulated focus change or keystroke is followed by flushing events so the dialog's
 * handlers have run before each check.
 */
#include "core/TDaM1.h"
#include "core/forms/DateEdit.h"
#include "core/forms/CashGB.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TInpayAF.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "journal/forms/TSubjId_SF.h"
#include "platform/Clock.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDBGrid.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/ModalDriver.h"
#include "support/UnwritableFile.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The two cancel questions, for a new entry and for an existing one; the tests compare recorded
// box texts with them exactly, so a change in the dialog's wording must be matched here.
const QString AddQuestion = QString::fromUtf8("確定要 放棄【新增】嗎?");
const QString EditQuestion = QString::fromUtf8("確定要 放棄【修改】嗎?");

// Three rounds of event processing, so that events posted while earlier ones are handled, such as
// a focus change made by a handler, are also delivered before the test checks anything.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void focus(QWidget *w)
{
    // Focus is given with a tab reason, as if the user tabbed in, so the dialog's focus handling
    // reacts as to a real move; settling lets any redirect of focus take effect.
    w->setFocus(Qt::TabFocusReason);
    settle();
}

void typeInto(QWidget *w, const QString &text)
{
    focus(w);
    // One press and release per character: for ASCII the key code is the upper-case character's
    // code, which matches Qt's key values for letters and digits, while other characters go as
    // Key_unknown carrying only their text.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
    settle();
}

// A journal with subjects, payers and tags, and the journal window open on it. Today is 5 March 2024.
struct Journal {
    // dateValue is written into the fixture's settings as DateValue; the tests use 1 for Gregorian
    // dates and 0 for era-year dates, and Decimals=2 gives the two-place amounts the fields show.
    explicit Journal(int dateValue = 1, const QDate &today = QDate(2024, 3, 5))
        : f(QStringLiteral("[SYSTEM]\nDateValue=%1\nDecimals=2\n").arg(dateValue))
    {
        // Today is fixed before the database and window are made, so the proposed date and entry
        // number follow it.
        setTodayForTest(today);
        f.create();
        db().execute("insert into subjid (subjno, subjnm, indexs) values ('A01', :n, 1)", {{"n", QString::fromUtf8("租金")}});
        db().execute("insert into subjid (subjno, subjnm, indexs) values ('B02', :n, 2)", {{"n", QString::fromUtf8("薪資")}});
        db().execute("insert into empl (busno, busnm) values ('A1', :n)", {{"n", QString::fromUtf8("王小明")}});
        db().execute("insert into empl (busno, busnm) values ('B2', :n)", {{"n", QString::fromUtf8("陳大華")}});
        int i = 0;
        for (const char *tag : {"交通", "餐費", "文具"})
            db().execute("insert into inpaytag (tagnm, indexs) values (:t, :i)", {{"t", QString::fromUtf8(tag)}, {"i", ++i}});
        // Makes B2 the current employee, which is why a new entry proposes B2 in the employee box.
        DaM1->edit.CurrentBusno = QStringLiteral("B2");
        // Forms opened from here become children of the MDI area; the journal window is shown
        // last, once all its data exists.
        setFactoryFrame(&area, &area);
        ShowInPayForm();
    }
    ~Journal()
    {
        // The forms are deleted before the frame is unset and before the members are destroyed,
        // the area first and then the data module; clearing today leaves no fixed date for the
        // next test.
        delete SubjId_SF.data();
        delete InPayF.data();
        setFactoryFrame(nullptr, nullptr);
        setTodayForTest(QDate());
    }

    Database &db() { return f.dm().DB1; }
    Dataset &pay() { return f.dm().QyInPay; }
    // Each stored row as its column values joined by '|', in indexs order, the form every
    // comparison in the tests uses.
    QStringList rows(const char *columns = "sdate, mno, subjno, imoney, omoney, busno, stab, amoney")
    {
        return queryRows(db(), QStringLiteral("select %1 from inpay order by indexs").arg(QLatin1String(columns)));
    }
    void addRow(const QDate &date, const QString &mno, double in, double balance)
    {
        // indexs continues the stored order: with two rows stored the new one gets 3. Rows always
        // go after the last, with subject A01, employee A1 and no tag, and the balance is taken
        // from the caller, not computed.
        const double key = rows("indexs").size() + 1;
        db().execute("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, stab, amoney, indexs) "
                     "values (:d, :m, 'A01', :i, 0, 'A1', '', :a, :k)",
                     {{"d", date}, {"m", mno}, {"i", in}, {"a", balance}, {"k", key}});
        // Reopening lets the journal's dataset and grid see the row inserted behind their back.
        pay().reopen();
    }

    // The journal window's add and edit, with the dialog driven by `act` (which must end it).
    void add(const std::function<void(TInpayAF *)> &act)
    {
        // The handler must be registered before the click, because the click opens the dialog
        // modally and does not return until the dialog has ended.
        drive(act);
        InPayF->SBtnInsertClick();
    }
    void change(int row, const std::function<void(TInpayAF *)> &act)
    {
        // Moving the dataset first makes the edit button open that row.
        pay().moveTo(row);
        drive(act);
        InPayF->SBtnEditClick();
    }
    bool editing() const { return InPayF->Editing(); }
    // The balance box text without padding, e.g. "1,290.50".
    QString balanceShown() const { return InPayF->EdTot->text().trimmed(); }

    void drive(const std::function<void(TInpayAF *)> &act)
    {
        onNextModal("InpayAF", [act](QWidget *w) {
            auto *dialog = qobject_cast<TInpayAF *>(w);
            QVERIFY(dialog);
            // Without an active dialog, focus moves and key clicks would not reach its fields; a
            // failing check inside act returns from this lambda only, which the visibility check
            // below handles.
            QApplication::setActiveWindow(dialog);
            settle();
            act(dialog);
            if (dialog->isVisible()) // a failed check left it open: end it so the test goes on
                dialog->done(QDialog::Rejected);
        });
    }

    DataModuleFixture f;
    QMdiArea area;
};

// Enters the subject (which fixes the date and shows the proposal) and leaves it for the income.
void enterSubject(TInpayAF *d, const QString &code)
{
    // Leaving the subject field is what fixes the date and shows the number; a subject typed and
    // never left is what refusedEntriesStayOpen leaves for OK to check.
    typeInto(d->DBE_subjid, code);
    focus(d->DBE_imoney);
}

void cancelAnswering(Journal &j, TInpayAF *d, QMessageBox::StandardButton answer)
{
    // The answer is queued before the click, since the question box is shown during it.
    j.f.boxes.answer(answer);
    d->SBtnClose->click();
    settle();
}

} // namespace

class TestTInpayAF : public QObject {
    Q_OBJECT
private slots:
    // The number is always twelve digits, the day's prefix followed by the next sequence: 0019 is
    // followed by 0020 and 0099 carries to 0100, while in era mode 2024 shows as 113 and 2010 as
    // 99.
    void newEntryGetsNumberDefaultsAndBalance_data()
    {
        QTest::addColumn<int>("dateValue");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("earlierMno"); // a number already given that day, or none
        QTest::addColumn<QString>("dateShown"); // the date field's digits
        QTest::addColumn<QString>("mno");
        QTest::newRow("Gregorian, first of the day") << 1 << QDate(2024, 3, 5) << "" << "20240305" << "202403050001";
        QTest::newRow("Gregorian, after 19") << 1 << QDate(2024, 3, 5) << "202403050019" << "20240305"
                                             << "202403050020";
        QTest::newRow("Gregorian, carry") << 1 << QDate(2024, 3, 5) << "202403050099" << "20240305"
                                          << "202403050100";
        QTest::newRow("era 113") << 0 << QDate(2024, 3, 5) << "" << "1130305" << "113030500001";
        QTest::newRow("era 99") << 0 << QDate(2010, 3, 5) << "099030500007" << "990305" << "099030500008";
        QTest::newRow("era 89") << 0 << QDate(2000, 3, 5) << "" << "890305" << "890305000001";
    }
    void newEntryGetsNumberDefaultsAndBalance()
    {
        QFETCH(int, dateValue);
        QFETCH(QDate, today);
        QFETCH(QString, earlierMno);
        QFETCH(QString, dateShown);
        QFETCH(QString, mno);
        Journal j(dateValue, today);
        // The earlier row has income and balance 40, so the new entry's balance becomes 40 +
        // 1250.5 = 1290.5; without it the balance is the income alone.
        if (!earlierMno.isEmpty())
            j.addRow(today, earlierMno, 40, 40);
        j.add([&](TInpayAF *d) {
            // On opening, a new entry has today's date focused and selected, the proposed number
            // field in place of the stored one, employee B2 from the data module, zero income and
            // no tag.
            QCOMPARE(d->windowTitle(), QString::fromUtf8("編輯"));
            QCOMPARE(d->Msk_sdate->valueText(), dateShown);
            QVERIFY(d->Msk_sdate->isEnabled());
            QVERIFY(d->Edit1->isVisible() && !d->DBE_mno->isVisible());
            QVERIFY(d->Msk_sdate->hasFocus());
            QCOMPARE(d->Msk_sdate->selectedText(), d->Msk_sdate->text());
            QCOMPARE(d->DBC_busno->currentText(), "B2" + QString(7, ' ') + QString::fromUtf8("陳大華"));
            QCOMPARE(d->DBE_imoney->text().trimmed(), QString("0.00"));
            QCOMPARE(d->DBE_TAG->text(), QString());
            // Lower-case "a01" is shown upper-cased and resolves to its name.
            enterSubject(d, "a01");
            QCOMPARE(d->DBE_subjid->text(), QString("A01"));
            QCOMPARE(d->DBText1->text(), QString::fromUtf8("租金"));
            QCOMPARE(d->Edit1->text(), mno);
            QVERIFY(!d->Msk_sdate->isEnabled()); // the date is fixed once the subject is entered
            // The thousands separator is accepted; Alt+Y then stores the entry and ends the dialog
            // with no box shown.
            typeInto(d->DBE_imoney, "1,250.5");
            QTest::keyClick(d->DBE_imoney, Qt::Key_Y, Qt::AltModifier);
        });
        // After the save the dialog's global pointer is cleared, the journal leaves its entry
        // state with both buttons usable, the data module drops its flag and owner, and no
        // transaction stays open.
        QVERIFY(!InpayAF);
        QVERIFY(j.f.boxes.boxes().isEmpty());
        const QString balance = earlierMno.isEmpty() ? "1250.5" : "1290.5";
        QCOMPARE(j.rows().last(), QStringList({today.toString(Qt::ISODate), mno, "A01", "1250.5", "0", "B2", "", balance})
                                      .join('|'));
        QVERIFY(!DaM1->edit.InsertingFlag);
        QVERIFY(!j.editing());
        QVERIFY(InPayF->SBtnInsert->isEnabled() && InPayF->SBtnEdit->isEnabled());
        QCOMPARE(j.balanceShown(), earlierMno.isEmpty() ? QString("1,250.50") : QString("1,290.50"));
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!DaM1->DB1.inTransaction());
    }

    void fieldsNeedTheSubjectAndOneAmount()
    {
        Journal j;
        j.add([&](TInpayAF *d) {
            focus(d->DBE_imoney); // no subject yet: back to the subject
            QVERIFY(d->DBE_subjid->hasFocus());
            focus(d->DBMemo1);
            QVERIFY(d->DBE_subjid->hasFocus());
            enterSubject(d, "B02");
            typeInto(d->DBE_imoney, "100");
            focus(d->DBE_omoney); // a row with an income skips the expense
            QVERIFY(d->DBC_busno->hasFocus());
            typeInto(d->DBMemo1, "line");
            QTest::keyClick(d->DBMemo1, Qt::Key_Escape); // the memo swallows Esc: nothing closes
            QTest::keyClick(d->DBMemo1, Qt::Key_N, Qt::AltModifier); // and Alt keys type nothing
            settle();
            QCOMPARE(d->DBMemo1->toPlainText(), QString("line"));
            QVERIFY(d->isVisible());
            // Index 0 is A1, the first employee, which the stored row shows.
            d->DBC_busno->setCurrentIndex(0);
            focus(d->DBMemo2);
            // OK is clicked with focus in the second memo; the first memo's text is stored as the
            // remark.
            d->SBtnEnter->click();
        });
        QCOMPARE(j.rows("subjno, imoney, omoney, busno, remark"), QStringList({"B02|100|0|A1|line"}));
    }

    // A paste into a memo whose data brings no format (a clipboard whose owner does not answer) or no
    // text inserts nothing; the entry goes on and is stored as typed, and a paste of text still works.
    void pasteWithoutTextKeepsTheEntry()
    {
        Journal j;
        j.add([&](TInpayAF *d) {
            enterSubject(d, "B02");
            typeInto(d->DBMemo1, "remark");
            typeInto(d->DBE_imoney, "100");
            typeInto(d->DBMemo2, "note");
            // Each memo first gets a paste of empty data and then of image-only data, neither of
            // which inserts anything; the clipboard owns each QMimeData it is given. Then " 2" is
            // pasted at the end, giving "remark 2" and "note 2".
            for (QPlainTextEdit *memo : {d->DBMemo1, d->DBMemo2}) {
                focus(memo);
                memo->moveCursor(QTextCursor::End);
                auto *picture = new QMimeData;
                picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
                for (QMimeData *data : {new QMimeData, picture}) {
                    QGuiApplication::clipboard()->setMimeData(data);
                    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
                }
                QGuiApplication::clipboard()->setText(" 2");
                QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
            }
            QVERIFY(d->isVisible());
            d->SBtnEnter->click();
        });
        QVERIFY(!InpayAF);
        QCOMPARE(j.rows("subjno, imoney, remark, note1"), QStringList({"B02|100|remark 2|note 2"}));
        QVERIFY(j.f.boxes.boxes().isEmpty());
    }

    // After OK the grid puts the entry at the foot of the view, so the rows before it show.
    void okShowsTheRowsBeforeTheEntry_data()
    {
        QTest::addColumn<int>("row"); // 40: a new entry after the 40 rows
        QTest::addColumn<bool>("typing");
        QTest::newRow("deep in the journal") << 25 << true;
        QTest::newRow("fewer rows before it than a page") << 3 << true;
        QTest::newRow("a new entry") << 40 << true;
        QTest::newRow("OK without a change") << 25 << false;
    }
    // Forty rows on one day, numbered 01 to 40 with balances 1 to 40, fill more than a page of the
    // 800 by 500 window.
    void okShowsTheRowsBeforeTheEntry()
    {
        QFETCH(int, row);
        QFETCH(bool, typing);
        Journal j;
        for (int i = 1; i <= 40; ++i)
            j.addRow(QDate(2024, 3, 1), QStringLiteral("2024030100%1").arg(i, 2, 10, QChar('0')), 1, i);
        j.area.resize(800, 500);
        j.area.show();
        settle();
        TDBGrid *grid = InPayF->DBGInPay;
        // Rows per page from the viewport's height; the bounds keep the cases meaningful: more
        // rows than a page, and row 3 before a full page.
        const int perPage = grid->viewport()->height() / grid->rowHeight(0);
        QVERIFY(perPage > 3 && perPage < 20);
        // The row starts at the top of the view, so after OK the grid must scroll for it to end at
        // the foot.
        grid->scrollTo(InPayF->DSInPay->index(row, 0), QAbstractItemView::PositionAtTop);
        auto act = [&](TInpayAF *d) {
            // Row 40 does not exist yet, so that case adds a new entry, which needs a subject.
            if (row >= 40)
                enterSubject(d, "A01");
            if (typing)
                typeInto(d->DBE_imoney, "2");
            d->SBtnEnter->click();
        };
        if (row >= 40)
            j.add(act);
        else
            j.change(row, act);
        settle();
        // The current row is the entry itself, 40 for the new row.
        QCOMPARE(j.pay().currentRow(), row);
        // The last row wholly in view (near the top of the journal: the first page stays).
        QCOMPARE(grid->rowAt(grid->viewport()->height() - grid->rowHeight(0)), std::max(row, perPage - 1));
    }

    void existingEntryKeepsDateAndNumber()
    {
        // Editing the middle row from 30 to 80 carries into the balances: 100 + 80 = 180, then 180
        // + 20 = 200 for the row after it, while dates and numbers stay.
        Journal j;
        j.addRow(QDate(2024, 3, 1), "202403010001", 100, 100);
        j.addRow(QDate(2024, 3, 2), "202403020001", 30, 130);
        j.addRow(QDate(2024, 3, 3), "202403030001", 20, 150);
        j.change(1, [&](TInpayAF *d) {
            // An existing entry cannot change its date, shows its stored number, opens on the
            // subject, and shows its own employee rather than the data module's.
            QVERIFY(!d->Msk_sdate->isEnabled());
            QVERIFY(d->DBE_mno->isVisible() && !d->Edit1->isVisible());
            QCOMPARE(d->DBE_mno->text(), QString("202403020001"));
            QVERIFY(d->DBE_subjid->hasFocus());
            QCOMPARE(d->DBC_busno->currentText(), "A1" + QString(7, ' ') + QString::fromUtf8("王小明"));
            typeInto(d->DBE_imoney, "80");
            d->SBtnEnter->click();
        });
        QVERIFY(!InpayAF);
        QCOMPARE(j.rows("sdate, mno, imoney, amoney"),
                 QStringList({"2024-03-01|202403010001|100|100", "2024-03-02|202403020001|80|180",
                              "2024-03-03|202403030001|20|200"}));
    }

    void tagsComeFromThePicker()
    {
        Journal j;
        j.add([&](TInpayAF *d) {
            enterSubject(d, "A01");
            // The picker offers the three tags the fixture inserted.
            QCOMPARE(d->CBTAG1->count(), 3);
            onNextModal("PRODTAG_SF", [](QWidget *w) {
                auto *picker = qobject_cast<TPRODTAG_SF *>(w);
                QVERIFY(picker);
                // Rows 2 and 0 are chosen in that order, yet the field lists them in row order,
                // and the stored value wraps and separates them with a delimiter character.
                picker->toggleRow(2, 0);
                picker->toggleRow(0, 0);
                picker->SBtnENterClick();
            });
            d->SBTAG->click();
            settle();
            QCOMPARE(d->DBE_TAG->text(), QString::fromUtf8("交通、文具"));
            d->SBtnEnter->click();
        });
        QCOMPARE(j.rows("stab"), QStringList({QString::fromUtf8("ÿ交通ÿ文具ÿ")}));
    }

    void subjectPickerFillsTheSubject_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("choose");
        QTest::newRow("button") << "button" << true;
        QTest::newRow("F1") << "F1" << true;
        QTest::newRow("double click") << "double click" << true;
        QTest::newRow("closed without a choice") << "button" << false;
    }
    void subjectPickerFillsTheSubject()
    {
        QFETCH(QString, how);
        QFETCH(bool, choose);
        Journal j;
        j.add([&](TInpayAF *d) {
            // Moving the picker's dataset to B02 makes that the row a choice returns.
            onNextModal("SubjId_SF", [&](QWidget *w) {
                auto *picker = qobject_cast<TSubjId_SF *>(w);
                QVERIFY(picker);
                j.f.dm().QySubjId.locate("subjno", "B02");
                if (choose)
                    picker->choose();
                else
                    picker->reject();
            });
            // The picker is opened by its button, by F1 in the subject field, or by a double click
            // on it.
            if (how == "button") {
                d->SB1->click();
            } else if (how == "F1") {
                focus(d->DBE_subjid);
                QTest::keyClick(d->DBE_subjid, Qt::Key_F1);
            } else {
                focus(d->DBE_subjid);
                QTest::mouseDClick(d->DBE_subjid, Qt::LeftButton);
            }
            settle();
            QCOMPARE(d->DBE_subjid->text(), choose ? QString("B02") : QString());
            // The button fixes the date and shows the proposal even before its choice.
            QVERIFY(!d->Msk_sdate->isEnabled());
            QCOMPARE(d->Edit1->text(), QString("202403050001"));
            cancelAnswering(j, d, QMessageBox::Yes);
        });
        // Only the cancel question was shown; a picker closed without a choice raises no box.
        QCOMPARE(j.f.boxes.texts(), QStringList({AddQuestion}));
    }

    void cancelAsksFirst_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("question");
        QTest::newRow("new entry") << false << AddQuestion;
        QTest::newRow("existing entry") << true << EditQuestion;
    }
    void cancelAsksFirst()
    {
        QFETCH(bool, existing);
        QFETCH(QString, question);
        Journal j;
        // One stored row gives the edit case a row to open; before is compared with what is stored
        // after the cancel.
        j.addRow(QDate(2024, 3, 1), "202403010001", 100, 100);
        const QStringList before = j.rows();
        auto act = [&](TInpayAF *d) {
            if (!existing)
                enterSubject(d, "A01");
            // 555 is typed in both cases; the No answer must keep it in the field.
            typeInto(d->DBE_imoney, "555");
            cancelAnswering(j, d, QMessageBox::No);
            QVERIFY(d->isVisible()); // No: the entry goes on
            QCOMPARE(d->DBE_imoney->text(), QString("555"));
            cancelAnswering(j, d, QMessageBox::Yes);
        };
        if (existing)
            j.change(0, act);
        else
            j.add(act);
        QVERIFY(!InpayAF);
        // The question came twice, once per cancel, with Yes as its default button; nothing was
        // stored, the dataset is back in browse and no transaction is left.
        QCOMPARE(j.f.boxes.texts(), QStringList({question, question}));
        QCOMPARE(j.f.boxes.boxes()[0].defaultButton, QMessageBox::Yes);
        QCOMPARE(j.rows(), before);
        QCOMPARE(j.pay().state(), Dataset::State::Browse);
        QVERIFY(!DaM1->edit.InsertingFlag && !j.editing());
        QVERIFY(InPayF->SBtnInsert->isEnabled());
        QVERIFY(!DaM1->DB1.inTransaction());
    }

    // Esc and the window frame leave the entry alone; a reject from code has decided and drops it unasked.
    void onlyCodeEndsTheEntryUnasked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("window frame") << "close" << false;
        QTest::newRow("reject") << "reject" << true;
    }
    void onlyCodeEndsTheEntryUnasked()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        Journal j;
        j.addRow(QDate(2024, 3, 1), "202403010001", 100, 100);
        const QStringList before = j.rows();
        j.add([&](TInpayAF *d) {
            enterSubject(d, "A01");
            typeInto(d->DBE_imoney, "555");
            // Esc and closing the window change nothing and show no box, so those cases still end
            // with a cancel answered Yes; a reject from code closes at once.
            if (how == "Esc")
                QTest::keyClick(d->DBE_imoney, Qt::Key_Escape);
            else if (how == "close")
                d->close();
            else
                static_cast<QDialog *>(d)->reject(); // as a driver or any other caller does
            settle();
            QCOMPARE(d->isVisible(), !closes);
            QVERIFY(j.f.boxes.boxes().isEmpty());
            if (!closes)
                cancelAnswering(j, d, QMessageBox::Yes);
        });
        QVERIFY(!InpayAF);
        QCOMPARE(j.rows(), before);
        QCOMPARE(j.pay().state(), Dataset::State::Browse);
        QVERIFY(!DaM1->edit.InsertingFlag && !j.editing());
        QVERIFY(InPayF->SBtnInsert->isEnabled());
    }

    // However OK is reached, a new entry needs a date and a subject that exists.
    void refusedEntriesStayOpen_data()
    {
        QTest::addColumn<QString>("date"); // typed over the date; "-" leaves today
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no date") << "" << "A01" << QString::fromUtf8("日期不可空白\n請輸入日期");
        // Seven digits leave the eight-digit date unfinished.
        QTest::newRow("unfinished date") << "2024043" << "A01" << QString::fromUtf8("輸入錯誤日期");
        QTest::newRow("no subject") << "-" << "" << QString::fromUtf8("輸入資料錯誤");
        QTest::newRow("unknown subject") << "-" << "ZZ" << QString::fromUtf8("輸入資料錯誤");
    }
    void refusedEntriesStayOpen()
    {
        QFETCH(QString, date);
        QFETCH(QString, subject);
        QFETCH(QString, warning);
        Journal j;
        j.add([&](TInpayAF *d) {
            // "" clears the date and types nothing; "-" skips the date.
            if (date != "-") {
                d->Msk_sdate->clear();
                typeInto(d->Msk_sdate, date);
            }
            // Typed and never left: OK must still check it.
            if (!subject.isEmpty())
                typeInto(d->DBE_subjid, subject);
            d->SBtnEnter->click();
            settle();
            QVERIFY(d->isVisible());
            // Only the first box is checked, the warning for the rule that fails; the dataset
            // stays in insert.
            QVERIFY(!j.f.boxes.texts().isEmpty());
            QCOMPARE(j.f.boxes.texts().first(), warning);
            QCOMPARE(j.pay().state(), Dataset::State::Insert);
            cancelAnswering(j, d, QMessageBox::Yes);
        });
        QVERIFY(!InpayAF);
        QVERIFY(j.rows().isEmpty());
    }

    // An amount the field refuses, typed and never left: OK tells it once, while its box takes the
    // activation from the dialog as a real box does, and the entry stays open at the amount.
    void refusedAmountIsToldOnce_data()
    {
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QString>("typed"); // pasted when it has more than one line
        QTest::addColumn<QString>("told");
        QTest::newRow("not a number") << false << "12a" << QString::fromUtf8("「12a」不是有效的數值");
        QTest::newRow("too large") << false << "99999999999999999" << QString::fromUtf8("資料超過: 輸入的數字太大");
        QTest::newRow("expense too large") << true << "99999999999999999" << QString::fromUtf8("資料超過: 輸入的數字太大");
        // Two hundred lines, "12a1" to "12a200", pasted at once; the refusal quotes only the first
        // line, followed by an ellipsis.
        QStringList lines;
        for (int i = 1; i <= 200; ++i)
            lines << QStringLiteral("12a%1").arg(i);
        QTest::newRow("200 lines pasted") << false << lines.join('\n') << QString::fromUtf8("「12a1…」不是有效的數值");
    }
    void refusedAmountIsToldOnce()
    {
        QFETCH(bool, expense);
        QFETCH(QString, typed);
        QFETCH(QString, told);
        Journal j;
        j.add([&](TInpayAF *d) {
            enterSubject(d, "A01");
            // The expense case uses the expense field, the others the income.
            QLineEdit *amount = expense ? d->DBE_omoney : d->DBE_imoney;
            // Selecting first makes the typed or pasted text replace the default 0.00.
            amount->selectAll();
            if (typed.contains('\n')) {
                QGuiApplication::clipboard()->setText(typed);
                focus(amount);
                QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
            } else {
                typeInto(amount, typed);
            }
            // The recorder sees boxes that take the activation; the fixture's own box list must
            // stay empty, as checked at the end.
            ActiveBoxRecorder boxes;
            d->SBtnEnter->click();
            settle();
            boxes.stop();
            // Exactly one refusal, though the box takes the activation and focus leaves the field.
            QCOMPARE(boxes.texts(), QStringList{told});
            QVERIFY(d->isVisible());
            // The box took the activation; giving it back to the dialog shows focus returned to
            // the amount.
            QApplication::setActiveWindow(d);
            settle();
            QVERIFY(amount->hasFocus());
            amount->selectAll();
            typeInto(amount, "12");
            d->SBtnEnter->click();
        });
        QVERIFY(!InpayAF);
        // Only the corrected 12 is stored, in the field that refused.
        QCOMPARE(j.rows("imoney, omoney"), QStringList{expense ? "0|12" : "12|0"});
        QVERIFY(j.f.boxes.texts().isEmpty());
    }

    // Cancelling while the amount holds a refused text asks only its question, though its box takes the
    // activation from the dialog as a real box does: No keeps the text typed, Yes drops the entry.
    void cancelWithARefusedAmountAsksOnlyItsQuestion_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("Alt+N") << true;
        QTest::newRow("button") << false;
    }
    void cancelWithARefusedAmountAsksOnlyItsQuestion()
    {
        QFETCH(bool, keys);
        Journal j;
        QStringList boxes;
        j.add([&](TInpayAF *d) {
            enterSubject(d, "A01");
            d->DBE_imoney->selectAll();
            typeInto(d->DBE_imoney, "12a");
            // The first box recorded is answered No and every later one Yes, so the first cancel
            // keeps the entry and the second drops it.
            ActiveBoxRecorder recorder([](const QStringList &texts) {
                return texts.size() == 1 ? QMessageBox::No : QMessageBox::Yes;
            });
            const auto cancel = [&] {
                if (keys)
                    QTest::keyClick(d->DBE_imoney, Qt::Key_N, Qt::AltModifier);
                else
                    d->SBtnClose->click();
                settle();
            };
            // In the keys case Alt+N cancels.
            cancel();
            QVERIFY(d->isVisible());
            QCOMPARE(d->DBE_imoney->text(), QString("12a"));
            QApplication::setActiveWindow(d);
            settle();
            cancel();
            recorder.stop();
            boxes = recorder.texts();
        });
        // Both boxes are the cancel question; no refusal of "12a" is shown.
        QCOMPARE(boxes, QStringList({AddQuestion, AddQuestion}));
        QVERIFY(!InpayAF);
        QVERIFY(j.rows().isEmpty());
        QVERIFY(j.f.boxes.texts().isEmpty());
    }

    // An existing entry is held to the same rule: its subject cannot be cleared.
    void existingEntryKeepsASubject()
    {
        Journal j;
        j.addRow(QDate(2024, 3, 1), "202403010001", 100, 100);
        j.change(0, [&](TInpayAF *d) {
            // Clearing an existing row's subject must be refused like a new entry's empty subject.
            d->DBE_subjid->clear();
            d->SBtnEnter->click();
            settle();
            QVERIFY(d->isVisible());
            QCOMPARE(j.f.boxes.texts(), QStringList({QString::fromUtf8("輸入資料錯誤")}));
            // A warning box, focus back on the subject, nothing written and the dataset still in
            // edit.
            QCOMPARE(j.f.boxes.boxes()[0].kind, MessageBox::Kind::Warning);
            QVERIFY(d->DBE_subjid->hasFocus());
            QCOMPARE(j.rows("subjno"), QStringList({"A01"}));
            QCOMPARE(j.pay().state(), Dataset::State::Edit);
            typeInto(d->DBE_subjid, "B02");
            d->SBtnEnter->click();
        });
        QVERIFY(!InpayAF);
        // The number and balance are unchanged by the change of subject.
        QCOMPARE(j.rows("mno, subjno, amoney"), QStringList({"202403010001|B02|100"}));
    }

    // A write refused by the database, and a carry into later rows that fails after the row's own
    // write: both roll back whole, the dialog stays open with the typed entry, and OK works again. The
    // database may undo the statement alone (RAISE(ABORT)) or end the whole transaction itself
    // (RAISE(ROLLBACK), as a full disk does): the retry stores the entry once under one number, and the
    // balance box agrees with the grid throughout.
    void failedSaveKeepsTheEntry_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("trigger");
        // Refuses only the new row whose remark is 'boom', which the test types, so the retry
        // after the trigger is dropped goes through.
        const QString newRow = "CREATE TRIGGER refuse BEFORE INSERT ON inpay WHEN NEW.remark = 'boom' "
                               "BEGIN SELECT RAISE(%1, 'refused by test'); END";
        // Editing row 0 carries into the row with indexs 2, the later row, after row 0 itself has
        // been written; that update is refused.
        const QString carry = "CREATE TRIGGER refuse BEFORE UPDATE OF amoney ON inpay WHEN OLD.indexs = 2 "
                              "BEGIN SELECT RAISE(%1, 'refused by test'); END";
        for (const char *raise : {"ABORT", "ROLLBACK"}) {
            QTest::addRow("new row refused, %s", raise) << false << newRow.arg(raise);
            QTest::addRow("carry refused, %s", raise) << true << carry.arg(raise);
        }
    }
    void failedSaveKeepsTheEntry()
    {
        QFETCH(bool, existing);
        QFETCH(QString, trigger);
        Journal j;
        j.addRow(QDate(2024, 3, 1), "202403010001", 100, 100);
        j.addRow(QDate(2024, 3, 2), "202403020001", 30, 130);
        j.area.show(); // the journal window shows its balance
        settle();
        j.db().execute(trigger);
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(j.f.dsn);
        // Reads through the second connection, which sees only committed rows.
        const auto stored = [&reader] {
            return queryRows(reader, "select sdate, mno, subjno, imoney, omoney, busno, stab, amoney from inpay order by indexs");
        };
        const QStringList before = j.rows();
        auto act = [&](TInpayAF *d) {
            if (!existing)
                enterSubject(d, "A01");
            typeInto(d->DBMemo1, "boom");
            typeInto(d->DBE_imoney, "150");
            d->SBtnEnter->click();
            settle();
            QVERIFY(d->isVisible());
            // Exactly one error box, quoting the trigger's message.
            QCOMPARE(j.f.boxes.boxes().size(), 1);
            QCOMPARE(j.f.boxes.boxes()[0].kind, MessageBox::Kind::Error);
            QVERIFY(j.f.boxes.texts()[0].contains("refused by test"));
            QCOMPARE(j.rows(), before); // nothing half-saved
            QCOMPARE(stored(), before);
            QVERIFY(j.pay().isEditing());
            QVERIFY(DaM1->edit.ownedBy(j.pay()));
            // The balance box still shows the last stored balance, 100 + 30.
            QCOMPARE(j.balanceShown(), QString("130.00"));
            QCOMPARE(d->DBMemo1->toPlainText(), QString("boom"));
            QCOMPARE(d->DBE_imoney->text().trimmed(), QString("150.00"));
            QVERIFY(j.editing());
            // Dropping the trigger inside the dialog lets the second OK succeed with the same
            // typed entry.
            j.db().execute("DROP TRIGGER refuse");
            d->SBtnEnter->click();
        };
        if (existing)
            j.change(0, act);
        else
            j.add(act);
        QVERIFY(!InpayAF);
        // Edit: row 0 becomes 150, so the later row's balance is 150 + 30 = 180. New: 130 + 150 =
        // 280, under the day's first number.
        const QStringList expected = existing
            ? QStringList({"202403010001|150|150", "202403020001|30|180"})
            : QStringList({"202403010001|100|100", "202403020001|30|130", "202403050001|150|280"});
        QCOMPARE(j.rows("mno, imoney, amoney"), expected);
        // The typed remark was stored by the retry.
        QCOMPARE(j.rows("remark").contains("boom"), true);
        QVERIFY(!DaM1->DB1.inTransaction());
        QCOMPARE(stored(), j.rows());
        // The dataset holds as many rows as the table: the retry added no second copy.
        QCOMPARE(j.pay().recordCount(), expected.size());
        QCOMPARE(j.balanceShown(), existing ? QString("180.00") : QString("280.00"));

        // The next entry is saved in a transaction of its own, once.
        j.add([&](TInpayAF *d) {
            enterSubject(d, "B02");
            typeInto(d->DBE_imoney, "5");
            d->SBtnEnter->click();
        });
        QVERIFY(!DaM1->DB1.inTransaction());
        QCOMPARE(stored(), j.rows());
        // After an edit nothing exists for today, so the next entry gets 0001 with 180 + 5; after
        // a new entry it gets 0002 with 280 + 5.
        QCOMPARE(j.rows("mno, imoney, amoney").last(), existing ? QString("202403050001|5|185") : QString("202403050002|5|285"));
        QCOMPARE(j.balanceShown(), existing ? QString("185.00") : QString("285.00"));
    }

    // The database file stops taking writes while the dialog is open (a failing disk): OK says the
    // save failed and the dialog keeps the entry; OK again, before the file is writable, says so again;
    // once it is writable, OK stores the whole entry once, an edit's carry included, closes the dialog,
    // and the grid reads again.
    void saveThatMetAnIoErrorIsStoredOnceByOk_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new entry") << false;
        QTest::newRow("edit with later rows") << true;
    }
    void saveThatMetAnIoErrorIsStoredOnceByOk()
    {
        QFETCH(bool, existing);
        Journal j;
        j.addRow(QDate(2024, 3, 1), "202403010001", 100, 100);
        j.addRow(QDate(2024, 3, 2), "202403020001", 30, 130);
        j.addRow(QDate(2024, 3, 3), "202403030001", 20, 150);
        j.area.show();
        settle();
        // The fixture's database file.
        const QString file = j.f.folder.file("db1.mdb");
        std::unique_ptr<UnwritableFile> unwritable;
        auto act = [&](TInpayAF *d) {
            // Made once the dialog is open, so the window and dialog loaded while the file was
            // writable.
            unwritable = std::make_unique<UnwritableFile>(file);
            if (!existing)
                enterSubject(d, "B02");
            typeInto(d->DBE_imoney, "44");
            // Two OKs while the file refuses writes: the first box reports the disk I/O error, the
            // second a different message checked below.
            d->SBtnEnter->click();
            settle();
            d->SBtnEnter->click();
            settle();
            QVERIFY(d->isVisible());
            QCOMPARE(j.f.boxes.boxes().size(), 2);
            QVERIFY2(j.f.boxes.texts()[0].contains("disk I/O error"), qPrintable(j.f.boxes.texts()[0]));
            QVERIFY2(j.f.boxes.texts()[1].contains(QString::fromUtf8("資料庫無法讀寫")), qPrintable(j.f.boxes.texts()[1]));
            QVERIFY(j.pay().isEditing());
            QCOMPARE(d->DBE_imoney->text().trimmed(), QString("44.00"));
            // Writes come back before the third OK, which stores the entry and ends the dialog.
            unwritable.reset();
            d->SBtnEnter->click();
        };
        if (existing)
            j.change(1, act);
        else
            j.add(act);
        QVERIFY(!InpayAF);
        // The third OK showed no further box.
        QCOMPARE(j.f.boxes.boxes().size(), 2);
        Database reader;
        reader.open(j.f.dsn);
        const QStringList stored = queryRows(reader, "select mno, imoney, amoney from inpay order by indexs");
        // Edit of row 1: 100 + 44 = 144, then 144 + 20 = 164. New: 150 + 44 = 194.
        QCOMPARE(stored, existing ? QStringList({"202403010001|100|100", "202403020001|44|144", "202403030001|20|164"})
                                  : QStringList({"202403010001|100|100", "202403020001|30|130", "202403030001|20|150",
                                                 "202403050001|44|194"}));
        QVERIFY(!DaM1->DB1.inTransaction());
        QCOMPARE(j.balanceShown(), existing ? QString("164.00") : QString("194.00"));
        settle();
        QAbstractItemModel *grid = InPayF->DBGInPay->model();
        QCOMPARE(grid->rowCount(), stored.size());
        // Every grid cell reads without error text once the grid has reloaded after the failed
        // writes.
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                QVERIFY2(grid->index(row, column).data().toString() != "#ERR", qPrintable(QString("%1,%2").arg(row).arg(column)));
    }
};

// QTEST_MAIN makes the application object the widgets need and runs each slot once per data row;
// the moc include builds the Q_OBJECT class defined here.
QTEST_MAIN(TestTInpayAF)
#include "tst_TInpayAF.moc"
