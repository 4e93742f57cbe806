/*
 * Tests the data module's single pending edit: which dataset owns it, the DB1 transaction it
 * opens, and the key and relocate state it records. Each test builds a module through
 * DataModuleFixture and seeds tables with raw SQL. It then drives datasets through append, edit,
 * post, cancel, remove or the services. Last, it checks the edit owner, the transaction, and what
 * a reconnect or a second connection reads back. Reconnecting before a query drops any open
 * transaction, so the count shows only what was committed.
 */
#include "core/TDaM1.h"
#include "core/UserService.h"
#include "journal/JournalService.h"
#include "journal/PayerService.h"
#include "journal/TagService.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/TestRoutines.h"

#include <QTest>

namespace {
// Closing and reopening makes the dataset re-read its query, so rows inserted with raw SQL after
// it was opened are seen; the key and placeholder tests depend on it.
void openFresh(Dataset &d)
{
    d.close();
    d.open();
}

// One row in each master, the first user, and three journal entries tagged "A" (balances 100, 70, 90).
struct Books {
    // Settings fix Gregorian dates and 2 decimals. The amoney column holds the running balance:
    // 100, then 100-30=70, then 70+20=90. The journal save case recomputes it after changing the
    // first entry. Only the first entry carries a tag list, which the tag rename case expects to
    // be rewritten.
    Books() : f(QStringLiteral("[SYSTEM]\nDateValue=1\nDecimals=2\n"))
    {
        f.create();
        db().execute("insert into subjid (subjno, subjnm, indexs) values ('S1', 'old', 1)");
        db().execute("insert into empl (busno, busnm) values ('P1', 'old')");
        db().execute("insert into inpaytag (tagnm, indexs) values ('A', 1)");
        db().execute("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, amoney, indexs, stab) values "
                     "('2024-03-01', '202403010001', 'S1', 100, 0, 'P1', 100, 1, :tags), "
                     "('2024-03-02', '202403020001', 'S1', 0, 30, 'P1', 70, 2, ''), "
                     "('2024-03-03', '202403030001', 'S1', 20, 0, 'P1', 90, 3, '')",
                     {{"tags", storedTagList("/A/")}});
        // Every dataset is reopened after the inserts, so each starts on the seeded rows rather
        // than on what it read at creation.
        for (Dataset *d : {&dm().QySubjId, &dm().QyEmpl, &dm().QyUser, &dm().Qyinpaytag, &dm().QyInPay})
            openFresh(*d);
    }
    TDaM1 &dm() { return f.dm(); }
    Database &db() { return dm().DB1; }

    DataModuleFixture f;
};
} // namespace

