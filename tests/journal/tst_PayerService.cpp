/*
 * Tests the payer service on a data module holding five payers. It covers searching by conditions,
 * sorting, listing the current payer alone for a while, date checks on save, the new-payer code
 * step, cancel and delete. Each test builds its own Payers fixture, so no test sees another's
 * rows. Results are read back as trimmed codes in the dataset's present order, so one comparison
 * checks both which payers were found and their order. Tests that start an edit also check
 * afterwards whether a transaction is still open.
 */
#include "journal/PayerService.h"
#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"

#include <QTest>

namespace {

// A started data module with payers that differ in every field the query page looks at.
struct Payers {
    // The fixture is given a settings text with DateValue=1 in its SYSTEM section before the data
    // module is created.
    Payers() : f(QStringLiteral("[SYSTEM]\nDateValue=1\n"))
    {
        // The data module must exist first, because db() and qy() reach the database and the payer
        // dataset through it.
        f.create();
        // The rows are chosen so that every condition splits them: B2 and B20 share a code prefix,
        // and the names hold a percent sign, an underscore and a backslash. One department has a
        // trailing blank, one address holds a quote, and the addresses are spread over both
        // address columns.
        db().execute(QString::fromUtf8(
            "insert into empl (busno, busnm, sex, blood, tel1, mobil, id, lin_k, adrs1, adrs2) values "
            "('A1', '王大明', '男', 'O', '02-1234', '0911', 'A123', '業務', '台北市中山路', ''), "
            "('B2', '陳100%', '女', 'A', '03-5555', '0922', 'B222', '會計', '', '台中市中山路'), "
            "('B20', '陳1000', '男', 'AB', '07-1', '02-9', 'a999', '業務', '高雄市', '高雄市'), "
            "('C3', 'x_y', '女', 'B', '', '', 'C3', '', '台北市', ''), "
            "('D4', 'x\\y', '', 'O', '02-8', '', '', '業務 ', 'it''s', '')"));
        // Reopened so that the dataset shows the five rows just inserted.
        qy().reopen();
    }
    TDaM1 &dm() { return f.dm(); }
    Database &db() { return dm().DB1; }
    Dataset &qy() { return dm().QyEmpl; }
    // Each call builds a new service over the same data module, and the tests call it again for
    // every step.
    PayerService service() { return PayerService(dm()); }
    // Codes are trimmed, so blanks around a stored code do not affect comparisons with plain
    // literals.
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < qy().recordCount(); ++r)
            out << qy().fieldByName("busno").valueAt(r).toString().trimmed();
        return out;
    }
    // Although declared last, it is set up by the constructor's initialiser before the body runs.
    DataModuleFixture f;
};

using Conditions = PayerService::Conditions;
using Details = PayerService::Details;
using DateInput = PayerService::DateInput;

} // namespace

// Registers Conditions so that QTest::addColumn and QFETCH can carry it as a column type.
Q_DECLARE_METATYPE(PayerService::Conditions)

