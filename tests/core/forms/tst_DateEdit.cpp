/*
 * Drives the date field through real key presses, the date picker and the helpers that move dates
 * between the field and stored text, under both conventions that Settings.DateValue selects: 1
 * shows the four-digit year, and 0 shows an era year where 113 stands for 2024 (113 + 1911). Each
 * test sets the convention before building a DateWindow, because the window takes its first mask
 * from DateEditMask() when it is built. init resets Settings and pins today to 2024-03-15, so the
 * masks and the keys that fill in today behave the same in every test. Each _data table feeds the
 * test of the same name.
 */
#include "core/forms/DateEdit.h"
#include "core/DateRoutines.h"
#include "core/TDaM1.h"
#include "core/ProgramSettings.h"
#include "platform/Clock.h"
#include "support/MessageRecorder.h"

#include <QCalendarWidget>
#include <QTest>
#include <QVBoxLayout>

// The date field in a window with a second field to move to.
struct DateWindow {
    // Declared first so it is destroyed last. The two fields become its children through the
    // layout and are deleted with it, so edit and next stay plain pointers.
    QWidget window;
    DateEdit *edit = new DateEdit;
    QLineEdit *next = new QLineEdit;
    // Every date the exit writer hands over, in order. An invalid QDate here means the field was
    // left blank while editing.
    QList<QDate> stored;

    DateWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        // DateEditMask() reads Settings.DateValue and today, so the convention must be set before
        // the window is built. dayKeys replaces this mask when its row gives one.
        edit->setEditMask(DateEditMask());
        window.show();
        window.activateWindow();
        // Waits for the window to become active so that key clicks reach the focused field.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus and a cursor at 0 make keyClicks fill the mask from its first position, as when
        // the field is entered.
        edit->setFocus();
        edit->setCursorPosition(0);
    }
    void storeOnExit()
    {
        // Only tests that call this collect dates. The writer is called only when the field is
        // left with a date it accepts.
        edit->setExitWriter([this](const QDate &date) { stored << date; });
    }
    // Tab moves focus to next, which runs the field's exit check. A refused date keeps the focus
    // in edit.
    void leave() { QTest::keyClick(edit, Qt::Key_Tab); }
};

class TestDateEdit : public QObject {
    Q_OBJECT
    std::unique_ptr<TDaM1> dm;

private slots:
    void init()
    {
        // A fresh ProgramSettings for each test, so a DateValue set by one test does not carry
        // into the next. The separator is set after the reset because every expected display below
        // uses '/'.
        Settings = ProgramSettings{};
        Settings.DateSep = QStringLiteral("/");
        // 2024 is era year 113, which has three digits, so the era mask starts with three year
        // digits. storedIn2010WhenTodayIsTwoDigit moves today to get the two-digit mask.
        setTodayForTest(QDate(2024, 3, 15));
        dm = std::make_unique<TDaM1>(); // holds the edit state; no database
    }
    void cleanup()
    {
        // The data module goes before the clock is cleared, the reverse of init.
        dm.reset();
        setTodayForTest(QDate());
    }