class TestTDaM1Edit : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a dataset, SQL run before the append, and the expected new indexs. The key is
    // one above the largest existing key, so 7.5 gives 8.5; it is 1 when the table is empty or
    // holds only NULL keys. The rows that add 2 or 0 beside 7.5 show the maximum is used, not the
    // last row or a count.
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
    // Append is expected to do more than set the key. The dataset becomes the edit owner, DB1
    // opens a transaction, and the module records "indexs" as key field, the new value as key and
    // a pending relocate.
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

    // A new journal row takes its payer from edit.CurrentBusno, and gets empty strings rather than
    // NULL for mno and stab, and 0 rather than NULL for both amounts.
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
    // With 'A' and 'C' seeded, the dataset is expected at row 1 on 'B' after the post, which shows
    // it was re-read and moved to the new row. Owner, transaction, key and relocate state must all
    // be cleared. For subjects, the stored key must be a real 3, one above the larger of 1 and 2,
    // and not text.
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
    // The first append and post store one blank row. The second append deletes it, so the visible
    // count grows only by the new row. After the cancel the count is back to before, and the blank
    // is still gone after a reconnect: the delete was committed rather than undone with the
    // cancelled insert.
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

    // The append on QyEmpl opens a transaction that the cancel must end. After reconnect, empl is
    // empty but the tag inserted after the cancel survives, since no transaction was left open to
    // hold it.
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

    // An edit whose owner another window reset leaves no transaction open once cancelled, and the guards
    // wait only for a row being typed: a transaction that holds none is committed before they go on.
    void nothingWaitsForAnEditThatIsGone()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid(subjno, subjnm, indexs) values('S1', 'old', 1)");
        openFresh(dm.QySubjId);
        dm.QySubjId.edit();
        dm.ResetEditState();
        // Resetting the edit state does not end the row still in edit. RefuseWhileChangePending
        // still raises an error and the transaction stays open until the dataset's own cancel ends
        // it.
        QVERIFY(!appErrorOf([&] { dm.RefuseWhileChangePending(); }).isEmpty());
        QVERIFY(dm.DB1.inTransaction());
        dm.QySubjId.cancel();
        QVERIFY(!dm.DB1.inTransaction());
        QVERIFY(!dm.ChangePending());

        // A transaction started by StartTrans that holds only a blank-row delete does not block.
        // RefuseWhileChangePending returns no error and commits it, so after reconnect only S1
        // remains.
        dm.DB1.execute("insert into subjid(subjno, subjnm, indexs) values('', 'blank', 2)");
        dm.StartTrans();
        dm.DB1.execute("delete from subjid where subjno = ''");
        QCOMPARE(appErrorOf([&] { dm.RefuseWhileChangePending(); }), QString());
        QVERIFY(!dm.DB1.inTransaction());
        dm.DB1.reconnect();
        QCOMPARE(queryRows(dm.DB1, "select subjno from subjid"), QStringList({"S1"}));
    }

    // Only the dataset that opened the pending edit closes it; another one's post is stored by itself.
    void onlyTheOwnerClosesThePendingEdit()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid(subjno, subjnm, indexs) values('S1', 'old', 1)");
        dm.DB1.execute("insert into empl(busno, busnm) values('P1', 'old')");
        openFresh(dm.QySubjId);
        openFresh(dm.QyEmpl);
        // QySubjId's edit takes ownership. QyEmpl's edit and post while it is owned neither take
        // ownership nor leave a transaction open, so that change is committed alone, before
        // QySubjId's own post ends the edit.
        dm.QySubjId.edit();
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));
        dm.QyEmpl.edit();
        dm.QyEmpl.fieldByName("busnm").setValue("new");
        dm.QyEmpl.post();
        QVERIFY(DaM1->edit.ownedBy(DaM1->QySubjId));
        QVERIFY(!DaM1->DB1.inTransaction());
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
        // The trigger aborts any insert whose subjno is 'BAD', so post throws an AppError carrying
        // the trigger's message. Afterwards no transaction is open and nothing is stored. The
        // dataset is still inserting and still owns the edit, so setting 'OK' and posting again
        // stores one row with key 1 from the original append.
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

    // However the owner's row stops being edited (its commit failing after the write, a close while it
    // is typed, a delete the database refuses), the pending edit ends with it: the next window's edit
    // owns one of its own, in a transaction that its save commits.
    void pendingEditEndsWithItsRow_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("commit fails after the write") << "commit";
        QTest::newRow("closed while typed") << "close";
        QTest::newRow("delete refused") << "delete";
        QTest::newRow("tag delete refused") << "tag delete";
    }
    void pendingEditEndsWithItsRow()
    {
        QFETCH(QString, route);
        Books b;
        TDaM1 &dm = b.dm();
        // The tag delete route needs Qyinpaytag as the owner, because TagService deletes the
        // current tag; every other route uses QySubjId.
        Dataset &owner = route == "tag delete" ? dm.Qyinpaytag : dm.QySubjId;
        if (route == "commit") {
            // Commits after an insert into subjid are made to fail, so the post reports an error
            // after the write.
            failCommitsOfInsertsInto(b.db(), "subjid");
            owner.append();
            owner.fieldByName("subjno").setValue("S2");
            QVERIFY(!appErrorOf([&] { owner.post(); }).isEmpty());
        } else if (route == "close") {
            owner.append();
            owner.close();
        } else {
            // The "refuse" trigger aborts every delete from the owner's update table, so both
            // DeleteCurrentRow and deleteTag fail with "in use".
            b.db().execute(QString("create trigger refuse before delete on %1 begin select raise(abort, 'in use'); end")
                               .arg(owner.updateTable()));
            const auto remove = [&] {
                if (route == "delete")
                    dm.DeleteCurrentRow(owner);
                else
                    TagService(dm).deleteTag();
            };
            QVERIFY(appErrorOf(remove).contains("in use"));
        }
        // Whichever way the row stopped, no edit, owner, key, relocate or transaction may remain.
        QVERIFY(!owner.isEditing());
        QVERIFY(!dm.edit.EditOwner);
        QVERIFY(dm.keyValue().isEmpty() && !dm.relocateDue());
        QVERIFY(!dm.DB1.inTransaction());

        // A later journal edit must then own a fresh pending edit with its own transaction, and
        // its post must commit and clear it.
        dm.QyInPay.edit();
        QVERIFY(dm.edit.ownedBy(dm.QyInPay));
        QVERIFY(dm.DB1.inTransaction());
        dm.QyInPay.fieldByName("remark").setValue("later");
        dm.QyInPay.post();
        QVERIFY(!dm.edit.EditOwner);
        QVERIFY(!dm.DB1.inTransaction());
    }

    // A save made while another window owns the pending edit is stored when it is reported, whether a
    // service saves it or the dataset posts it (a grid leaving the row): a reader sees it, with the
    // journal's carry and a tag rename's lists, and the owner's save failing afterwards (ending the
    // whole transaction, as a full disk does) does not take it back.
    void saveBesideAnotherWindowsEditIsStoredAtOnce_data()
    {
        QTest::addColumn<QString>("saver");
        QTest::addColumn<bool>("service");
        for (const char *saver : {"payer", "subject", "user", "tag", "journal"}) {
            QTest::addRow("%s, service", saver) << saver << true;
            QTest::addRow("%s, post", saver) << saver << false;
        }
    }
    void saveBesideAnotherWindowsEditIsStoredAtOnce()
    {
        QFETCH(QString, saver);
        QFETCH(bool, service);
        Books b;
        TDaM1 &dm = b.dm();
        struct Case {
            Dataset *table;
            const char *field, *value;
            std::function<void()> save;
            QString stored; // the query of what the save stores
            QStringList expected;
        };
        // Each case names the dataset edited beside the owner, the field and text typed, the
        // service call that saves it, and a query with its expected rows. The journal case raises
        // the first income from 100 to 150, so the balances become 150, 150-30=120 and 120+20=140.
        // The tag case renames A to B, which must also rewrite the first entry's tag list.
        const Case c = saver == "payer"
            ? Case{&dm.QyEmpl, "busnm", "new", [&] { PayerService(dm).postOrCancel({}); }, "select busnm from empl", {"new"}}
            : saver == "subject"
            ? Case{&dm.QySubjId, "subjnm", "new", [&] { JournalService(dm).saveSubject(false); }, "select subjnm from subjid", {"new"}}
            : saver == "user"
            ? Case{&dm.QyUser, "user_name", "new", [&] { UserService(dm).save(false); }, "select user_name from user1", {"new"}}
            : saver == "tag"
            ? Case{&dm.Qyinpaytag, "tagnm", "B", [&] { TagService(dm).saveTag("B"); },
                   "select tagnm from inpaytag union all select stab from inpay where indexs = 1",
                   {"B", storedTagList("/B/")}}
            : Case{&dm.QyInPay, "imoney", "150", [&] { JournalService(dm).saveEntry({QDate(2024, 3, 1), QString()}); },
                   "select imoney, amoney from inpay order by indexs", {"150|150", "0|120", "20|140"}};
        // The owner is always a dataset other than the one saved. It is QySubjId inserting S9 when
        // the payer table is saved, and QyEmpl with a typed name otherwise.
        Dataset &owner = c.table == &dm.QyEmpl ? dm.QySubjId : dm.QyEmpl;
        if (&owner == &dm.QySubjId) {
            owner.append();
            owner.fieldByName("subjno").setValue("S9");
        } else {
            owner.edit();
            owner.fieldByName("busnm").setValue("typed");
        }
        QVERIFY(dm.edit.ownedBy(owner));
        c.table->edit();
        c.table->fieldByName(c.field).setText(c.value);
        if (service)
            c.save();
        else
            c.table->post();
        // Browse state shows the saved dataset left editing whether the service saved it or it was
        // posted directly.
        QCOMPARE(c.table->state(), Dataset::State::Browse);

        // A second connection on the fixture's dsn sees only committed data, so matching rows
        // prove the save was committed while the owner's transaction stayed open.
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(b.f.dsn);
        QCOMPARE(queryRows(reader, c.stored), c.expected);
        QVERIFY(dm.edit.ownedBy(owner) && owner.isEditing());

        // raise(rollback) aborts the owner's insert or update and ends the whole transaction. The
        // earlier save must still be visible on both connections.
        b.db().execute(QString("create trigger refuse before %1 on %2 begin select raise(rollback, 'disk full'); end")
                           .arg(&owner == &dm.QySubjId ? "insert" : "update", owner.updateTable()));
        QVERIFY(appErrorOf([&] { owner.post(); }).contains("disk full"));
        QVERIFY(!dm.DB1.inTransaction());
        QCOMPARE(queryRows(reader, c.stored), c.expected);
        QCOMPARE(queryRows(b.db(), c.stored), c.expected);
    }

    void deleteEndsPendingEdit()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        dm.DB1.execute("insert into subjid(subjno, indexs) values('S1', 1)");
        openFresh(dm.QySubjId);
        // InsertingFlag and a transaction are set up by hand. The remove must clear both the owner
        // and the flag. After CommitTrans the row is gone and no transaction remains.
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

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestTDaM1Edit)
#include "tst_TDaM1Edit.moc"
