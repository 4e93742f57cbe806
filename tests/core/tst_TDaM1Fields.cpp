/*
 * Tests how the data module's fields turn stored values into text and typed text back into values,
 * under the Decimals, DateValue and DateSep settings. Each test creates a module, sets Settings,
 * inserts rows with raw SQL and opens the datasets. It then compares displayText, editText or the
 * stored value. Refused input is checked either as a thrown AppError or, through guarded, as the
 * message boxes the fixture's boxes recorder collected.
 */
#include "platform/ui/Guarded.h"
#include "core/TDaM1.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"

#include <QTest>

class TestTDaM1Fields : public QObject {
    Q_OBJECT
private slots:
    // Non-NULL amounts are grouped by thousands, carry exactly Decimals places, and are padded on
    // the left to 14 characters ("  1,234,567.50" and "        -1,234"). A NULL amount shows as an
    // unpadded zero with the decimals.
    void amountText_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2 decimals") << 2 << QVariant(1234567.5) << "  1,234,567.50";
        QTest::newRow("0 decimals") << 0 << QVariant(-1234.0) << "        -1,234";
        QTest::newRow("NULL, 2 decimals") << 2 << QVariant() << "0.00";
        QTest::newRow("NULL, 0 decimals") << 0 << QVariant() << "0";
    }
    void amountText()
    {
        QFETCH(int, decimals);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = decimals;
        // An invalid QVariant is replaced by a null double, so all three amount columns are bound
        // as NULL.
        dm.DB1.execute("insert into inpay(mno, imoney, omoney, amoney, indexs) values('1', :m, :m, :m, 1)",
                       {{"m", stored.isValid() ? stored : QVariant(QMetaType::fromType<double>())}});
        dm.QyInPay.open();
        for (const char *name : {"imoney", "omoney", "amoney"}) {
            QCOMPARE(dm.QyInPay.fieldByName(name).displayText(), shown);
            QCOMPARE(dm.QyInPay.fieldByName(name).editText(), shown);
        }
    }

    // Typed text is rounded to Decimals places, with halves going away from zero: "1,234.5" with 0
    // places gives 1235, "1.005" gives 1.01 and "-2.345" gives -2.35. Empty text stores 0, not
    // NULL.
    void typedAmount_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("0 decimals") << 0 << "1,234.5" << 1235.0;
        QTest::newRow("2 decimals") << 2 << "1.005" << 1.01;
        QTest::newRow("negative") << 2 << "-2.345" << -2.35;
        QTest::newRow("empty") << 2 << "" << 0.0;
    }
    void typedAmount()
    {
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = decimals;
        dm.QyInPay.open();
        dm.QyInPay.append();
        Field &omoney = dm.QyInPay.fieldByName("omoney");
        // Starting from 7 shows that the typed text replaces an existing value.
        omoney.setValue(7.0);
        omoney.setText(typed);
        QVERIFY(!omoney.isNull());
        QCOMPARE(omoney.asFloat(), stored);
        // Text that is no number is refused and the field keeps its value.
        QVERIFY_THROWS_EXCEPTION(AppError, omoney.setText("12a"));
        QCOMPARE(omoney.asFloat(), stored);
    }

    // An amount that would not stay exact is refused as typed, in the dialog and the grid alike, and
    // the field keeps its value; one just below the limit after rounding is taken.
    void typedAmountBeyondTheLimit_data()
    {
        // Magnitudes must stay below 10^12 after rounding. 999,999,999,999.99 is taken, but
        // 999999999999.995 at 2 places and 999,999,999,999.5 at 0 places both round to 10^12 and
        // are refused. The bound is the same below zero.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("twelve digits, 2 places") << 2 << "999,999,999,999.99" << true;
        QTest::newRow("twelve digits, 3 places, negative") << 3 << "-999999999999.999" << true;
        QTest::newRow("10^12") << 2 << "1000000000000" << false;
        QTest::newRow("rounds up to 10^12") << 2 << "999999999999.995" << false;
        QTest::newRow("rounds up to 10^12, 0 places") << 0 << "999,999,999,999.5" << false;
        QTest::newRow("seventeen digits") << 2 << "99999999999999999" << false;
        QTest::newRow("below zero") << 2 << "-1,000,000,000,000" << false;
    }
    void typedAmountBeyondTheLimit()
    {
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = decimals;
        dm.QyInPay.open();
        dm.QyInPay.append();
        for (const char *name : {"imoney", "omoney"}) {
            Field &amount = dm.QyInPay.fieldByName(name);
            amount.setValue(7.0);
            if (taken) {
                amount.setText(typed);
                // A taken amount is stored exactly as typed once the commas are removed, since
                // these values already fit the decimal places.
                QCOMPARE(amount.asFloat(), typed.remove(u',').toDouble());
                continue;
            }
            try {
                amount.setText(typed);
                QFAIL("the amount was taken");
            } catch (const AppError &e) {
                // A refusal is a Warning-kind AppError with the NumberTooLarge text, and the field
                // keeps the 7 set before it.
                QCOMPARE(e.kind(), AppError::Kind::Warning);
                QCOMPARE(e.message(), uiText(Txt::NumberTooLarge));
            }
            QCOMPARE(amount.asFloat(), 7.0);
        }
    }

    void dateText_data()
    {
        // With DateValue 0 the year shows in era years, so 2024 appears as 113. With 1 it shows as
        // 2024. DateSep joins the parts, and a NULL date shows as empty text.
        QTest::addColumn<int>("dateValue");
        QTest::addColumn<QString>("shown");
        QTest::newRow("era years") << 0 << "113/05/01";
        QTest::newRow("Gregorian years") << 1 << "2024/05/01";
    }
    void dateText()
    {
        QFETCH(int, dateValue);
        QFETCH(QString, shown);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.DateValue = dateValue;
        Settings.DateSep = "/";
        dm.DB1.execute("insert into inpay(mno, sdate, indexs) values('1', :d, 1), ('2', NULL, 2)", {{"d", QDate(2024, 5, 1)}});
        dm.DB1.execute("insert into empl(busno, birthday, indate, outdate) values('A1', :d, :d, NULL)", {{"d", QDate(2024, 5, 1)}});
        dm.QyInPay.open();
        // QyEmpl is closed and reopened so it re-reads the payer inserted above.
        dm.QyEmpl.close();
        dm.QyEmpl.open();
        QCOMPARE(dm.QyInPay.fieldByName("sdate").displayText(), shown);
        QCOMPARE(dm.QyInPay.fieldByName("sdate").displayTextAt(1), QString());
        QCOMPARE(dm.QyEmpl.fieldByName("birthday").displayText(), shown);
        QCOMPARE(dm.QyEmpl.fieldByName("indate").editText(), shown);
        QCOMPARE(dm.QyEmpl.fieldByName("outdate").displayText(), QString());
    }

    // The journal's payer column shows the number padded to 8, a blank and the name; typing that
    // form back stores the number.
    void payerText()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute(QString::fromUtf8("insert into empl(busno, busnm) values('A1', '王小明'), ('B12', 'Lee')"));
        dm.DB1.execute("insert into inpay(mno, busno, indexs) values('1', 'A1', 1), ('2', 'ZZ', 2), ('3', '', 3), ('4', NULL, 4)");
        dm.QyEmpl.close();
        dm.QyEmpl.open();
        dm.QyInPay.open();
        Field &busno = dm.QyInPay.fieldByName("busno");
        // 'A1' is padded to 8 characters, followed by one blank and the name. An unknown number,
        // an empty one and NULL all show empty text.
        QCOMPARE(busno.displayTextAt(0), QString::fromUtf8("A1       王小明"));
        for (int row : {1, 2, 3})
            QCOMPARE(busno.displayTextAt(row), QString());

        // A renamed payer shows its new name.
        QVERIFY(dm.QyEmpl.locate("busno", "A1"));
        dm.QyEmpl.edit();
        dm.QyEmpl.fieldByName("busnm").setValue("Wang");
        dm.QyEmpl.post();
        // The journal shows the new name after the payer's post without being reopened.
        QCOMPARE(busno.displayTextAt(0), QString("A1       Wang"));

        dm.ResetEditState();
        dm.QyInPay.edit();
        // Typing the padded number-and-name form stores only the number, and editText rebuilds the
        // same form from it.
        busno.setText("B12      Lee");
        QCOMPARE(busno.asString(), QString("B12"));
        QCOMPARE(busno.editText(), QString("B12      Lee"));
    }

    void unknownSubjectIsRefused()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid(subjno, subjnm, indexs) values('S1', 'rent', 1)");
        dm.QyInPay.open();
        dm.QyInPay.append();
        Field &subjno = dm.QyInPay.fieldByName("subjno");
        // 'S1 r' is kept as typed and no message box appears. 'S9', which matches no subject, is
        // refused: guarded reports failure, one Warning box with only an Ok button is shown, and
        // the field is left empty.
        subjno.setValue("S1 r");
        QCOMPARE(subjno.asString(), QString("S1 r"));
        QVERIFY(f.boxes.boxes().isEmpty());

        QVERIFY(!guarded([&] { subjno.setValue("S9"); }));
        QCOMPARE(f.boxes.texts(), QStringList({QString::fromUtf8("輸入資料錯誤")}));
        QCOMPARE(f.boxes.boxes()[0].kind, MessageBox::Kind::Warning);
        QCOMPARE(f.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(subjno.asString().isEmpty());
    }

    void newPayerNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("taken") << "A1" << QStringList({QString::fromUtf8("編號不可重複")});
        QTest::newRow("blank") << "  " << QStringList();
    }
    // On a new payer, a number that already exists brings one box with a Yes button, while a blank
    // number is refused with no box; either way the field stays NULL. When an existing row is
    // edited, setting it to another existing number such as 'B1' is taken unchecked.
    void newPayerNumber()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, messages);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into empl(busno) values('A1'), ('B1')");
        dm.QyEmpl.close();
        dm.QyEmpl.open();
        dm.QyEmpl.append();
        Field &busno = dm.QyEmpl.fieldByName("busno");
        QVERIFY(!guarded([&] { busno.setValue(number); }));
        QCOMPARE(f.boxes.texts(), messages);
        if (!messages.isEmpty())
            QCOMPARE(f.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QVERIFY(busno.isNull());
        dm.QyEmpl.cancel();

        // An existing payer's number is not checked.
        dm.QyEmpl.first();
        dm.QyEmpl.edit();
        busno.setValue("B1");
        QCOMPARE(busno.asString(), QString("B1"));
    }

    void userPayerNumber()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into empl(busno) values('A1')");
        dm.QyUser.first();
        dm.QyUser.edit();
        Field &busno = dm.QyUser.fieldByName("busno");
        // After 'A1' is set, the refused ' ZZ ' brings a box with a Yes button and clears the
        // field but leaves CurrentBusno at 'A1'. ' A1 ' with surrounding blanks also leaves it at
        // 'A1'.
        busno.setValue("A1");
        QVERIFY(!guarded([&] { busno.setValue(" ZZ "); }));
        QCOMPARE(f.boxes.texts(), QStringList({QString::fromUtf8("收付款人編號錯誤")}));
        QCOMPARE(f.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QVERIFY(busno.asString().isEmpty());
        QCOMPARE(DaM1->edit.CurrentBusno, QString("A1"));
        busno.setValue(" A1 ");
        QCOMPARE(DaM1->edit.CurrentBusno, QString("A1"));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestTDaM1Fields)
#include "tst_TDaM1Fields.moc"