class TestPayerService : public QObject {
    Q_OBJECT
private slots:
    void searchNarrowsByEveryCondition_data()
    {
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QStringList>("found");
        // Starts from a default Conditions and lets each row's lambda set only the fields that row
        // tests.
        auto c = [](auto set) { Conditions x; set(x); return x; };
        QTest::newRow("none") << Conditions{} << QStringList{"A1", "B2", "B20", "C3", "D4"};
        // With the upper bound "B " both B2 and B20 are found, so the bound reaches past every
        // code beginning with B, while C3 stays out; the blank before A1 in the lower bound is
        // dropped.
        QTest::newRow("code range fills the end with Z") << c([](Conditions &x) { x.codeFrom = " A1"; x.codeTo = "B "; })
                                                         << QStringList{"A1", "B2", "B20"};
        // A lone lower bound is inclusive: B20 and every later code are found, and B2 is not.
        QTest::newRow("code from") << c([](Conditions &x) { x.codeFrom = "B20"; }) << QStringList{"B20", "C3", "D4"};
        // A full code as the upper bound is taken as typed: B2 is found, but B20, which sorts
        // after it, is not.
        QTest::newRow("code to as entered") << c([](Conditions &x) { x.codeTo = "B2"; }) << QStringList{"A1", "B2"};
        // The name matches anywhere inside the stored name.
        QTest::newRow("name contains") << c([](Conditions &x) { x.name = QString::fromUtf8("陳"); })
                                       << QStringList{"B2", "B20"};
        // Typed % and _ are wildcards: these texts are bound, so they are searched for, never run.
        QTest::newRow("underscore stands for one character")
            << c([](Conditions &x) { x.name = QString::fromUtf8("王_明"); }) << QStringList{"A1"};
        // The pattern 1%0 matches both 100% and 1000, so the percent sign acts as a wildcard
        // rather than a literal character.
        QTest::newRow("percent stands for any run") << c([](Conditions &x) { x.name = "1%0"; })
                                                    << QStringList{"B2", "B20"};
        // Phones match from their start, and the underscore stands for one character, so 02-1234,
        // 03-5555, 07-1 and 02-8 are found; C3, whose phones are empty, is not.
        QTest::newRow("wildcard in a begins-with condition") << c([](Conditions &x) { x.phone = "0_-"; })
                                                             << QStringList{"A1", "B2", "B20", "D4"};
        // A lone backslash finds only D4, whose name contains one.
        QTest::newRow("backslash is literal") << c([](Conditions &x) { x.name = "\\"; }) << QStringList{"D4"};
        // The quote reaches the database inside a bound value, so it needs no doubling and matches
        // D4's first address.
        QTest::newRow("quote is a value") << c([](Conditions &x) { x.address = "it's"; }) << QStringList{"D4"};
        // A sex made only of blanks counts as no condition.
        QTest::newRow("blank sex does not apply") << c([](Conditions &x) { x.sex = "  "; })
                                                  << QStringList{"A1", "B2", "B20", "C3", "D4"};
        QTest::newRow("sex") << c([](Conditions &x) { x.sex = QString::fromUtf8("女"); }) << QStringList{"B2", "C3"};
        QTest::newRow("blood") << c([](Conditions &x) { x.blood = "O"; }) << QStringList{"A1", "D4"};
        // Either phone may match: B20 is found through its mobile 02-9, although its tel1 is 07-1.
        QTest::newRow("phone begins tel or mobile") << c([](Conditions &x) { x.phone = "02"; })
                                                    << QStringList{"A1", "B20", "D4"};
        // Only B2's id begins with B.
        QTest::newRow("id begins") << c([](Conditions &x) { x.id = "B"; }) << QStringList{"B2"};
        // Equal to the text as shown: a stored trailing blank does not match.
        QTest::newRow("department equals") << c([](Conditions &x) { x.department = QString::fromUtf8("業務"); })
                                           << QStringList{"A1", "B20"};
        // Either address may hold the text: A1 matches in its first address and B2 in its second.
        QTest::newRow("address in either") << c([](Conditions &x) { x.address = QString::fromUtf8("中山"); })
                                           << QStringList{"A1", "B2"};
        // All conditions must hold at once. The code range leaves out D4, the department and sex
        // narrow the rest to A1 and B20, and both of these have a phone beginning with 0 and an
        // address containing 市.
        QTest::newRow("all together") << c([](Conditions &x) {
            x.codeFrom = "A";
            x.codeTo = "C";
            x.department = QString::fromUtf8("業務");
            x.phone = "0";
            x.address = QString::fromUtf8("市");
            x.sex = QString::fromUtf8("男");
        }) << QStringList{"A1", "B20"};
    }
    void searchNarrowsByEveryCondition()
    {
        QFETCH(Conditions, conditions);
        QFETCH(QStringList, found);
        Payers p;
        // search returns true only when at least one payer was found.
        QCOMPARE(p.service().search(conditions), !found.isEmpty());
        QCOMPARE(p.codes(), found);
        // The typed texts are never part of the statement.
        const PayerService::Select s = PayerService::selectFor(conditions);
        for (const QString &typed : {conditions.name, conditions.address, conditions.department})
            if (typed.trimmed().size() > 1)
                QVERIFY2(!s.sql.contains(typed), qPrintable(s.sql));
    }

    // A search that finds nothing leaves the dataset empty, not on the earlier rows; showAll then
    // lists all five payers again.
    void nothingFoundLeavesAnEmptyResult()
    {
        Payers p;
        Conditions c;
        c.name = "nobody";
        QVERIFY(!p.service().search(c));
        QVERIFY(p.qy().isEmpty());
        p.service().showAll();
        QCOMPARE(p.codes().size(), 5);
    }

    void sortKeepsTheConditionsAndTakesOnlyKnownFields()
    {
        Payers p;
        Conditions c;
        c.department = QString::fromUtf8("業務");
        p.service().search(c);
        // Sorting reorders only the two payers found, AB before O, so the department condition
        // stays in force.
        p.service().sortBy("blood");
        QCOMPARE(p.codes(), QStringList({"B20", "A1"}));
        QCOMPARE(p.service().orderField(), QString("blood"));
        // tel1 puts 02-1234 before 07-1.
        p.service().sortBy("tel1");
        QCOMPARE(p.codes(), QStringList({"A1", "B20"}));
        // mobil puts 02-9 before 0911.
        p.service().sortBy("mobil");
        QCOMPARE(p.codes(), QStringList({"B20", "A1"}));
        // A sort direction, a second statement and a column number are each refused with AppError,
        // and the rows and their order stay as they were.
        for (const QString &bad : {QString("busnm desc"), QString("busnm; delete from empl"), QString("1")}) {
            QVERIFY_THROWS_EXCEPTION(AppError, p.service().sortBy(bad));
            QCOMPARE(p.codes(), QStringList({"B20", "A1"}));
        }
        // showAll drops the conditions and goes back to ordering by code.
        p.service().showAll();
        QCOMPARE(p.service().orderField(), QString("busno"));
        QCOMPARE(p.codes().size(), 5);
    }

