#include "core/TDaM1.h"
#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/TestRoutines.h"

#include <QSqlQuery>
#include <QTest>

namespace {
// A journal row entered as the entry dialog does: insert, type, post.
void addRow(TDaM1 &dm, const QString &income, const QString &expense = QString())
{
    dm.ResetEditState();
    dm.QyInPay.append();
    dm.QyInPay.fieldByName("sdate").setValue(QDate(2024, 5, 1));
    dm.QyInPay.fieldByName("imoney").setText(income);
    dm.QyInPay.fieldByName("omoney").setText(expense);
    dm.QyInPay.post();
}

QStringList balances(TDaM1 &dm) { return queryRows(dm.DB1, "select indexs, amoney from inpay order by indexs"); }

// Income 100, expense 30, nothing, income 50: balances 100, 70, 70, 120.
void fourRows(TDaM1 &dm)
{
    dm.QyInPay.open();
    addRow(dm, "100");
    addRow(dm, "", "30");
    addRow(dm, "");
    addRow(dm, "50");
    QCOMPARE(balances(dm), QStringList({"1|100", "2|70", "3|70", "4|120"}));
}
} // namespace

class TestTDaM1Balance : public QObject {
    Q_OBJECT
private slots:
    void newRowsTakeEarlierSumPlusOwnAmount()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.QyInPay.open();
        addRow(dm, "100");
        addRow(dm, "", "30");
        addRow(dm, "50", "20"); // both amounts count
        QCOMPARE(balances(dm), QStringList({"1|100", "2|70", "3|100"}));
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), 100.0);
        QVERIFY(!dm.DB1.inTransaction());
    }

    // The earlier sum covers the opening balance and every journal row with a smaller key, the
    // carried-forward row (key 0) too, with a missing amount as 0.
    void earlierSumCoversCarriedForwardRowAndNullAmounts()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.DB1.execute("insert into inpay(mno, imoney, omoney, amoney, indexs) values"
                       "('cf', 500, NULL, 500, 0), ('n', 30, NULL, 530, 1)");
        dm.DB1.execute("insert into inpaytot(amoney, indexs) values(1000, 1)");
        dm.QyInPay.open();
        addRow(dm, "10");
        QCOMPARE(queryRows(dm.DB1, "select amoney from inpay where indexs = 2"), QStringList({"1540"}));
    }

    void amountsAreRounded_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("earlier"); // an amount stored unrounded by someone else
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("balance");
        QTest::newRow("0 decimals") << 0 << "" << "10.5" << 11.0 << 11.0;
        QTest::newRow("0 decimals, separators") << 0 << "0.4" << "1,234.5" << 1235.0 << 1235.0;
        QTest::newRow("2 decimals") << 2 << "0.335" << "1.005" << 1.01 << 1.35;
        QTest::newRow("2 decimals, no drift") << 2 << "0.1" << "0.2" << 0.2 << 0.3;
    }
    void amountsAreRounded()
    {
        QFETCH(int, decimals);
        QFETCH(QString, earlier);
        QFETCH(QString, typed);
        QFETCH(double, income);
        QFETCH(double, balance);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = decimals;
        if (!earlier.isEmpty())
            dm.DB1.execute("insert into inpay(mno, imoney, omoney, indexs) values('e', :m, 0, 1)", {{"m", earlier.toDouble()}});
        dm.QyInPay.open();
        addRow(dm, typed);
        QCOMPARE(dm.QyInPay.fieldByName("imoney").asFloat(), income);
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), balance);
    }

    // Rows entered with 2 decimals, then Decimals changed: the earlier rows count as stored, summed
    // exactly, and only the sum is rounded to the new places.
    void earlierSumIsRoundedOnceAfterDecimalsChange_data()
    {
        QTest::addColumn<QStringList>("earlier"); // "income|expense", posted with 2 decimals
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<double>("balance");
        const QStringList threeIncomes{"0.40|", "0.40|", "0.40|"};
        QTest::newRow("incomes, 0 decimals") << threeIncomes << 0 << "1" << "" << 2.0;
        QTest::newRow("expenses, 0 decimals") << QStringList{"|0.40", "|0.40", "|0.40"} << 0 << "" << "1" << -2.0;
        QTest::newRow("a sum of a half goes away from zero") << QStringList{"|0.25", "|0.25"} << 0 << "" << "" << -1.0;
        // Summed as doubles these give 0.49999999999999994, which would round to 0.
        QTest::newRow("no binary drift") << QStringList{"0.10|", "0.35|", "0.05|"} << 0 << "1" << "" << 2.0;
        QTest::newRow("1 decimal") << QStringList{"0.04|", "0.04|"} << 1 << "0.1" << "" << 0.2;
        QTest::newRow("decimals unchanged") << threeIncomes << 2 << "1" << "" << 2.2;
    }
    void earlierSumIsRoundedOnceAfterDecimalsChange()
    {
        QFETCH(QStringList, earlier);
        QFETCH(int, decimals);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        QFETCH(double, balance);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.QyInPay.open();
        for (const QString &row : earlier)
            addRow(dm, row.section('|', 0, 0), row.section('|', 1, 1));
        Settings.Decimals = decimals;
        addRow(dm, income, expense);
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), balance);
        QCOMPARE(queryRows(dm.DB1, "select amoney from inpay order by indexs desc limit 1"),
                 QStringList{QString::number(balance)});
    }

    // After Decimals went from 2 to 0, a change is carried into the later balances as it is: each stays
    // the exact sum of the rows up to it, not rounded to the new places.
    void carriesAfterDecimalsChangeKeepLaterBalancesExact()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.QyInPay.open();
        for (int i = 0; i < 3; ++i)
            addRow(dm, "0.40");
        Settings.Decimals = 0;
        dm.ResetEditState();
        dm.QyInPay.moveTo(0);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName("imoney").setText("1");
        dm.QyInPay.post();
        QCOMPARE(balances(dm), QStringList({"1|1", "2|1.4", "3|1.8"}));
        dm.ResetEditState();
        dm.QyInPay.moveTo(1);
        dm.DeleteInPayRow();
        QCOMPARE(balances(dm), QStringList({"1|1", "3|1.4"}));
    }

    // An edit that changes no amount leaves every stored balance as it is, also where the stored ones do
    // not add up as the current rule would count them.
    void editOfNoAmountKeepsBalances_data()
    {
        QTest::addColumn<QString>("rows"); // indexs|imoney|amoney, ";" between rows
        QTest::addColumn<double>("opening");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::newRow("remark, entered with 2 places, now 0") << "1|0.4|0.4;2|0.4|0.8;3|0.4|1.2" << 0.0 << 0 << 1 << "remark";
        QTest::newRow("remark, the last entry stored without the opening")
            << "1|100|1100;2|-30|1070;3|50|120" << 1000.0 << 2 << 0 << "remark";
        QTest::newRow("note of the carried-forward row, stored without a balance")
            << "0|500|NULL;1|100|600" << 0.0 << 2 << 0 << "note1";
    }
    void editOfNoAmountKeepsBalances()
    {
        QFETCH(QString, rows);
        QFETCH(double, opening);
        QFETCH(int, decimals);
        QFETCH(int, row);
        QFETCH(QString, field);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = decimals;
        if (opening != 0)
            dm.DB1.execute("insert into inpaytot(amoney, indexs) values(:o, 1)", {{"o", opening}});
        for (const QString &r : rows.split(';')) {
            const QStringList v = r.split('|');
            const double amount = v[1].toDouble();
            dm.DB1.execute("insert into inpay(mno, imoney, omoney, amoney, indexs) values(:m, :i, :o, :a, :k)",
                           {{"m", "m" + v[0]}, {"i", std::max(amount, 0.0)}, {"o", std::max(-amount, 0.0)},
                            {"a", v[2] == "NULL" ? QVariant() : QVariant(v[2].toDouble())}, {"k", v[0].toDouble()}});
        }
        dm.QyInPay.open();
        const QStringList before = balances(dm);
        dm.ResetEditState();
        dm.QyInPay.moveTo(row);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName(field).setValue("changed");
        dm.QyInPay.post();
        QCOMPARE(balances(dm), before);
        QCOMPARE(queryRows(dm.DB1, "select count(*) from inpay where remark = 'changed' or note1 = 'changed'"), QStringList{"1"});
        QVERIFY(!dm.DB1.inTransaction());
    }

    // Only a changed balance is carried, and only into the rows after the edited one; the dataset
    // shows the carried balances and stays on the edited row.
    void editCarriesChangedBalance_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("income 100 to 150") << 0 << "imoney" << QVariant("150")
                                            << QStringList({"1|150", "2|120", "3|120", "4|170"});
        QTest::newRow("expense 30 to 10") << 1 << "omoney" << QVariant("10")
                                           << QStringList({"1|100", "2|90", "3|90", "4|140"});
        QTest::newRow("remark only") << 0 << "remark" << QVariant("rent")
                                      << QStringList({"1|100", "2|70", "3|70", "4|120"});
        QTest::newRow("date only: the row keeps its place") << 0 << "sdate" << QVariant(QDate(2030, 1, 1))
                                                             << QStringList({"1|100", "2|70", "3|70", "4|120"});
    }
    void editCarriesChangedBalance()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        fourRows(dm);
        dm.ResetEditState();
        dm.QyInPay.moveTo(row);
        dm.QyInPay.edit();
        if (value.typeId() == QMetaType::QString)
            dm.QyInPay.fieldByName(field).setText(value.toString());
        else
            dm.QyInPay.fieldByName(field).setValue(value);
        dm.QyInPay.post();
        QCOMPARE(balances(dm), expected);
        QVERIFY(!DaM1->edit.BalanceChanged);
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(dm.QyInPay.currentRow(), row);
        Field &amoney = dm.QyInPay.fieldByName("amoney");
        QCOMPARE(amoney.valueAt(3).toDouble(), expected[3].section('|', 1).toDouble());
    }

    // The journal window's delete: the row goes, its amount leaves every later balance, and the
    // dataset stands on the row that followed.
    void deleteCarriesAmount_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("income 100") << 0 << QStringList({"2|-30", "3|-30", "4|20"});
        QTest::newRow("expense 30") << 1 << QStringList({"1|100", "3|100", "4|150"});
        QTest::newRow("no amounts") << 2 << QStringList({"1|100", "2|70", "4|120"});
        QTest::newRow("last row") << 3 << QStringList({"1|100", "2|70", "3|70"});
    }
    void deleteCarriesAmount()
    {
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        fourRows(dm);
        dm.ResetEditState();
        DaM1->edit.InsertingFlag = true;
        dm.QyInPay.moveTo(row);
        dm.DeleteInPayRow();
        QCOMPARE(balances(dm), expected);
        QVERIFY(!DaM1->edit.BalanceChanged && !DaM1->edit.InsertingFlag);
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(dm.QyInPay.currentRow(), std::min(row, 2));
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), expected[std::min(row, 2)].section('|', 1).toDouble());
    }

    // Every balance written is the double nearest its decimal value: carries and deletes add rounded
    // amounts exactly, so 0.1 changed to 0.2 leaves 0.4 after it, not 0.30000000000000004 + 0.1.
    void balancesCarryWithoutBinaryDrift()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.QyInPay.open();
        for (const char *amount : {"0.1", "0.2", "0.7", "0.3"})
            addRow(dm, amount);
        const auto exactly = [&](const QStringList &expected) {
            const QStringList stored = queryRows(dm.DB1, "select amoney from inpay order by indexs");
            QCOMPARE(stored.size(), expected.size());
            for (int i = 0; i < stored.size(); ++i) {
                const double value = dm.DB1.scalar("select amoney from inpay order by indexs limit 1 offset " + QString::number(i)).toDouble();
                QVERIFY2(value == expected[i].toDouble(), qPrintable(QString::number(value, 'g', 17) + " for " + expected[i]));
            }
        };
        exactly({"0.1", "0.3", "1", "1.3"});
        dm.ResetEditState();
        dm.QyInPay.moveTo(0);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName("imoney").setText("0.2");
        dm.QyInPay.post();
        exactly({"0.2", "0.4", "1.1", "1.4"});
        dm.ResetEditState();
        dm.QyInPay.moveTo(1);
        dm.DeleteInPayRow();
        exactly({"0.2", "0.9", "1.2"});
    }

    // A row's change and its carry into later rows stand or fall together.
    void failedCarryRollsBackTheRow_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("edit") << false;
        QTest::newRow("delete") << true;
    }
    void failedCarryRollsBackTheRow()
    {
        QFETCH(bool, remove);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        fourRows(dm);
        dm.DB1.execute("create trigger locked before update of amoney on inpay when old.indexs = 3 "
                       "begin select raise(abort, 'row 3 is locked'); end");
        dm.ResetEditState();
        dm.QyInPay.moveTo(remove ? 1 : 0);
        try {
            if (remove) {
                dm.DeleteInPayRow();
            } else {
                dm.QyInPay.edit();
                dm.QyInPay.fieldByName("imoney").setText("150");
                dm.QyInPay.post();
            }
            QFAIL("the change went through");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("row 3 is locked"), qPrintable(e.message()));
        }
        QVERIFY(!dm.DB1.inTransaction());
        QVERIFY(!DaM1->edit.BalanceChanged);
        QCOMPARE(queryRows(dm.DB1, "select indexs, imoney, omoney, amoney from inpay order by indexs"),
                 QStringList({"1|100|0|100", "2|0|30|70", "3|0|0|70", "4|50|0|120"}));
        QCOMPARE(dm.QyInPay.recordCount(), 4);
        QCOMPARE(dm.QyInPay.fieldByName("imoney").valueAt(0).toDouble(), 100.0);
    }

    // No balance is written beyond the amount limit: a new row whose own balance would cross it, and an
    // edit or delete whose carry would take a later balance across it, are refused with nothing
    // changed, and the journal goes on taking entries.
    void balanceBeyondTheLimitIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new row") << "add";
        QTest::newRow("an edit carried on") << "edit";
        QTest::newRow("a delete carried on") << "delete";
    }
    void balanceBeyondTheLimitIsRefused()
    {
        QFETCH(QString, change);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.QyInPay.open();
        addRow(dm, "600,000,000,000");
        addRow(dm, "", "600,000,000,000");
        addRow(dm, "600,000,000,000");
        const QStringList before = queryRows(dm.DB1, "select indexs, imoney, omoney, amoney from inpay order by indexs");
        try {
            if (change == "add") {
                addRow(dm, "600,000,000,000");
            } else if (change == "edit") {
                dm.ResetEditState();
                dm.QyInPay.moveTo(1);
                dm.QyInPay.edit();
                dm.QyInPay.fieldByName("omoney").setText("0");
                dm.QyInPay.post();
            } else {
                dm.ResetEditState();
                dm.QyInPay.moveTo(1);
                dm.DeleteInPayRow();
            }
            QFAIL("the change went through");
        } catch (const AppError &e) {
            QCOMPARE(e.kind(), AppError::Kind::Warning);
            QCOMPARE(e.message(), uiText(Txt::NumberTooLarge));
        }
        // What the entry dialog does with a refused save.
        if (dm.DB1.inTransaction())
            dm.RollbackTrans();
        dm.QyInPay.cancel();
        QCOMPARE(queryRows(dm.DB1, "select indexs, imoney, omoney, amoney from inpay order by indexs"), before);

        dm.QyInPay.reopen();
        addRow(dm, "", "0.01");
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), 599999999999.99);
        QVERIFY(!dm.DB1.inTransaction());
    }

    // A row stored beyond the limit (an older database, a restored backup) can still be edited: the
    // limit holds what the edit changes and the balances it carries, not the amounts it leaves alone.
    void rowStoredBeyondTheLimitCanStillBeEdited_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("remark of the row beyond") << 0 << "remark" << "mended" << false;
        QTest::newRow("remark of a row whose balance is beyond") << 1 << "remark" << "mended" << false;
        QTest::newRow("expense of a row whose balance is beyond") << 1 << "omoney" << "2" << true;
        QTest::newRow("an amount carried into a balance beyond") << 0 << "omoney" << "1" << true;
    }
    void rowStoredBeyondTheLimitCanStillBeEdited()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.DB1.execute("insert into inpay (indexs, sdate, remark, imoney, omoney, amoney) values "
                       "(1, '2024-05-01', 'old', 2000000000000, 0, 2000000000000), "
                       "(2, '2024-05-02', 'old', 0, 1, 1999999999999)");
        dm.QyInPay.open();
        dm.ResetEditState();
        dm.QyInPay.moveTo(row);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName(field).setText(value);
        const QString told = appErrorOf([&] { dm.QyInPay.post(); });
        const auto stored = [&] {
            return queryRows(dm.DB1, "select remark, printf('%.2f', imoney), printf('%.2f', omoney), "
                                     "printf('%.2f', amoney) from inpay order by indexs");
        };
        if (!refused) {
            QCOMPARE(told, QString());
            QCOMPARE(stored(),
                     QStringList({row == 0 ? "mended|2000000000000.00|0.00|2000000000000.00" : "old|2000000000000.00|0.00|2000000000000.00",
                                  row == 1 ? "mended|0.00|1.00|1999999999999.00" : "old|0.00|1.00|1999999999999.00"}));
            return;
        }
        QCOMPARE(told, uiText(Txt::NumberTooLarge));
        if (dm.DB1.inTransaction())
            dm.RollbackTrans();
        dm.QyInPay.cancel();
        QCOMPARE(stored(), QStringList({"old|2000000000000.00|0.00|2000000000000.00", "old|0.00|1.00|1999999999999.00"}));
    }

    // Balances of millions and more, up to the limit, are summed, carried and taken out exactly: no
    // sum is cut to the 32 bits an integer reaches the program in through ODBC.
    void largeBalancesStayExact()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.QyInPay.open();
        addRow(dm, "123,456,789,012.34");
        addRow(dm, "", "23,456,789,012.34");
        addRow(dm, "899,999,999,999.99");
        addRow(dm, "", "3,000,000");
        const auto exactly = [&](const QList<double> &expected) {
            QList<double> stored;
            QSqlQuery q = dm.DB1.query("select amoney from inpay order by indexs");
            while (q.next())
                stored << q.value(0).toDouble();
            QVERIFY2(stored == expected, qPrintable(queryRows(dm.DB1, "select amoney from inpay order by indexs").join(' ')));
        };
        exactly({123456789012.34, 100000000000.0, 999999999999.99, 999996999999.99});
        dm.ResetEditState();
        dm.QyInPay.moveTo(1);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName("omoney").setText("23,459,789,012.35"); // 3,000,000.01 more
        dm.QyInPay.post();
        exactly({123456789012.34, 99996999999.99, 999996999999.98, 999993999999.98});
        dm.ResetEditState();
        dm.QyInPay.moveTo(0);
        dm.DeleteInPayRow();
        exactly({-23459789012.35, 876540210987.64, 876537210987.64});
    }

    // Tens of thousands of the largest amounts make an income total beyond the 64-bit range of the
    // earlier sum, though every balance stays small: a new row still takes its balance.
    void hugeTurnoverStillPosts()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Settings.Decimals = 2;
        dm.DB1.execute("with recursive c(x) as (select 1 union all select x + 1 from c where x < 20000) "
                       "insert into inpay(mno, imoney, omoney, amoney, indexs) "
                       "select 'm' || x, (x % 2) * 999999999999, (1 - x % 2) * 999999999999, (x % 2) * 999999999999, x from c");
        dm.QyInPay.open();
        addRow(dm, "12.34");
        QCOMPARE(dm.QyInPay.fieldByName("amoney").asFloat(), 12.34);
        QVERIFY(!dm.DB1.inTransaction());
    }

    // An edit of the journal while a subject's edit owns the pending edit still carries its change,
    // in the owner's transaction.
    void editWhileAnotherWindowOwnsThePendingEdit()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid (subjno, subjnm, indexs) values ('A1', 'rent', 1)");
        fourRows(dm);
        dm.ResetEditState();
        dm.QySubjId.reopen();
        dm.QySubjId.edit();
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));
        DaM1->edit.OldAmoney = 999; // left by an earlier edit
        dm.QyInPay.moveTo(0);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName("imoney").setText("150");
        dm.QyInPay.post();
        dm.QySubjId.fieldByName("subjnm").setValue("rent2");
        dm.QySubjId.post();
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(balances(dm), QStringList({"1|150", "2|120", "3|120", "4|170"}));
    }

    // A delete refused by the database ends its pending delete: the next edit, begun as the journal
    // window begins it, carries from that row's own balance rather than from an older edit's.
    void failedDeleteLeavesNextEditCarryingRight()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        fourRows(dm);
        dm.DB1.execute("create trigger kept before delete on inpay begin select raise(abort, 'kept'); end");
        dm.ResetEditState();
        DaM1->edit.OldAmoney = 100; // left by an earlier edit of another row
        dm.QyInPay.moveTo(0);
        QVERIFY_THROWS_EXCEPTION(AppError, dm.DeleteInPayRow());
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());

        dm.DB1.execute("drop trigger kept");
        dm.QyInPay.moveTo(1);
        dm.QyInPay.edit();
        dm.QyInPay.fieldByName("omoney").setText("10");
        dm.QyInPay.post();
        QCOMPARE(balances(dm), QStringList({"1|100", "2|90", "3|90", "4|140"}));
    }
};

QTEST_MAIN(TestTDaM1Balance)
#include "tst_TDaM1Balance.moc"