    // Each row gives the keys typed from the first position and the display and mask they must
    // leave. A refused key is dropped and the next key takes its place. For example, in 202413229
    // the 3 after 2024/1 would make month 13 and is dropped, the 2 gives 12, and 2 and 9 give day
    // 29.
    void typing_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("mask");
        QTest::newRow("whole date") << 1 << "20240315" << "2024/03/15" << "9999/99/99;0; ";
        QTest::newRow("month 13 refused") << 1 << "202413229" << "2024/12/29" << "9999/99/99;0; ";
        // 2023 has no leap day, so the 9 of day 29 is dropped and the last day digit stays blank.
        QTest::newRow("no 29 February 2023") << 1 << "20230229" << "2023/02/2 " << "9999/99/99;0; ";
        QTest::newRow("no 30 February") << 1 << "202402301" << "2024/02/01" << "9999/99/99;0; ";
        QTest::newRow("29 February 2024") << 1 << "20240229" << "2024/02/29" << "9999/99/99;0; ";
        // A first era digit of 1 keeps the three-digit year of today's 113. A first digit of 9, in
        // the next row, switches to the two-digit mask shown in the last column.
        QTest::newRow("era, key 1") << 0 << "1130229" << "113/02/29" << "999/99/99;0; ";
        QTest::newRow("era, key 9 two digits") << 0 << "990228" << "99/02/28" << "99/99/99;0; ";
        // Era year 99 is 2010, which is not a leap year. The 9 of day 29 is dropped and the 5
        // takes its place, giving 99/02/25.
        QTest::newRow("era 2010 no leap") << 0 << "9902295" << "99/02/25" << "99/99/99;0; ";
        // The leading 0 is dropped, and the rest fills the three-digit mask as 113/03/15.
        QTest::newRow("era, leading 0 refused") << 0 << "01130315" << "113/03/15" << "999/99/99;0; ";
        // A first digit of 2 keeps the three-digit layout, which this row expects with a leading
        // '!' in the mask.
        QTest::newRow("era, 2 keeps today's mask") << 0 << "2000101" << "200/01/01" << "!999/99/99;0; ";
    }
    void typing()
    {
        QFETCH(int, convention);
        QFETCH(QString, keys);
        QFETCH(QString, display);
        QFETCH(QString, mask);
        Settings.DateValue = convention;
        DateWindow w;
        QTest::keyClicks(w.edit, keys);
        QCOMPARE(w.edit->displayText(), display);
        QCOMPARE(w.edit->editMask(), mask);
        // valueText is the display without separators or blanks. For example, 2024/02/2 followed
        // by a blank gives 2024022.
        QCOMPARE(w.edit->valueText(), QString(display).remove(u'/').remove(u' '));
    }

    void typingOverSelectionChecksItsStart()
    {
        Settings.DateValue = 0;
        DateWindow w;
        w.edit->setValueText("1120101");
        w.edit->selectAll(); // as on entering the field
        // A 0 typed over the whole selection is checked as the first year digit and refused, so
        // the selection is not replaced and 112/01/01 stays.
        QTest::keyClick(w.edit, Qt::Key_0);
        QCOMPARE(w.edit->displayText(), QString("112/01/01"));
        w.edit->selectAll();
        // The same kind of selection accepts 9 as a first digit, and the mask narrows to two year
        // digits.
        QTest::keyClicks(w.edit, "990315");
        QCOMPARE(w.edit->displayText(), QString("99/03/15"));
    }

    void dayKeys_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("display");
        const int keypad = Qt::KeypadModifier, none = Qt::NoModifier;
        // Keypad minus steps one day back: 2024-03-01 less a day is 2024-02-29, since 2024 is a
        // leap year.
        QTest::newRow("keypad minus into leap day") << 1 << "" << "20240301" << "" << int(Qt::Key_Minus) << keypad << "2024/02/29";
        QTest::newRow("keypad plus over year end") << 1 << "" << "20231231" << "" << int(Qt::Key_Plus) << keypad << "2024/01/01";
        // PgUp steps one day back like keypad minus, here across the year end.
        QTest::newRow("PgUp") << 1 << "" << "20240101" << "" << int(Qt::Key_PageUp) << none << "2023/12/31";
        // Plus without the keypad modifier neither steps the date nor is typed into the mask.
        QTest::newRow("main plus is swallowed") << 1 << "" << "20240301" << "" << int(Qt::Key_Plus) << none << "2024/03/01";
        // On a day key, an empty field jumps to today, while an unfinished one, in the next row,
        // is left as typed.
        QTest::newRow("empty gets today") << 1 << "" << "" << "" << int(Qt::Key_PageDown) << none << "2024/03/15";
        QTest::newRow("unfinished stays") << 1 << "" << "" << "202403" << int(Qt::Key_PageDown) << none << "2024/03/  ";
        QTest::newRow("era today") << 0 << "" << "" << "" << int(Qt::Key_PageUp) << none << "113/03/15";
        // Era 100 is 2011, so one day back is 2010-12-31, which is era 99, shown right-aligned in
        // the three-digit mask.
        QTest::newRow("era 100 to 99") << 0 << "" << "1000101" << "" << int(Qt::Key_PageUp) << none << " 99/12/31";
        // The row's two-digit mask is set first. A day forward from 99/12/31 needs three digits,
        // so the mask widens.
        QTest::newRow("era 99 to 100 widens") << 0 << "99/99/99;0; " << "991231" << "" << int(Qt::Key_PageDown) << none << "100/01/01";
    }
    void dayKeys()
    {
        QFETCH(int, convention);
        QFETCH(QString, mask);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, display);
        Settings.DateValue = convention;
        DateWindow w;
        // An empty mask or start in the row keeps what DateWindow set up.
        if (!mask.isEmpty())
            w.edit->setEditMask(mask);
        if (!start.isEmpty())
            w.edit->setValueText(start);
        QTest::keyClicks(w.edit, typed);
        QTest::keyClick(w.edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.edit->displayText(), display);
    }

    void leaving_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QDate>("stored");
        // inserting is copied into DaM1->edit.InsertingFlag. The blank-date rows warn only while
        // inserting; while editing they store an invalid QDate and let the focus go.
        QTest::newRow("valid") << 1 << true << "20240315" << "" << QDate(2024, 3, 15);
        QTest::newRow("era valid") << 0 << false << "1130315" << "" << QDate(2024, 3, 15);
        // 2100 is a century year not divisible by 400, so it has no 29 February, and leaving the
        // field shows the wrong-date warning.
        QTest::newRow("century leap day") << 1 << false << "21000229" << "輸入錯誤日期" << QDate();
        QTest::newRow("unfinished") << 1 << false << "2024031" << "輸入錯誤日期" << QDate();
        QTest::newRow("empty while inserting") << 1 << true << "" << "日期不可空白\n請輸入日期" << QDate();
        // All zeros count as blank while inserting.
        QTest::newRow("all zero while inserting") << 1 << true << "00000000" << "日期不可空白\n請輸入日期" << QDate();
        QTest::newRow("empty while editing") << 1 << false << "" << "" << QDate();
        QTest::newRow("zeros while editing") << 1 << false << "00000" << "" << QDate();
    }
    void leaving()
    {
        QFETCH(int, convention);
        QFETCH(bool, inserting);
        QFETCH(QString, keys);
        QFETCH(QString, warning);
        QFETCH(QDate, stored);
        Settings.DateValue = convention;
        // Set before the window is built, so the exit check sees the mode of this row.
        DaM1->edit.InsertingFlag = inserting;
        MessageRecorder boxes;
        DateWindow w;
        w.storeOnExit();
        QTest::keyClicks(w.edit, keys);
        w.leave();
        if (warning.isEmpty()) {
            QCOMPARE(boxes.boxes().size(), 0);
            QCOMPARE(w.stored, QList<QDate>{stored});
            QVERIFY(w.next->hasFocus());
        } else {
            // A refused exit shows exactly one warning, of the Warning kind, stores nothing and
            // keeps the focus in the field.
            QCOMPARE(boxes.texts(), QStringList{warning});
            QCOMPARE(boxes.boxes().first().kind, MessageBox::Kind::Warning);
            QVERIFY(w.stored.isEmpty());
            QVERIFY(w.edit->hasFocus());
        }
        // After the wrong-date warning the field is emptied.
        if (warning == QLatin1String("輸入錯誤日期"))
            QCOMPARE(w.edit->valueText(), QString());
    }

    void disabledFieldIsNotChecked()
    {
        DaM1->edit.InsertingFlag = true;
        MessageRecorder boxes;
        DateWindow w;
        w.storeOnExit();
        w.edit->setEnabled(false);
        // DateEditExit on a disabled field returns without a box or a stored date, and without
        // throwing.
        QVERIFY_THROWS_NO_EXCEPTION(DateEditExit(w.edit, [&](const QDate &d) { w.stored << d; }));
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(w.stored.isEmpty());
    }

    void fromField_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("newMask");
        QTest::newRow("Gregorian") << 1 << "" << QDate(2024, 2, 29) << "2024/02/29" << "9999/99/99;0; ";
        QTest::newRow("era") << 0 << "" << QDate(2024, 2, 29) << "113/02/29" << "!999/99/99;0; ";
        // 2005 is era year 94, which has two digits, so it is shown with a leading blank in the
        // three-digit mask.
        QTest::newRow("old era date right-aligned") << 0 << "" << QDate(2005, 7, 1) << " 94/07/01" << "!999/99/99;0; ";
        // An invalid date gives an empty field in which only the separators show.
        QTest::newRow("empty") << 0 << "" << QDate() << "   /  /  " << "!999/99/99;0; ";
    }
    void fromField()
    {
        QFETCH(int, convention);
        QFETCH(QDate, date);
        QFETCH(QString, display);
        QFETCH(QString, newMask);
        Settings.DateValue = convention;
        DateWindow w;
        SetDateEditFromField(w.edit, DateToAdStr(date));
        QCOMPARE(w.edit->displayText(), display);
        QCOMPARE(w.edit->editMask(), newMask);
        QString ad = QStringLiteral("unchanged");
        // DateEditToAdText writes only when the field holds a date, so the empty row leaves ad as
        // it was.
        DateEditToAdText(w.edit, ad);
        QCOMPARE(ad, date.isValid() ? DateToAdStr(date) : QStringLiteral("unchanged"));
    }

    void storedIn2010WhenTodayIsTwoDigit()
    {
        Settings.DateValue = 0;
        setTodayForTest(QDate(2009, 6, 1));
        DateWindow w;
        // Today 2009 is era year 98, so the window starts with the two-digit mask.
        QCOMPARE(w.edit->editMask(), QString("99/99/99;0; "));
        // Setting the field from a stored date widens the mask to three digits, and the text read
        // back is still 2010/05/04.
        SetDateEditFromField(w.edit, QDate(2010, 5, 4));
        QCOMPARE(w.edit->editMask(), QString("999/99/99;0; "));
        QString ad;
        DateEditToAdText(w.edit, ad);
        QCOMPARE(ad, QString("2010/05/04"));
    }

    void picker()
    {
        Settings.DateValue = 0;
        DateWindow w;
        w.edit->setValueText("1130315");
        QTest::keyClick(w.edit, Qt::Key_F4);
        // F4 opens the picker as a child of the field, with the field's date selected.
        auto *calendar = w.edit->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 15));
        // Picking 2010-12-31 writes era year 99, narrows the mask to two digits and gives the
        // focus back to the field.
        emit calendar->clicked(QDate(2010, 12, 31));
        QCOMPARE(w.edit->editMask(), QString("99/99/99;0; "));
        QCOMPARE(w.edit->displayText(), QString("99/12/31"));
        QVERIFY(w.edit->hasFocus());
    }
};

QTEST_MAIN(TestDateEdit)
#include "tst_DateEdit.moc"