    // While the current payer alone is listed the result shown before (conditions, order, row) waits,
    // and it comes back also when what ran meanwhile failed.
    void currentOnlyPutsTheResultBack()
    {
        Payers p;
        Conditions c;
        c.department = QString::fromUtf8("業務");
        p.service().search(c);
        p.service().sortBy("blood");
        // A1 is second in the blood order, so putting the result back must return to that row
        // rather than to the first one.
        p.qy().locate("busno", "A1");
        QStringList during;
        p.service().withCurrentOnly([&] { during = p.codes(); });
        QCOMPARE(during, QStringList({"A1"}));
        QCOMPARE(p.codes(), QStringList({"B20", "A1"}));
        QCOMPARE(p.qy().fieldByName("busno").asString().trimmed(), QString("A1"));

        // The error thrown inside the callback reaches the caller only after the earlier result,
        // order and row have been put back.
        QVERIFY_THROWS_EXCEPTION(AppError, p.service().withCurrentOnly([] { throw AppError("printer gone"); }));
        QCOMPARE(p.codes(), QStringList({"B20", "A1"}));
        QCOMPARE(p.service().orderField(), QString("blood"));
        QCOMPARE(p.qy().fieldByName("busno").asString().trimmed(), QString("A1"));
    }

    // Each row names a date field by its enum value, which the test also uses as an index into its
    // array of dates.
    void wrongDateIsNeverStored_data()
    {
        QTest::addColumn<int>("wrong");
        QTest::newRow("birthday") << int(PayerService::DateField::Birthday);
        QTest::newRow("in") << int(PayerService::DateField::InDate);
        QTest::newRow("out") << int(PayerService::DateField::OutDate);
    }
    void wrongDateIsNeverStored()
    {
        QFETCH(int, wrong);
        Payers p;
        p.qy().locate("busno", "A1");
        // busnm is changed after startChange so that the test can check this change survives the
        // refused save.
        QVERIFY(p.service().startChange());
        p.qy().fieldByName("busnm").setValue("changed");
        // The details set blood to A and carry a birthday, an in-date and no out-date.
        Details d{"A", DateInput::of(QDate(1990, 5, 6)), DateInput::of(QDate(2020, 1, 2)), DateInput::none()};
        // The array follows the order of the DateField values, so the row's enum value picks which
        // date to spoil.
        DateInput *dates[] = {&d.birthday, &d.inDate, &d.outDate};
        *dates[wrong] = DateInput::of(QDate()); // typed, not a date
        try {
            p.service().postOrCancel(d);
            QFAIL("saved with a wrong date");
        } catch (const PayerService::DateRefused &e) {
            // The refusal reports which field held the wrong date.
            QCOMPARE(int(e.field()), wrong);
            QCOMPARE(e.message(), QString::fromUtf8("輸入錯誤日期"));
        }
        // Nothing was assigned: the row still holds what it had, and it is still being changed.
        QCOMPARE(p.qy().state(), Dataset::State::Edit);
        // Blood is still O rather than the details' A, so no detail was applied before the date
        // check.
        QCOMPARE(p.qy().fieldByName("blood").asString(), QString("O"));
        QVERIFY(p.qy().fieldByName("birthday").isNull());
        *dates[wrong] = DateInput::none();
        // With the wrong date set to none, the same details save; that date is stored as NULL and
        // the others as given.
        p.service().postOrCancel(d);
        QCOMPARE(queryRows(p.db(), "select busnm, blood, birthday, indate, outdate from empl where busno = 'A1'"),
                 QStringList({wrong == 0 ? "changed|A|NULL|2020-01-02|NULL"
                              : wrong == 1 ? "changed|A|1990-05-06|NULL|NULL"
                                           : "changed|A|1990-05-06|2020-01-02|NULL"}));
        QVERIFY(!p.db().inTransaction());
    }

