#include "journal/JournalService.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/TestRoutines.h"
#include "support/UnwritableFile.h"

#include <QFile>
#include <QTest>
#include <memory>

namespace {

const QString SubjectRefused = QString::fromUtf8("輸入資料錯誤");

// A started data module with two subjects, two payers, three tags and the journal open.
struct Books {
    Books() : f(QStringLiteral("[SYSTEM]\nDateValue=1\nDecimals=2\n"))
    {
        f.create();
        db().execute("insert into subjid (subjno, subjnm, indexs) values ('A01', 'rent', 1), ('B02', 'pay', 2)");
        db().execute("insert into empl (busno, busnm) values ('B2', 'Chen'), ('A1', 'Wang')");
        db().execute("insert into inpaytag (tagnm, indexs) values ('food', 2), ('bus', 1), ('ink', 3)");
        pay().open();
    }
    TDaM1 &dm() { return f.dm(); }
    Database &db() { return dm().DB1; }
    Dataset &pay() { return dm().QyInPay; }
    Field &field(const char *name) { return pay().fieldByName(QString::fromLatin1(name)); }
    QStringList rows(const char *columns = "sdate, mno, subjno, imoney, busno, amoney")
    {
        return queryRows(db(), QStringLiteral("select %1 from inpay order by indexs").arg(QLatin1String(columns)));
    }
    // Rows as saved entries: 1 March income 100, 2 March expense 30, 3 March income 20.
    void threeEntries()
    {
        db().execute("insert into inpay (sdate, mno, subjno, imoney, omoney, busno, amoney, indexs) values "
                     "('2024-03-01', '202403010001', 'A01', 100, 0, 'A1', 100, 1), "
                     "('2024-03-02', '202403020001', 'A01', 0, 30, 'A1', 70, 2), "
                     "('2024-03-03', '202403030001', 'A01', 20, 0, 'A1', 90, 3)");
        pay().reopen();
    }
    void newEntry(const QString &subject, const QString &income)
    {
        dm().ResetEditState();
        pay().append();
        field("subjno").setValue(subject);
        field("imoney").setText(income);
    }
    bool transactionOpen() { return db().inTransaction(); }

    DataModuleFixture f;
};

} // namespace

class TestJournalService : public QObject {
    Q_OBJECT
private slots:
    void newEntriesGetTheDaysNumbersPayerAndBalance()
    {
        Books b;
        JournalService js(b.dm());
        b.newEntry("A01", "100");
        js.saveEntry({QDate(2024, 3, 5), QStringLiteral("A1       Wang")});
        b.newEntry("B02", "25.5");
        js.saveEntry({QDate(2024, 3, 5), QString()}); // no payer chosen: the user's default stays
        QCOMPARE(b.rows(), QStringList({"2024-03-05|202403050001|A01|100|A1|100",
                                        "2024-03-05|202403050002|B02|25.5||125.5"}));
        QCOMPARE(b.pay().state(), Dataset::State::Browse);
        QVERIFY(!b.transactionOpen());
        QCOMPARE(js.currentBalance(), 125.5);
    }

    // An edit keeps its date and number (the dialog's date is for new entries only) and carries its
    // change into the later balances.
    void editKeepsNumberAndCarries()
    {
        Books b;
        b.threeEntries();
        JournalService js(b.dm());
        QCOMPARE(js.currentBalance(), 90.0);
        b.pay().moveTo(0);
        b.pay().edit();
        b.field("imoney").setText("150");
        js.saveEntry({QDate(2030, 1, 1), QStringLiteral("B2       Chen")});
        QCOMPARE(b.rows(), QStringList({"2024-03-01|202403010001|A01|150|B2|150",
                                        "2024-03-02|202403020001|A01|0|A1|120",
                                        "2024-03-03|202403030001|A01|20|A1|140"}));
        QVERIFY(!b.transactionOpen());
        QCOMPARE(js.currentBalance(), 140.0);
    }

