#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"

#include <QTest>

namespace {
void openFresh(Dataset &d)
{
    d.close();
    d.open();
}
} // namespace

class TestTDaM1Edit : public QObject {
    Q_OBJECT
private slots:
    void newRowTakesNextKey_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<double>("key");
        QTest::newRow("subjects, empty") << "QySubjId" << "" << 1.0;
        QTest::newRow("subjects, largest 7.5") << "QySubjId" << "insert into subjid(subjno, indexs) values('A', 7.5), ('B', 2)" << 8.5;
        QTest::newRow("subjects, NULL keys only") << "QySubjId" << "insert into subjid(subjno, indexs) values('A', NULL)" << 1.0;
        QTest::newRow("users, empty") << "QyUser" << "delete from user1" << 1.0;
        QTest::newRow("users, largest 7.5") << "QyUser" << "update user1 set indexs = 7.5" << 8.5;
        QTest::newRow("tags, largest 7.5") << "Qyinpaytag" << "insert into inpaytag(tagnm, indexs) values('x', 7.5)" << 8.5;
        QTest::newRow("journal, empty") << "QyInPay" << "" << 1.0;
        QTest::newRow("journal, NULL keys only") << "QyInPay" << "insert into inpay(mno, indexs) values('1', NULL)" << 1.0;
        QTest::newRow("journal, largest 7.5") << "QyInPay" << "insert into inpay(mno, indexs) values('1', 7.5), ('2', 0)" << 8.5;
    }
    void newRowTakesNextKey()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, setup);
        QFETCH(double, key);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        if (!setup.isEmpty())
            dm.DB1.execute(setup);
        Dataset &d = *dm.datasetByName(dataset);
        openFresh(d);
        d.append();
        QCOMPARE(d.fieldByName("indexs").asFloat(), key);
        QVERIFY(DaM1->edit.ownedBy(d));
        QVERIFY(dm.DB1.inTransaction());
        QCOMPARE(dm.keyField(), QString("indexs"));
        QCOMPARE(dm.keyValue().toDouble(), key);
        QVERIFY(dm.relocateDue());
    }

    void newJournalRowDefaults()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into empl(busno, busnm) values('A1', 'Lee')");
        DaM1->edit.CurrentBusno = "A1";
        dm.QyInPay.open();
        dm.QyInPay.append();
        QCOMPARE(dm.QyInPay.fieldByName("busno").asString(), QString("A1"));
        for (const char *empty : {"mno", "stab"}) {
            QVERIFY2(!dm.QyInPay.fieldByName(empty).isNull(), empty);
            QVERIFY2(dm.QyInPay.fieldByName(empty).asString().isEmpty(), empty);
        }
        for (const char *zero : {"imoney", "omoney"}) {
            QVERIFY2(!dm.QyInPay.fieldByName(zero).isNull(), zero);
            QCOMPARE(dm.QyInPay.fieldByName(zero).asFloat(), 0.0);
        }
    }

    // The new row is committed, re-read and current; keys reach the database as numbers.
    void postedInsertIsCommittedAndCurrent_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QString>("setup");
        QTest::newRow("subject") << "QySubjId" << "subjno" << "insert into subjid(subjno, indexs) values('A', 1), ('C', 2)";
        QTest::newRow("payer") << "QyEmpl" << "busno" << "insert into empl(busno) values('A'), ('C')";
    }
    void postedInsertIsCommittedAndCurrent()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, keyColumn);
        QFETCH(QString, setup);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute(setup);
        Dataset &d = *dm.datasetByName(dataset);
        openFresh(d);
        d.last();
        d.append();
        d.fieldByName(keyColumn).setValue("B");
        d.post();
        QCOMPARE(d.currentRow(), 1);
        QCOMPARE(d.fieldByName(keyColumn).asString(), QString("B"));
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
        QVERIFY(dm.keyField().isEmpty() && dm.keyValue().isEmpty() && !dm.relocateDue());
        if (dataset == "QySubjId")
            QCOMPARE(queryRows(dm.DB1, "select typeof(indexs), indexs from subjid where subjno = 'B'"),
                     QStringList({"real|3"}));
    }

    // The windows post a blank row as a placeholder; the next insert removes it, and a cancel of that
    // insert keeps the removal and leaves no transaction open.
    void blankPlaceholderRemovedByNextInsert_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("blankRows");
        QTest::newRow("subjects") << "QySubjId" << "select count(*) from subjid where subjno is null or subjno = ''";
        QTest::newRow("users") << "QyUser" << "select count(*) from user1 where user_number is null or user_number = ''";
        QTest::newRow("tags") << "Qyinpaytag" << "select count(*) from inpaytag where tagnm is null or tagnm = ''";
    }
    void blankPlaceholderRemovedByNextInsert()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, blankRows);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        Dataset &d = *dm.datasetByName(dataset);
        openFresh(d);
        const int before = d.recordCount();
        d.append();
        d.post();
        QCOMPARE(queryRows(dm.DB1, blankRows), QStringList({"1"}));

        dm.ResetEditState();
        d.append();
        QCOMPARE(queryRows(dm.DB1, blankRows), QStringList({"0"}));
        QCOMPARE(d.recordCount(), before + 1); // the removed row is no longer shown
        d.cancel();
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(d.recordCount(), before);
        dm.DB1.reconnect();
        QCOMPARE(queryRows(dm.DB1, blankRows), QStringList({"0"}));
    }

    void cancelEndsPendingEdit()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.QyEmpl.append();
        dm.QyEmpl.fieldByName("busno").setValue("P1");
        QVERIFY(DaM1->DB1.inTransaction());
        dm.QyEmpl.cancel();
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
        QVERIFY(dm.keyField().isEmpty() && dm.keyValue().isEmpty() && !dm.relocateDue());
        // A statement run now stands by itself.
        dm.DB1.execute("insert into inpaytag(tagnm, indexs) values('t', 1)");
        dm.DB1.reconnect();
        QCOMPARE(queryRows(dm.DB1, "select tagnm from inpaytag"), QStringList({"t"}));
        QCOMPARE(queryRows(dm.DB1, "select count(*) from empl"), QStringList({"0"}));
    }

    // Only the dataset that opened the pending edit closes it; another one's post rides in its
    // transaction.
    void onlyTheOwnerClosesThePendingEdit()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid(subjno, subjnm, indexs) values('S1', 'old', 1)");
        dm.DB1.execute("insert into empl(busno, busnm) values('P1', 'old')");
        openFresh(dm.QySubjId);
        openFresh(dm.QyEmpl);
        dm.QySubjId.edit();
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));
        dm.QyEmpl.edit();
        dm.QyEmpl.fieldByName("busnm").setValue("new");
        dm.QyEmpl.post();
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));
        QVERIFY(DaM1->DB1.inTransaction());
        dm.QySubjId.fieldByName("subjnm").setValue("new");
        dm.QySubjId.post();
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
        dm.DB1.reconnect();
        QCOMPARE(queryRows(dm.DB1, "select subjnm from subjid union all select busnm from empl"),
                 QStringList({"new", "new"}));
    }

    // A failed write rolls back the pending edit's transaction, reaches the caller with the
    // database's message, and leaves the row to be corrected and posted again.
    void failedPostLeavesNothingWritten()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("create trigger nobad before insert on subjid when new.subjno = 'BAD' "
                       "begin select raise(abort, 'no BAD subjects'); end");
        openFresh(dm.QySubjId);
        dm.QySubjId.append();
        dm.QySubjId.fieldByName("subjno").setValue("BAD");
        try {
            dm.QySubjId.post();
            QFAIL("the post went through");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("no BAD subjects"), qPrintable(e.message()));
        }
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(queryRows(dm.DB1, "select count(*) from subjid"), QStringList({"0"}));
        QCOMPARE(dm.QySubjId.state(), Dataset::State::Insert);
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));

        dm.QySubjId.fieldByName("subjno").setValue("OK");
        dm.QySubjId.post();
        QVERIFY(!dm.DB1.inTransaction());
        QVERIFY(!DaM1->edit.EditOwner);
        QCOMPARE(queryRows(dm.DB1, "select subjno, indexs from subjid"), QStringList({"OK|1"}));
    }

    void deleteEndsPendingEdit()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid(subjno, indexs) values('S1', 1)");
        openFresh(dm.QySubjId);
        DaM1->edit.InsertingFlag = true;
        dm.StartTrans();
        dm.QySubjId.remove();
        QVERIFY(!DaM1->edit.EditOwner);
        QVERIFY(!DaM1->edit.InsertingFlag);
        dm.CommitTrans();
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(queryRows(dm.DB1, "select count(*) from subjid"), QStringList({"0"}));
    }
};

QTEST_MAIN(TestTDaM1Edit)
#include "tst_TDaM1Edit.moc"