    void newPayerCodeStep()
    {
        Payers p;
        Conditions c;
        c.name = QString::fromUtf8("陳");
        p.service().search(c);
        // startNew drops the name condition, so the five payers plus the appended row make six,
        // and it opens a transaction.
        p.service().startNew();
        // A new payer starts on the whole list.
        QCOMPARE(p.qy().recordCount(), 6);
        QVERIFY(p.db().inTransaction());
        Details d{"O", {}, {}, {}};
        // With no code typed yet, takeNewCode throws SilentAbort.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, p.service().takeNewCode(d));
        p.qy().fieldByName("busno").setValue("E5");
        // Once a code is typed, the row is stored at once with the details' blood, and the dataset
        // goes back to editing it with the inserting flag set.
        p.service().takeNewCode(d);
        QCOMPARE(p.qy().state(), Dataset::State::Edit);
        QVERIFY(p.dm().edit.InsertingFlag);
        QCOMPARE(p.qy().fieldByName("busno").asString(), QString("E5"));
        QCOMPARE(queryRows(p.db(), "select busno, blood from empl where busno = 'E5'"), QStringList({"E5|O"}));
        // The details go with a save; a cancel of the stored new payer is a delete.
        p.qy().cancel();
        // deleteCurrent removes E5 and ends both the transaction and the edit ownership, as the
        // checks that follow show.
        p.service().deleteCurrent(d);
        QCOMPARE(queryRows(p.db(), "select count(*) from empl where busno = 'E5'"), QStringList({"0"}));
        QVERIFY(!p.db().inTransaction());
        QVERIFY(!p.dm().edit.EditOwner);
    }

    void takenCodeIsRefused()
    {
        Payers p;
        p.service().startNew();
        // Past the field check (as a save straight from the code edit would be).
        p.qy().fieldByName("busno").setValue("Z9");
        // E5 is not involved here; Z9 is stored by a separate statement after it was typed, so the
        // clash appears only when the save checks the code.
        p.db().execute("insert into empl (busno) values ('Z9')");
        try {
            p.service().postOrCancel(Details{});
            QFAIL("a taken code was saved");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString::fromUtf8("編號不可重複"));
        }
        // After the refusal the dataset is still in Insert, and the stored row remains the only
        // Z9.
        QCOMPARE(p.qy().state(), Dataset::State::Insert);
        QCOMPARE(queryRows(p.db(), "select count(*) from empl where busno = 'Z9'"), QStringList({"1"}));
        // cancel is still needed to end the transaction that the new row opened.
        p.service().cancel();
        QVERIFY(!p.db().inTransaction());
    }

    void cancelLeavesNoTransactionOpen()
    {
        Payers p;
        // A change, an unsaved new row, and a blank-coded save each end with nothing open.
        p.service().startChange();
        p.qy().fieldByName("busnm").setValue("dropped");
        QVERIFY(p.db().inTransaction());
        // cancel rolls the change back, so A1's name in the database is unchanged.
        p.service().cancel();
        QVERIFY(!p.db().inTransaction());
        QVERIFY(!p.dm().edit.EditOwner);
        QCOMPARE(queryRows(p.db(), "select busnm from empl where busno = 'A1'"),
                 QStringList({QString::fromUtf8("王大明")}));

        p.service().startNew();
        p.service().cancel();
        QVERIFY(!p.db().inTransaction());

        p.service().startNew();
        // A new row saved without a code is dropped rather than stored: the dataset returns to
        // browsing, and there are still five payers.
        p.service().postOrCancel(Details{});
        QCOMPARE(p.qy().state(), Dataset::State::Browse);
        QVERIFY(!p.db().inTransaction());
        QCOMPARE(queryRows(p.db(), "select count(*) from empl"), QStringList({"5"}));
    }

    void cancelLeavesAnotherWindowsEditAlone()
    {
        Payers p;
        p.service().startChange();
        // Another window takes over the pending edit (its insert resets the owner and opens its own).
        p.dm().ResetEditState();
        p.dm().QySubjId.open();
        p.dm().QySubjId.append();
        // QySubjId's append has made that dataset the edit owner.
        QVERIFY(p.dm().edit.ownedBy(p.dm().QySubjId));
        // The service's cancel leaves an edit it does not own untouched: that edit and its
        // transaction stay open until QySubjId's own cancel.
        p.service().cancel();
        QVERIFY(p.dm().edit.ownedBy(p.dm().QySubjId));
        QVERIFY(p.db().inTransaction());
        p.dm().QySubjId.cancel();
        QVERIFY(!p.db().inTransaction());
    }

    // B2 is deleted even though a journal row and user1 both refer to it.
    void deleteIgnoresReferences()
    {
        Payers p;
        p.db().execute("insert into inpay (indexs, sdate, busno, imoney, omoney, amoney) values (1, '2024-01-01', 'B2', 1, 0, 1)");
        p.db().execute("update user1 set busno = 'B2'");
        p.qy().locate("busno", "B2");
        p.service().deleteCurrent(Details{});
        QCOMPARE(p.codes(), QStringList({"A1", "B20", "C3", "D4"}));
        QVERIFY(!p.db().inTransaction());
        QVERIFY(!p.dm().edit.EditOwner);
    }
};

QTEST_MAIN(TestPayerService)
#include "tst_PayerService.moc"