    // No entry is saved without a valid date and a subject that exists, an existing one included;
    // a refusal writes nothing and leaves what was typed.
    void refusedEntriesChangeNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("change"); // "no date", "no subject", "subject gone"
        QTest::addColumn<int>("field");
        QTest::newRow("new, no date") << false << "no date" << int(JournalService::EntryField::Date);
        QTest::newRow("new, no subject") << false << "no subject" << int(JournalService::EntryField::Subject);
        QTest::newRow("new, subject gone") << false << "subject gone" << int(JournalService::EntryField::Subject);
        QTest::newRow("existing, no date") << true << "no date" << int(JournalService::EntryField::Date);
        QTest::newRow("existing, subject cleared") << true << "no subject" << int(JournalService::EntryField::Subject);
        QTest::newRow("existing, subject gone") << true << "subject gone" << int(JournalService::EntryField::Subject);
    }
    void refusedEntriesChangeNothing()
    {
        QFETCH(bool, existing);
        QFETCH(QString, change);
        QFETCH(int, field);
        Books b;
        b.threeEntries();
        QDate date(2024, 3, 5);
        if (existing) {
            if (change == "no date")
                b.db().execute("update inpay set sdate = NULL where indexs = 2");
            b.pay().reopen();
            b.pay().moveTo(1);
            b.pay().edit();
            b.field("imoney").setText("7");
        } else {
            b.newEntry("A01", "7");
            if (change == "no date")
                date = QDate();
        }
        if (change == "no subject")
            b.field("subjno").setValue(QString());
        if (change == "subject gone")
            b.db().execute("delete from subjid where subjno = 'A01'");
        const QStringList before = b.rows("sdate, mno, subjno, imoney, amoney");
        const Dataset::State state = b.pay().state();
        try {
            JournalService(b.dm()).saveEntry({date, QString()});
            QFAIL("the entry was saved");
        } catch (const JournalService::EntryRefused &e) {
            QCOMPARE(int(e.field()), field);
            QCOMPARE(e.kind(), AppError::Kind::Warning);
            if (field == int(JournalService::EntryField::Subject))
                QCOMPARE(e.message(), SubjectRefused);
        }
        QCOMPARE(b.rows("sdate, mno, subjno, imoney, amoney"), before);
        QCOMPARE(b.pay().state(), state);
        QCOMPARE(b.field("imoney").asFloat(), 7.0);
        QCOMPARE(b.field("mno").asString(), existing ? QString("202403020001") : QString());
    }

    // A write refused by the database, and a carry that fails after the row's own write: both roll
    // back whole and leave the entry as typed, to be saved again. The database may undo the failing
    // statement alone (RAISE(ABORT)) or end the whole transaction itself (RAISE(ROLLBACK), as a full
    // disk does); either way nothing of the save is stored and the retry stores the entry once, under
    // one voucher number, in a transaction of its own.
    void failedSaveRollsBackAndKeepsTheInput_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("trigger");
        const QString newRow = "CREATE TRIGGER refuse BEFORE INSERT ON inpay WHEN NEW.remark = 'boom' "
                               "BEGIN SELECT RAISE(%1, 'refused by test'); END";
        const QString carry = "CREATE TRIGGER refuse BEFORE UPDATE OF amoney ON inpay WHEN OLD.indexs = 3 "
                              "BEGIN SELECT RAISE(%1, 'refused by test'); END";
        for (const char *raise : {"ABORT", "ROLLBACK"}) {
            QTest::addRow("new row refused, %s", raise) << false << newRow.arg(raise);
            QTest::addRow("carry refused, %s", raise) << true << carry.arg(raise);
        }
    }
    void failedSaveRollsBackAndKeepsTheInput()
    {
        QFETCH(bool, existing);
        QFETCH(QString, trigger);
        Books b;
        b.threeEntries();
        b.db().execute(trigger);
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(b.f.dsn);
        const char *columns = "mno, imoney, busno, amoney, coalesce(remark, '')";
        const auto stored = [&] { return queryRows(reader, QStringLiteral("select %1 from inpay order by indexs").arg(columns)); };
        const QStringList before = stored();
        if (existing) {
            b.pay().moveTo(0);
            b.pay().edit();
            b.field("imoney").setText("150");
        } else {
            b.newEntry("B02", "150");
        }
        b.field("remark").setValue(QStringLiteral("boom"));
        const JournalService::EntryInput input{QDate(2024, 3, 5), QStringLiteral("B2       Chen")};
        try {
            JournalService(b.dm()).saveEntry(input);
            QFAIL("the entry was saved");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("refused by test"), qPrintable(e.message()));
        }
        QCOMPARE(stored(), before);
        QCOMPARE(b.rows(columns), before);
        QCOMPARE(b.pay().state(), existing ? Dataset::State::Edit : Dataset::State::Insert);
        QVERIFY(b.dm().edit.ownedBy(b.pay()));
        QCOMPARE(b.field("remark").asString(), QString("boom"));
        QCOMPARE(b.field("imoney").asFloat(), 150.0);
        QCOMPARE(b.field("subjno").asString(), existing ? QString("A01") : QString("B02"));
        QCOMPARE(b.field("mno").asString(), existing ? QString("202403010001") : QString());
        QCOMPARE(b.field("amoney").asFloat(), existing ? 100.0 : 0.0); // the balance as stored

        b.db().execute("DROP TRIGGER refuse");
        JournalService(b.dm()).saveEntry(input);
        QVERIFY(!b.transactionOpen());
        const QStringList saved = existing
            ? QStringList({"202403010001|150|B2|150|boom", "202403020001|0|A1|120|", "202403030001|20|A1|140|"})
            : QStringList({"202403010001|100|A1|100|", "202403020001|0|A1|70|", "202403030001|20|A1|90|",
                           "202403050001|150|B2|240|boom"});
        QCOMPARE(stored(), saved);
        // The connection is itself again: the next entry, and a cancelled one, are theirs alone.
        b.newEntry("A01", "5");
        JournalService(b.dm()).saveEntry(input);
        b.newEntry("A01", "7");
        b.pay().cancel();
        QVERIFY(!b.transactionOpen());
        QCOMPARE(stored().size(), saved.size() + 1);
        QCOMPARE(stored().last(), existing ? QString("202403050001|5|B2|145|") : QString("202403050002|5|B2|245|"));
        QCOMPARE(b.rows(columns), stored());
    }

    // A subject row whose commit failed after its write (as a full disk or an outside reader's lock fails
    // it) holds no pending edit afterwards: an entry changed next is still saved whole or not at all,
    // its carry failing included.
    void entryAfterAnotherRowsFailedCommitIsSavedWhole()
    {
        Books b;
        b.threeEntries();
        Database reader; // what is stored, whatever a transaction of the data module holds
        reader.open(b.f.dsn);
        const auto stored = [&] { return queryRows(reader, "select imoney, amoney from inpay order by indexs"); };
        failCommitsOfInsertsInto(b.db(), "subjid");
        Dataset &subjects = b.dm().QySubjId;
        subjects.open();
        subjects.append();
        QVERIFY(appErrorOf([&] { subjects.post(); }).contains("FOREIGN KEY"));
        QCOMPARE(subjects.state(), Dataset::State::Browse);

        b.db().execute("CREATE TRIGGER refuse BEFORE UPDATE OF amoney ON inpay WHEN OLD.indexs = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
        b.pay().moveTo(0);
        b.pay().edit();
        b.field("imoney").setText("150");
        const JournalService::EntryInput input{QDate(2024, 3, 5), QString()};
        QVERIFY(appErrorOf([&] { JournalService(b.dm()).saveEntry(input); }).contains("refused by test"));
        QCOMPARE(stored(), QStringList({"100|100", "0|70", "20|90"}));
        QCOMPARE(b.rows("imoney, amoney"), stored());

        b.db().execute("DROP TRIGGER refuse");
        JournalService(b.dm()).saveEntry(input);
        QVERIFY(!b.transactionOpen());
        QCOMPARE(stored(), QStringList({"150|150", "0|120", "20|140"}));
    }

    // The database file stops taking writes under the program (a failing disk, a drive remounted
    // read-only): the save's commit meets an I/O error and nothing of it is stored. The entry waits as
    // typed; while the file is still unwritable the retry is refused and runs nothing; once it is
    // writable the retry stores the whole save once: the row, and an edit's carry into later rows.
    void saveThatMetAnIoErrorIsStoredOnceByTheRetry_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new entry") << false;
        QTest::newRow("edit with later rows") << true;
    }
    void saveThatMetAnIoErrorIsStoredOnceByTheRetry()
    {
        QFETCH(bool, existing);
        Books b;
        b.threeEntries();
        const char *columns = "mno, imoney, omoney, amoney";
        const QStringList before = b.rows(columns);
        if (existing) {
            b.pay().moveTo(1);
            b.pay().edit();
            b.field("omoney").setText("44");
        } else {
            b.newEntry("B02", "40");
        }
        const JournalService::EntryInput input{QDate(2024, 3, 5), QString()};
        const QString file = b.f.folder.file("db1.mdb");
        auto unwritable = std::make_unique<UnwritableFile>(file);
        qInfo("the database file is %s", qPrintable(unwritable->how()));
        try {
            JournalService(b.dm()).saveEntry(input);
            QFAIL("the entry was saved");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("disk I/O error"), qPrintable(e.message()));
        }
        const auto waitsAsTyped = [&] {
            QCOMPARE(b.pay().state(), existing ? Dataset::State::Edit : Dataset::State::Insert);
            QVERIFY(b.dm().edit.ownedBy(b.pay()));
            QVERIFY(!b.transactionOpen());
            QCOMPARE(b.field("omoney").asFloat(), existing ? 44.0 : 0.0);
            QCOMPARE(b.field("imoney").asFloat(), existing ? 0.0 : 40.0);
            QCOMPARE(b.field("mno").asString(), existing ? QString("202403020001") : QString());
            QCOMPARE(b.pay().recordCount(), 3 + (existing ? 0 : 1));
        };
        waitsAsTyped();
        try {
            JournalService(b.dm()).saveEntry(input);
            QFAIL("the entry was saved on a file that takes no writes");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(QString::fromUtf8("資料庫無法讀寫")), qPrintable(e.message()));
        }
        waitsAsTyped();
        QVERIFY(QFile::exists(file + "-journal")); // nothing ran that could have read past it

        unwritable.reset();
        JournalService(b.dm()).saveEntry(input);
        QVERIFY(!b.transactionOpen());
        QVERIFY(!QFile::exists(file + "-journal"));
        Database reader; // what is stored
        reader.open(b.f.dsn);
        const QStringList stored = queryRows(reader, QStringLiteral("select %1 from inpay order by indexs").arg(columns));
        QCOMPARE(stored, existing ? QStringList({"202403010001|100|0|100", "202403020001|0|44|56", "202403030001|20|0|76"})
                                  : before + QStringList({"202403050001|40|0|130"}));
        QCOMPARE(b.pay().state(), Dataset::State::Browse);
        QCOMPARE(b.pay().recordCount(), stored.size());
        QCOMPARE(b.pay().fieldByName("amoney").valueAt(stored.size() - 1).toDouble(), existing ? 76.0 : 130.0);
        // The next entry takes the next number: nothing of the lost attempt is left behind.
        b.newEntry("A01", "5");
        JournalService(b.dm()).saveEntry(input);
        QCOMPARE(queryRows(reader, "select mno from inpay order by indexs").last(),
                 existing ? QString("202403050001") : QString("202403050002"));
    }

    void deleteCarriesTheAmountOut()
    {
        Books b;
        b.threeEntries();
        JournalService js(b.dm());
        b.pay().moveTo(1);
        js.deleteEntry();
        QCOMPARE(b.rows("mno, amoney"), QStringList({"202403010001|100", "202403030001|120"}));
        QCOMPARE(b.field("mno").asString(), QString("202403030001"));
        QVERIFY(!b.transactionOpen());
        QCOMPARE(js.currentBalance(), 120.0);
    }

    // The file stops taking writes under the program: the delete's commit meets an I/O error and
    // nothing is deleted. The window's dataset still stands on the row the user chose, and the retry,
    // once the file is writable, deletes that row (an entry with its carry), not the one after it.
    void failedDeleteIsRetriedOnTheChosenRow_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::newRow("journal entry") << true;
        QTest::newRow("subject") << false;
    }
    void failedDeleteIsRetriedOnTheChosenRow()
    {
        QFETCH(bool, entry);
        Books b;
        b.threeEntries();
        b.db().execute("insert into subjid (subjno, subjnm, indexs) values ('C03', 'tax', 3)");
        Dataset &ds = entry ? b.pay() : b.dm().QySubjId;
        const QString key = entry ? "mno" : "subjno";
        const QString select = entry ? "select mno, amoney from inpay order by indexs" : "select subjno from subjid order by indexs";
        ds.reopen();
        ds.moveTo(1);
        const QString chosen = ds.fieldByName(key).asString();
        const QStringList before = queryRows(b.db(), select);
        const auto remove = [&] {
            if (entry)
                JournalService(b.dm()).deleteEntry();
            else
                JournalService(b.dm()).deleteSubject();
        };
        auto unwritable = std::make_unique<UnwritableFile>(b.f.folder.file("db1.mdb"));
        try {
            remove();
            QFAIL("the row was deleted");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains("disk I/O error"), qPrintable(e.message()));
        }
        QVERIFY(!b.transactionOpen());
        QVERIFY(!b.dm().edit.EditOwner);
        QCOMPARE(ds.fieldByName(key).asString(), chosen);

        unwritable.reset();
        QCOMPARE(queryRows(b.db(), select), before);
        QCOMPARE(ds.fieldByName(key).asString(), chosen);
        remove();
        QVERIFY(!b.transactionOpen());
        b.db().reconnect(); // only what was committed
        QCOMPARE(queryRows(b.db(), select), entry ? QStringList({"202403010001|100", "202403030001|120"})
                                                  : QStringList({"A01", "C03"}));
    }

    void listsForTheEntryDialog()
    {
        Books b;
        JournalService js(b.dm());
        QStringList payers;
        for (const JournalService::Payer &p : js.payers())
            payers << p.number + '=' + p.name;
        QCOMPARE(payers, QStringList({"A1=Wang", "B2=Chen"}));
        QCOMPARE(js.tagNames(), QStringList({"bus", "food", "ink"}));
        QCOMPARE(js.currentBalance(), 0.0);
    }

    // A code is taken when another row holds it; the row being edited does not count.
    void subjectCodeTaken()
    {
        Books b;
        Dataset &s = b.dm().QySubjId;
        JournalService js(b.dm());
        s.reopen();
        QVERIFY(s.locate("subjno", "A01"));
        QVERIFY(!js.subjectCodeTaken("A01"));
        QVERIFY(js.subjectCodeTaken("B02"));
        QVERIFY(!js.subjectCodeTaken("C03"));
        s.append();
        QVERIFY(js.subjectCodeTaken("A01"));
        s.cancel();
    }

    void subjectSaveAndDelete()
    {
        Books b;
        Dataset &s = b.dm().QySubjId;
        JournalService js(b.dm());
        s.reopen();
        s.append();
        s.fieldByName("subjno").setValue("B02");
        QCOMPARE(js.saveSubject(true), TDaM1::RowSave::CodeTaken);
        QCOMPARE(s.state(), Dataset::State::Insert); // left to the window to refuse
        s.fieldByName("subjno").setValue("C03");
        QCOMPARE(js.saveSubject(true), TDaM1::RowSave::Saved);
        QVERIFY(!b.transactionOpen());
        s.append();
        QCOMPARE(js.saveSubject(true), TDaM1::RowSave::Dropped); // no code: nothing stored
        QVERIFY(!b.transactionOpen());
        QVERIFY(s.locate("subjno", "A01"));
        js.deleteSubject();
        QVERIFY(!b.transactionOpen());
        b.db().reconnect();
        QCOMPARE(queryRows(b.db(), "select subjno from subjid order by subjno"), QStringList({"B02", "C03"}));
    }
};

QTEST_MAIN(TestJournalService)
#include "tst_JournalService.moc"
