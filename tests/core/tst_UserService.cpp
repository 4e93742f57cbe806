/*
 * Runs UserService against a data module built by the fixture, whose first user is already stored.
 * It checks that the number check ignores the row the user data set is positioned on and that
 * names are looked up trimmed. It also checks that saving and deleting leave no transaction open
 * and that both reach the database.
 */
#include "core/UserService.h"
#include "core/TDaM1.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"

#include <QTest>

class TestUserService : public QObject {
    Q_OBJECT
private slots:
    // A number is taken when another user holds it; the user being edited does not count.
    void numberTakenAndName()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create(); // the first user, VOSK
        dm.DB1.execute("insert into user1 (user_number, user_name, indexs) values ('U2', ' Lee ', 2)");
        dm.QyUser.reopen();
        UserService users(dm);
        QVERIFY(dm.QyUser.locate("user_number", "U2"));
        // After locate, U2 is the current row, so its own number does not count as taken.
        QVERIFY(!users.numberTaken("U2"));
        QVERIFY(users.numberTaken("VOSK"));
        QVERIFY(!users.numberTaken("U3"));
        QCOMPARE(users.userName("U2"), QString("Lee"));
        QCOMPARE(users.userName("U3"), QString());
        QCOMPARE(users.userName("  "), QString());
    }

    void saveAndDelete()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        UserService users(dm);
        Dataset &u = dm.QyUser;
        u.append();
        u.fieldByName("user_number").setValue("VOSK");
        // A taken number refuses the save and leaves the row in insert state, so the number can be
        // changed and the save retried.
        QCOMPARE(users.save(true), TDaM1::RowSave::CodeTaken);
        QCOMPARE(u.state(), Dataset::State::Insert);
        u.fieldByName("user_number").setValue("U2");
        QCOMPARE(users.save(true), TDaM1::RowSave::Saved);
        QVERIFY(!dm.DB1.inTransaction());
        QVERIFY(u.locate("user_number", "VOSK"));
        dm.edit.InsertingFlag = true;
        users.deleteCurrent();
        QVERIFY(!dm.edit.InsertingFlag);
        QVERIFY(!dm.DB1.inTransaction());
        // After reconnecting, the query sees only what was committed: the insert of U2 and the
        // delete of the fixture's first user.
        dm.DB1.reconnect();
        QCOMPARE(queryRows(dm.DB1, "select user_number from user1"), QStringList({"U2"}));
    }
};

QTEST_MAIN(TestUserService)
#include "tst_UserService.moc"
