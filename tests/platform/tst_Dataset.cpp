/*
 * Exercises the Dataset cursor over one table through Qt Test. init() builds a fresh
 * DatabaseFixture with three item rows (a, b and c at k 1, 2 and 3), and cleanup() drops it, so no
 * test sees another's writes. makeItems() builds a writable dataset over the table ordered by k,
 * while rows() counts stored rows through the connection itself. Each test can therefore compare
 * what the dataset shows with what was really written. The tests drive the browse, insert and edit
 * states, event handlers, field hooks, transactions and recovery after rollbacks and I/O errors,
 * checking state, position and stored rows after each step.
 */
#include "support/DatabaseFixture.h"
#include "support/UnwritableFile.h"
#include "platform/Errors.h"
#include "platform/db/Dataset.h"

#include <QTest>
#include <functional>
#include <map>
#include <memory>

namespace {

// Ordering by k gives the row positions the tests rely on: with the fixture rows, index 0 is a, 1
// is b and 2 is c.
const QString kSelect = QStringLiteral("select * from item order by k");

// Every handler of the dataset appends its name to `log`.
void recordEvents(Dataset &ds, QStringList &log)
{
    // rec is a factory: each call captures one name and returns a handler that appends it, so the
    // log lists handlers in the order the dataset fires them; log is captured by reference and
    // must outlive the handlers' use.
    auto rec = [&log](const char *name) { return [&log, name](Dataset &) { log << QString::fromLatin1(name); }; };
    ds.beforeOpen = rec("beforeOpen");
    ds.afterOpen = rec("afterOpen");
    ds.beforeClose = rec("beforeClose");
    ds.afterClose = rec("afterClose");
    ds.beforeInsert = rec("beforeInsert");
    ds.onNewRecord = rec("onNewRecord");
    ds.afterInsert = rec("afterInsert");
    ds.beforeEdit = rec("beforeEdit");
    ds.afterEdit = rec("afterEdit");
    ds.beforePost = rec("beforePost");
    ds.afterPost = rec("afterPost");
    ds.beforeCancel = rec("beforeCancel");
    ds.afterCancel = rec("afterCancel");
    ds.beforeDelete = rec("beforeDelete");
    ds.afterDelete = rec("afterDelete");
    ds.beforeScroll = rec("beforeScroll");
    ds.afterScroll = rec("afterScroll");
}

} // namespace

// Qt Test calls init() before and cleanup() after every slot, once per data row for data-driven
// slots.
class TestDataset : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseFixture> fx;

    // Naming item as the update table is what lets edit() succeed; readOnlyDataset and the
    // read-only edit case show a dataset without one refusing. Only k, name, amount and day are
    // declared, name with width 10 to match its char(10) column, yet postWritesTheRow still reads
    // note by name after a post.
    std::unique_ptr<Dataset> makeItems()
    {
        auto ds = std::make_unique<Dataset>(fx->db);
        ds->setSql(kSelect);
        ds->setUpdateTable(QStringLiteral("item"));
        ds->addField(QStringLiteral("k"), Field::Type::Float);
        ds->addField(QStringLiteral("name"), Field::Type::String, 10);
        ds->addField(QStringLiteral("amount"), Field::Type::Float);
        ds->addField(QStringLiteral("day"), Field::Type::Date);
        return ds;
    }
    // Counts stored rows matching a raw SQL condition without going through the dataset; the
    // default 1=1 counts every row. The condition is pasted into the statement, so callers pass
    // literal text such as name = 'a'.
    int rows(const QString &where = QStringLiteral("1=1"))
    {
        return fx->db.scalar(QStringLiteral("select count(*) from item where ") + where).toInt();
    }
    // Reads row i's name through displayTextAt for every index below recordCount, giving the
    // dataset's whole order as it currently holds it.
    QStringList names(Dataset &ds)
    {
        QStringList out;
        Field &f = ds.fieldByName(QStringLiteral("name"));
        for (int i = 0; i < ds.recordCount(); ++i)
            out << f.displayTextAt(i);
        return out;
    }

private slots:
    // Every test starts from the same three rows, only a carrying a date. The amount check
    // rejecting negatives serves the failed-insert case, and note's default is what a posted
    // insert picks up though the dataset never sets it.
    void init()
    {
        fx = std::make_unique<DatabaseFixture>();
        fx->run({QStringLiteral("create table item(name char(10), amount float check(amount >= 0), day date, "
                                "k float, note varchar(20) default 'dflt')"),
                 QStringLiteral("create index itemk on item(k)"),
                 QStringLiteral("insert into item(name, amount, day, k) values ('a', 1, '2024-01-05', 1)"),
                 QStringLiteral("insert into item(name, amount, day, k) values ('b', 2, null, 2)"),
                 QStringLiteral("insert into item(name, amount, day, k) values ('c', 3, null, 3)")});
    }
    // Dropping the fixture after each test discards the table, so writes never carry into the next
    // test.
    void cleanup() { fx.reset(); }

    // Each row pairs space-separated dataset calls with the exact handler log they must produce.
    // Insert and append fire a scroll pair around onNewRecord, as the cursor moves to the new row.
    // prior on the first row fires beforeScroll but no afterScroll, since nothing moves. Leaving
    // an edited row posts before scrolling, and reopen logs afterScroll without beforeScroll.
    void eventOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("events");
        // L splits a handler list on single spaces into the expected QStringList.
        const auto L = [](const char *s) { return QString::fromLatin1(s).split(u' '); };
        QTest::newRow("append, post") << "append post"
                                      << L("beforeInsert beforeScroll onNewRecord afterInsert afterScroll beforePost afterPost");
        QTest::newRow("edit, post") << "edit post" << L("beforeEdit afterEdit beforePost afterPost");
        QTest::newRow("insert, cancel") << "insert cancel"
                                        << L("beforeInsert beforeScroll onNewRecord afterInsert afterScroll beforeCancel afterCancel");
        QTest::newRow("edit, cancel") << "edit cancel" << L("beforeEdit afterEdit beforeCancel afterCancel");
        QTest::newRow("delete") << "remove" << L("beforeDelete beforeScroll afterDelete afterScroll");
        QTest::newRow("next") << "next" << L("beforeScroll afterScroll");
        QTest::newRow("first on first row") << "first" << L("beforeScroll afterScroll");
        QTest::newRow("prior on first row") << "prior" << L("beforeScroll");
        QTest::newRow("edit, move away posts") << "edit next"
                                               << L("beforeEdit afterEdit beforePost afterPost beforeScroll afterScroll");
        QTest::newRow("reopen") << "reopen" << L("beforeClose afterClose beforeOpen afterOpen afterScroll");
    }
    // Handlers are attached only after open(), so the opening itself is not logged; the reopen row
    // logs both halves of what reopen() does.
    void eventOrder()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, events);
        auto ds = makeItems();
        ds->open();
        QStringList log;
        recordEvents(*ds, log);
        for (const QString &step : action.split(u' ')) {
            if (step == u"append") ds->append();
            else if (step == u"insert") ds->insert();
            else if (step == u"edit") ds->edit();
            else if (step == u"post") ds->post();
            else if (step == u"cancel") ds->cancel();
            else if (step == u"remove") ds->remove();
            else if (step == u"next") ds->next();
            else if (step == u"first") ds->first();
            else if (step == u"prior") ds->prior();
            else if (step == u"reopen") ds->reopen();
            // Whenever a step leaves the dataset editing, a value is typed into name, so a later
            // post or cancel has a change to write or drop.
            if (ds->isEditing())
                ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("x"));
        }
        // QCOMPARE on lists checks names and order together, so an extra, missing or swapped event
        // fails the row.
        QCOMPARE(log, events);
    }

    // Walks insert, edit and cancel against the stored table. After the appended row posts, the
    // dataset holds 4 records and stands on index 3, because k = 10 sorts after 1, 2 and 3.
    void postWritesTheRow()
    {
        auto ds = makeItems();
        ds->open();
        ds->append();
        ds->fieldByName(QStringLiteral("k")).setValue(10);
        // Two Chinese characters take four bytes of the two-byte code page, within name's width of
        // 10.
        ds->fieldByName(QStringLiteral("name")).setText(QStringLiteral("新的"));
        ds->fieldByName(QStringLiteral("day")).setValue(QDate(2024, 2, 29));
        ds->post();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        // amount was never assigned, so the stored row must hold NULL rather than zero.
        QCOMPARE(rows(QStringLiteral("name = '新的' and k = 10 and day = '2024-02-29' and amount is null")), 1);
        // an unassigned column takes the table's default; the row is re-read as stored
        QCOMPARE(ds->fieldByName(QStringLiteral("note")).asString(), QStringLiteral("dflt"));
        QVERIFY(ds->rowId().isValid());
        QCOMPARE(ds->recordCount(), 4);
        QCOMPARE(ds->currentRow(), 3);

        ds->first();
        ds->edit();
        // setText parses the text into the float field. The checks below find amount = 7.25 only
        // on row a, while row b still holds 2, so the edit touched one row.
        ds->fieldByName(QStringLiteral("amount")).setText(QStringLiteral("7.25"));
        ds->post();
        QCOMPARE(rows(QStringLiteral("name = 'a' and amount = 7.25 and day = '2024-01-05'")), 1);
        QCOMPARE(rows(QStringLiteral("amount = 2")), 1);

        // In browse state cancel neither throws nor changes the row.
        ds->cancel(); // nothing pending: no effect
        ds->edit();
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("zz"));
        // Cancelling the edit restores the value the row had before edit(), and nothing reaches
        // the table.
        ds->cancel();
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("a"));
        QCOMPARE(rows(QStringLiteral("name = 'zz'")), 0);
    }

    // Two rows with identical values can only be told apart by row id. Editing the last one must
    // update exactly one row, and deleting the first must delete exactly one, leaving the edited
    // row.
    void identicalRowsKeepTheirIdentity()
    {
        fx->run({QStringLiteral("delete from item"),
                 QStringLiteral("insert into item(name, amount, k) values ('same', 5, 1)"),
                 QStringLiteral("insert into item(name, amount, k) values ('same', 5, 1)")});
        auto ds = makeItems();
        ds->open();
        ds->last();
        ds->edit();
        ds->fieldByName(QStringLiteral("amount")).setValue(6);
        ds->post();
        QCOMPARE(rows(QStringLiteral("amount = 6")), 1);
        QCOMPARE(rows(QStringLiteral("amount = 5")), 1);
        QCOMPARE(ds->currentRow(), 1); // equal keys keep the row-id order

        ds->first();
        // first() stands on the unedited row with amount 5; after the delete the survivor is the
        // one set to 6, and the dataset's count drops to 1 with it.
        ds->remove();
        QCOMPARE(rows(), 1);
        QCOMPARE(rows(QStringLiteral("amount = 6")), 1);
        QCOMPARE(ds->recordCount(), 1);
        QCOMPARE(ds->fieldByName(QStringLiteral("amount")).asFloat(), 6.0);
    }

    // Three ways a post fails in the database: a negative amount breaks the check constraint, the
    // same happens inside an open transaction, or an update is refused by the trigger the test
    // creates.
    void failedWriteKeepsTheTypedRow_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("insert, check constraint") << true << false;
        QTest::newRow("insert inside a transaction") << true << true;
        QTest::newRow("edit, trigger") << false << false;
    }
    // Whichever way the write fails, post() throws AppError and the dataset stays in Insert or
    // Edit with the typed value, so the user can correct it. The rollback and cancel then leave
    // the table and the dataset at their three original rows.
    void failedWriteKeepsTheTypedRow()
    {
        QFETCH(bool, inserting);
        QFETCH(bool, inTransaction);
        // The trigger aborts only updates that set name to bad, so inserts and other edits pass.
        fx->run({QStringLiteral("create trigger nob before update on item when new.name = 'bad' "
                                "begin select raise(abort, 'name refused'); end")});
        auto ds = makeItems();
        ds->open();
        if (inTransaction)
            fx->db.beginTransaction();
        if (inserting) {
            ds->append();
            ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("neg"));
            ds->fieldByName(QStringLiteral("amount")).setValue(-1);
        } else {
            ds->edit();
            ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("bad"));
        }
        bool failed = false;
        try {
            ds->post();
        } catch (const AppError &e) {
            failed = true;
            QVERIFY2(!e.message().isEmpty(), "the database's message is passed on");
        }
        QVERIFY(failed);
        QCOMPARE(ds->state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), inserting ? QStringLiteral("neg") : QStringLiteral("bad"));
        fx->db.rollback();
        QCOMPARE(rows(), 3);
        QCOMPARE(rows(QStringLiteral("name in ('neg', 'bad')")), 0);
        // Cancel drops the pending row; for an insert this removes the appended record, bringing
        // the count back to 3.
        ds->cancel();
        QCOMPARE(ds->recordCount(), 3);
    }

    // Each row names a handler that throws; the operation it belongs to must not take effect, and
    // for afterInsert the inserted record must be undone.
    void throwingHandlerAborts_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::newRow("beforeInsert") << "beforeInsert";
        QTest::newRow("afterInsert") << "afterInsert";
        QTest::newRow("beforeEdit") << "beforeEdit";
        QTest::newRow("beforePost") << "beforePost";
        QTest::newRow("beforeDelete") << "beforeDelete";
        QTest::newRow("beforeScroll") << "beforeScroll";
    }
    // moveTo(1) stands on row b, so each case can check that the cursor did not move and the
    // record set did not grow. Whether SilentAbort or AppError is thrown only changes the expected
    // exception type.
    void throwingHandlerAborts()
    {
        QFETCH(QString, handler);
        auto ds = makeItems();
        ds->open();
        ds->moveTo(1);
        auto refuse = [](Dataset &) { throw SilentAbort(); };
        Field &name = ds->fieldByName(QStringLiteral("name"));
        if (handler == u"beforeInsert" || handler == u"afterInsert") {
            (handler == u"beforeInsert" ? ds->beforeInsert : ds->afterInsert) = refuse;
            QVERIFY_THROWS_EXCEPTION(SilentAbort, ds->insert());
            QCOMPARE(ds->state(), Dataset::State::Browse);
            QCOMPARE(ds->recordCount(), 3);
            QCOMPARE(name.asString(), QStringLiteral("b"));
        } else if (handler == u"beforeEdit") {
            ds->beforeEdit = refuse;
            QVERIFY_THROWS_EXCEPTION(SilentAbort, ds->edit());
            QCOMPARE(ds->state(), Dataset::State::Browse);
        } else if (handler == u"beforePost") {
            ds->beforePost = [](Dataset &) { throw AppError(QStringLiteral("no")); };
            ds->edit();
            name.setValue(QStringLiteral("typed"));
            // next() on an edited row posts first, so a refusing beforePost stops the move itself:
            // still editing on row 1, with the typed value unsaved.
            QVERIFY_THROWS_EXCEPTION(AppError, ds->next()); // the move's post is refused: no move
            QCOMPARE(ds->state(), Dataset::State::Edit);
            QCOMPARE(ds->currentRow(), 1);
            QCOMPARE(name.asString(), QStringLiteral("typed"));
            QCOMPARE(rows(QStringLiteral("name = 'typed'")), 0);
        } else if (handler == u"beforeDelete") {
            ds->beforeDelete = refuse;
            QVERIFY_THROWS_EXCEPTION(SilentAbort, ds->remove());
            QCOMPARE(rows(), 3);
            QCOMPARE(ds->recordCount(), 3);
        } else {
            ds->beforeScroll = refuse;
            // last() from row 1 fires beforeScroll first, and its exception leaves currentRow
            // unchanged.
            QVERIFY_THROWS_EXCEPTION(SilentAbort, ds->last());
            QCOMPARE(ds->currentRow(), 1);
        }
    }

    // name is char(10): ten bytes of the two-byte code page, a Chinese character taking two.
    void textWiderThanItsColumnIsRefused_data()
    {
        // Widths count bytes: five Chinese characters are exactly 10, and one more letter makes
        // 11.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("ten letters") << "abcdefghij" << true;
        QTest::newRow("eleven letters") << "abcdefghijk" << false;
        QTest::newRow("five Chinese") << "中文字五個" << true;
        QTest::newRow("five Chinese and a letter") << "中文字五個a" << false;
        QTest::newRow("six Chinese, twelve wide") << "中文字六個字" << false;
    }
    // setText either takes the text or throws a Warning-kind AppError whose message opens with the
    // field's display label in corner brackets and includes the width 10.
    void textWiderThanItsColumnIsRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        auto ds = makeItems();
        ds->open();
        ds->edit();
        Field &name = ds->fieldByName(QStringLiteral("name"));
        name.setDisplayLabel(QStringLiteral("名稱"));
        try {
            name.setText(text);
            QVERIFY(taken);
        } catch (const AppError &e) {
            QVERIFY(!taken);
            QCOMPARE(e.kind(), AppError::Kind::Warning);
            QVERIFY2(e.message().startsWith(QStringLiteral("「名稱」")) && e.message().contains(u"10"),
                     qPrintable(e.message()));
        }
        // A refused text leaves row 0's value a, so the post writes nothing and a stays stored; an
        // accepted one replaces it.
        QCOMPARE(name.asString(), taken ? text : QStringLiteral("a"));
        ds->post();
        QCOMPARE(rows(QStringLiteral("name = 'a'")), taken ? 0 : 1);
    }

    // What a refusal says reaches a message box: it opens in Chinese, whatever detail follows.
    void messagesAreChinese_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *a : {"unknown field", "define while open", "assign while browsing", "float text",
                              "date text", "read-only edit", "move while closed", "unknown data source",
                              "forged data source", "bad statement", "nested transaction", "not connected"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }
    // Each action triggers a different refusal from the dataset, a field or the connection. The
    // only check is that the message's first character is at or above U+3000, where CJK
    // punctuation and ideographs begin.
    void messagesAreChinese()
    {
        QFETCH(QString, action);
        auto ds = makeItems();
        // other is a Database that is never opened successfully, used by the data-source and
        // not-connected cases.
        Database other;
        const std::map<QString, std::function<void()>> actions = {
            {"unknown field", [&] { ds->fieldByName(QStringLiteral("nosuch")); }},
            {"define while open", [&] { ds->open(); ds->setSql(kSelect); }},
            {"assign while browsing", [&] { ds->open(); ds->fieldByName(QStringLiteral("name")).setValue(1); }},
            {"float text", [&] { ds->open(); ds->edit(); ds->fieldByName(QStringLiteral("amount")).setText("x1"); }},
            {"date text", [&] { ds->open(); ds->edit(); ds->fieldByName(QStringLiteral("day")).setText("2024-13-45"); }},
            {"read-only edit", [&] { ds->setUpdateTable({}); ds->open(); ds->edit(); }},
            {"move while closed", [&] { ds->next(); }},
            {"unknown data source", [&] { other.open(QStringLiteral("nosuch")); }},
            {"forged data source", [&] { other.open(QStringLiteral("testdb;Database=/tmp/x")); }},
            {"bad statement", [&] { fx->db.execute(QStringLiteral("select * from nosuch")); }},
            {"nested transaction", [&] { fx->db.beginTransaction(); fx->db.beginTransaction(); }},
            {"not connected", [&] { other.scalar(QStringLiteral("select 1")); }},
        };
        QString message;
        try {
            // at() throws std::out_of_range for an action without an entry, which fails the test
            // instead of passing silently.
            actions.at(action)();
        } catch (const AppError &e) {
            message = e.message();
        }
        // The nested transaction case leaves its first transaction open; rolling it back here
        // leaves none open when cleanup() runs.
        if (fx->db.inTransaction())
            fx->db.rollback();
        QVERIFY2(!message.isEmpty(), "refused");
        QVERIFY2(message.at(0).unicode() >= 0x3000, qPrintable(message));
    }

    // onValidate runs with the field already holding the proposed value, and a throw rejects it.
    // AppError restores the old value, while SilentAbort keeps whatever the hook itself assigned.
    // A float text that cannot be parsed is refused with the amount left unchanged.
    void validateHook()
    {
        auto ds = makeItems();
        ds->open();
        Field &name = ds->fieldByName(QStringLiteral("name"));
        name.onValidate = [](Field &f, const QVariant &proposed) {
            QCOMPARE(f.value(), proposed); // the hook sees the proposed value
            if (proposed.toString() == u"empty") {
                f.setValue(QString()); // the hook's own assignment stands
                throw SilentAbort();
            }
            if (proposed.toString() == u"no")
                throw AppError(QStringLiteral("refused"));
        };
        // The dataset is still browsing, so the assignment is refused with AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, name.setValue(QStringLiteral("x"))); // browse state
        ds->edit();
        QVERIFY_THROWS_EXCEPTION(AppError, name.setValue(QStringLiteral("no")));
        QCOMPARE(name.asString(), QStringLiteral("a"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, name.setValue(QStringLiteral("empty")));
        QCOMPARE(name.asString(), QString());
        QVERIFY_THROWS_EXCEPTION(AppError, ds->fieldByName(QStringLiteral("amount")).setText(QStringLiteral("1x")));
        QCOMPARE(ds->fieldByName(QStringLiteral("amount")).asFloat(), 1.0);
    }

    // onGetText gets a display flag, so one hook yields $1.00 for display and 1 for editing.
    // onSetText replaces parsing: stripping commas and doubling turns 1,000 into 2000.
    void textHooks()
    {
        auto ds = makeItems();
        ds->open();
        Field &amount = ds->fieldByName(QStringLiteral("amount"));
        amount.onGetText = [](const Field &, const QVariant &v, bool display) {
            return display ? QStringLiteral("$%1").arg(v.toDouble(), 0, 'f', 2) : v.toString();
        };
        amount.onSetText = [](Field &f, const QString &text) { f.setValue(QString(text).remove(u',').toDouble() * 2); };
        QCOMPARE(amount.displayText(), QStringLiteral("$1.00"));
        QCOMPARE(amount.editText(), QStringLiteral("1"));
        // displayTextAt goes through the same hook, giving $3.00 for row c's amount of 3.
        QCOMPARE(amount.displayTextAt(2), QStringLiteral("$3.00"));
        ds->edit();
        amount.setText(QStringLiteral("1,000"));
        QCOMPARE(amount.asFloat(), 2000.0);
        QCOMPARE(ds->fieldByName(QStringLiteral("day")).asDate(), QDate(2024, 1, 5));
    }

    // locate compares a field's text with the string and moves to the first match in dataset
    // order; with no match it returns false and stays put. The added rows are an empty name at k 4
    // (index 3) and a second b at k 5 (index 4).
    void locate()
    {
        fx->run({QStringLiteral("insert into item(name, amount, k) values ('', 0, 4)"),
                 QStringLiteral("insert into item(name, amount, k) values ('b', 9, 5)")});
        auto ds = makeItems();
        ds->open();
        QVERIFY(ds->locate(QStringLiteral("k"), QStringLiteral("3")));
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("c"));
        // Two rows are named b; locate stops at index 1, not 4.
        QVERIFY(ds->locate(QStringLiteral("name"), QStringLiteral("b")));
        QCOMPARE(ds->currentRow(), 1); // the first match in dataset order
        QVERIFY(ds->locate(QStringLiteral("name"), QString()));
        QCOMPARE(ds->currentRow(), 3);
        QVERIFY(!ds->locate(QStringLiteral("name"), QStringLiteral("nothing")));
        QCOMPARE(ds->currentRow(), 3);
        // After the name becomes NULL and the dataset refreshes, the empty search text still
        // matches index 3.
        fx->run({QStringLiteral("update item set name = null where k = 4")});
        ds->refresh();
        QVERIFY(ds->locate(QStringLiteral("name"), QString())); // empty text also finds NULL
        QCOMPARE(ds->currentRow(), 3);
    }

    // Without declared fields the dataset takes its fields from the query's columns, the computed
    // twice included. The named parameter :lo filters the rows, and with no update table edit() is
    // refused.
    void readOnlyDataset()
    {
        Dataset ds(fx->db);
        ds.setSql(QStringLiteral("select name, amount * 2 as twice from item where k > :lo order by name desc"));
        ds.setParam(QStringLiteral("lo"), 1.5);
        ds.open();
        // k > 1.5 keeps b and c, and name desc puts c first, so twice is 3 * 2 = 6 and b sits at
        // index 1.
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.fieldByName(QStringLiteral("twice")).asFloat(), 6.0);
        QVERIFY(ds.locate(QStringLiteral("name"), QStringLiteral("b")));
        QCOMPARE(ds.currentRow(), 1);
        QVERIFY_THROWS_EXCEPTION(AppError, ds.edit());
    }

    // A declared field with no matching column makes open() throw, and the dataset is left
    // inactive.
    void declaredFieldMissingFailsOpen()
    {
        auto ds = makeItems();
        ds->addField(QStringLiteral("nosuch"), Field::Type::String, 4);
        QVERIFY_THROWS_EXCEPTION(AppError, ds->open());
        QVERIFY(!ds->isActive());
    }

    // More rows than one page: positions stay right at both ends and after writes.
    void pagedPositions()
    {
        // Fills 1000 rows n1..n1000 with amount x and k = x / 2. x = 1 gives k 0, and the pairs
        // (2,3), (4,5) and so on share a key, so index i holds n(i+1).
        fx->run({QStringLiteral("delete from item"),
                 QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
                                "insert into item(name, amount, k) select 'n' || x, x, x / 2 from c")});
        auto ds = makeItems();
        ds->open();
        QCOMPARE(ds->recordCount(), 1000);
        ds->last();
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("n1000"));
        QVERIFY(ds->eof());
        Field &name = ds->fieldByName(QStringLiteral("name"));
        // k = x / 2 (integer) gives pairs of equal keys, kept in insertion (row id) order
        QCOMPARE(name.displayTextAt(599), QStringLiteral("n600"));
        QCOMPARE(name.displayTextAt(600), QStringLiteral("n601"));
        QCOMPARE(name.displayTextAt(130), QStringLiteral("n131"));

        // insert() at index 700 adds a record there and shifts later rows down by one, so n701
        // moves from 700 to 701.
        ds->moveTo(700);
        ds->insert();
        QCOMPARE(ds->recordCount(), 1001);
        QCOMPARE(name.displayTextAt(701), QStringLiteral("n701"));
        ds->fieldByName(QStringLiteral("k")).setValue(100.25);
        name.setValue(QStringLiteral("mid"));
        // k 100.25 sorts after k 100 (n200 and n201 at 199 and 200) and before k 101 (n202), so
        // the posted row lands at 201.
        ds->post(); // the row takes its place in the order
        QCOMPARE(ds->currentRow(), 201);
        QCOMPARE(name.displayTextAt(200), QStringLiteral("n201"));
        QCOMPARE(name.displayTextAt(202), QStringLiteral("n202"));

        // Deleting the last row, n1000, leaves 1000 records with the cursor on n999 at 999. n700
        // is at 700 because the row at 201 shifted it by one.
        ds->last();
        ds->remove();
        QCOMPARE(ds->recordCount(), 1000);
        QCOMPARE(ds->currentRow(), 999);
        QCOMPARE(name.asString(), QStringLiteral("n999"));
        QVERIFY(ds->locate(QStringLiteral("name"), QStringLiteral("n700")));
        QCOMPARE(ds->currentRow(), 700);
    }

    // The lookup matches each item's name against kind codes through the kinds dataset and yields
    // that row's title. It is read-only and gives NULL where no code matches (row c). It follows
    // posts to the source dataset and changes to the key while editing.
    void lookupField()
    {
        fx->run({QStringLiteral("create table kind(code char(6), title char(20))"),
                 QStringLiteral("insert into kind values ('a', '甲')"),
                 QStringLiteral("insert into kind values ('b', '乙')")});
        Dataset kinds(fx->db);
        kinds.setSql(QStringLiteral("select * from kind order by code"));
        kinds.setUpdateTable(QStringLiteral("kind"));
        kinds.open();
        auto ds = makeItems();
        Field &title = ds->addLookupField(QStringLiteral("title"), Field::Type::String, 20,
                                          {QStringLiteral("name"), QStringLiteral("kind"), QStringLiteral("code"),
                                           QStringLiteral("title"), &kinds});
        ds->open();
        QCOMPARE(title.asString(), QStringLiteral("甲"));
        QCOMPARE(title.displayTextAt(1), QStringLiteral("乙"));
        QVERIFY(title.valueAt(2).isNull());
        QVERIFY(title.isReadOnly());
        kinds.last();
        kinds.edit();
        kinds.fieldByName(QStringLiteral("title")).setValue(QStringLiteral("丙"));
        kinds.post();
        QCOMPARE(title.displayTextAt(1), QStringLiteral("丙")); // the source's post drops the cache
        ds->edit();
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("b"));
        // Setting name to b on row 0 while editing evaluates the lookup again with the new key.
        QCOMPARE(title.asString(), QStringLiteral("丙"));
    }

    // A second beginTransaction while one is open is refused. The dataset's writes go through the
    // open transaction, a rollback undoes them and restores a, b, c, and a commit ends the
    // transaction with the write kept.
    void transactions()
    {
        auto ds = makeItems();
        ds->open();
        fx->db.beginTransaction();
        QVERIFY_THROWS_EXCEPTION(AppError, fx->db.beginTransaction());
        ds->append();
        ds->fieldByName(QStringLiteral("k")).setValue(9);
        ds->post();
        ds->first();
        ds->remove();
        // rows() on the same connection already sees the transaction's work: one row posted and a
        // removed, so 4 - 1 = 3 before the rollback.
        QCOMPARE(rows(), 3);
        fx->db.rollback();
        QCOMPARE(rows(), 3);
        QCOMPARE(rows(QStringLiteral("k = 9")), 0);
        QCOMPARE(ds->recordCount(), 3); // the dataset re-reads after a rollback
        QCOMPARE(names(*ds), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        fx->db.beginTransaction();
        ds->last();
        ds->edit();
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("kept"));
        ds->post();
        fx->db.commit();
        QVERIFY(!fx->db.inTransaction());
        QCOMPARE(rows(QStringLiteral("name = 'kept'")), 1);
    }

    // A post's commit meets an I/O error, and the rollback's re-read cannot read the file either.
    // unpost() takes the dataset back to the row as it was written, running no statement; another view
    // that could not re-read reads again once the connection can; the retry stores the row once.
    void postUndoneWithItsTransaction_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("insert") << true;
        QTest::newRow("edit") << false;
    }
    // The commit fails while UnwritableFile lives. After the rollback, unpost() succeeds once and
    // returns ds to its pre-post state and typed value. other refreshed inside the transaction, so
    // it keeps showing 2 rows until the file is readable; QTRY_COMPARE processes events until it
    // reads again.
    void postUndoneWithItsTransaction()
    {
        QFETCH(bool, inserting);
        auto ds = makeItems();
        ds->open();
        auto other = makeItems();
        other->open();
        auto unwritable = std::make_unique<UnwritableFile>(fx->file());
        fx->db.beginTransaction();
        // The delete of c exists only inside the open transaction, which the rollback will undo.
        fx->db.execute(QStringLiteral("delete from item where k = 3"));
        other->refresh(); // it sees the delete the transaction holds
        if (inserting) {
            ds->append();
            ds->fieldByName(QStringLiteral("k")).setValue(9);
        } else {
            ds->moveTo(1);
            ds->edit();
        }
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("typed"));
        // Before any post there is nothing for unpost() to return to, so it reports false.
        QVERIFY(!ds->unpost()); // nothing posted yet
        ds->post();
        QVERIFY_THROWS_EXCEPTION(AppError, fx->db.commit());
        fx->db.rollback();
        QVERIFY(ds->unpost());
        QVERIFY(!ds->unpost());
        QCOMPARE(ds->state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("typed"));
        // An insert's restored pending row is a fourth record at index 3, after a, b and c; an
        // edit keeps 3 records with the cursor on b.
        QCOMPARE(ds->recordCount(), inserting ? 4 : 3);
        QCOMPARE(ds->currentRow(), inserting ? 3 : 1);
        QCOMPARE(other->recordCount(), 2);

        unwritable.reset();
        QCOMPARE(rows(), 3); // the connection reads the file again
        QTRY_COMPARE(other->recordCount(), 3);
        fx->db.beginTransaction();
        // Posting again after recovery stores the typed row exactly once: 4 rows for an insert, 3
        // for an edit.
        ds->post();
        fx->db.commit();
        QCOMPARE(rows(), inserting ? 4 : 3);
        QCOMPARE(rows(QStringLiteral("name = 'typed'")), 1);
        QCOMPARE(ds->recordCount(), rows());
    }

    // A delete whose transaction is rolled back (its commit met an I/O error, or the program rolled it
    // back) leaves the dataset on the row it deleted, not on the one that took its place, also while
    // the file cannot be read for the re-read; the retry deletes that row.
    void rolledBackDeleteStandsOnItsRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("ioError");
        for (const int row : {1, 2}) {
            QTest::addRow("row %d, commit meets an I/O error", row) << row << true;
            QTest::addRow("row %d, rolled back", row) << row << false;
        }
    }
    // After remove() the dataset stands on the row that took the deleted one's place. A rollback,
    // with or without the commit's I/O error, returns it to the deleted row at its old index with
    // three records. Once the file is readable the dataset reads the table again without being
    // asked.
    void rolledBackDeleteStandsOnItsRow()
    {
        QFETCH(int, row);
        QFETCH(bool, ioError);
        auto ds = makeItems();
        ds->open();
        ds->moveTo(row);
        const QString chosen = ds->fieldByName(QStringLiteral("name")).asString();
        std::unique_ptr<UnwritableFile> unwritable;
        if (ioError)
            unwritable = std::make_unique<UnwritableFile>(fx->file());
        fx->db.beginTransaction();
        ds->remove();
        // The name differs from chosen right after the delete, showing the cursor moved off the
        // deleted row.
        QVERIFY(ds->fieldByName(QStringLiteral("name")).asString() != chosen);
        if (ioError)
            QVERIFY_THROWS_EXCEPTION(AppError, fx->db.commit());
        fx->db.rollback();
        QCOMPARE(ds->currentRow(), row);
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), chosen);

        unwritable.reset();
        QCOMPARE(rows(), 3);
        QTRY_COMPARE(names(*ds), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), chosen);
        fx->db.beginTransaction();
        ds->remove();
        fx->db.commit();
        QCOMPARE(rows(QStringLiteral("name = '%1'").arg(chosen)), 0);
        QCOMPARE(rows(), 2);
        // A later rollback knows nothing of a delete that was committed, though a new row took the
        // deleted one's row id.
        const QString standing = ds->fieldByName(QStringLiteral("name")).asString();
        // Inserted outside any transaction. The empty transaction rolled back next must not bring
        // back the committed delete: the count is the two survivors plus new, and the cursor keeps
        // its row.
        fx->db.execute(QStringLiteral("insert into item(name, k) values ('new', 9)"));
        fx->db.beginTransaction();
        fx->db.rollback();
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), standing);
    }

    // Another write's rollback, or the connection reading again after an I/O error, comes while a row
    // is being typed here: nothing is read under it (a grid's model reset would drop its cell editor,
    // and a count changed meanwhile would move the row). Its post or cancel reads what the database
    // holds, rows stored meanwhile included.
    void rowBeingTypedIsNotReadUnder_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("ioError");
        QTest::addColumn<bool>("posting");
        for (const bool inserting : {true, false})
            for (const bool ioError : {false, true})
                for (const bool posting : {true, false})
                    QTest::addRow("%s, %s, %s", inserting ? "insert" : "edit",
                                  ioError ? "read again after an I/O error" : "another write rolled back",
                                  posting ? "posted" : "cancelled")
                        << inserting << ioError << posting;
    }
    // Counts aboutToReset signals emitted after typing begins. None may come while in Insert or
    // Edit, though a rollback or the I/O recovery and a direct insert happen meanwhile. Position
    // and typed value stay put until post or cancel reads the table, the row named first included.
    void rowBeingTypedIsNotReadUnder()
    {
        QFETCH(bool, inserting);
        QFETCH(bool, ioError);
        QFETCH(bool, posting);
        auto ds = makeItems();
        ds->open();
        ds->moveTo(1);
        int resets = 0;
        // The counter is connected only after the typed value is set, so resets from open() or
        // from before typing are not counted.
        const auto typeRow = [&] {
            if (inserting) {
                ds->append();
                ds->fieldByName(QStringLiteral("k")).setValue(9);
            } else {
                ds->edit();
            }
            ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("typed"));
            connect(ds.get(), &Dataset::aboutToReset, this, [&] { ++resets; });
        };
        const auto failedWrite = [&] {
            fx->db.beginTransaction();
            fx->db.execute(QStringLiteral("delete from item where k = 3"));
            if (ioError)
                QVERIFY_THROWS_EXCEPTION(AppError, fx->db.commit());
            fx->db.rollback();
        };
        if (ioError) {
            // The re-read fails while the file cannot be read; the row is typed before the
            // connection's recovery reaches the dataset.
            auto unwritable = std::make_unique<UnwritableFile>(fx->file());
            failedWrite();
            unwritable.reset();
            QCOMPARE(rows(), 3);
            typeRow();
        } else {
            typeRow();
            failedWrite();
        }
        fx->db.execute(QStringLiteral("insert into item(name, k) values ('first', 0)"));
        // Two rounds of event processing give any queued notification from the rollback or
        // recovery a chance to run before resets is checked.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(resets, 0);
        QCOMPARE(ds->state(), inserting ? Dataset::State::Insert : Dataset::State::Edit);
        // An insert stands on the appended row at 3, after a, b and c; an edit stays on b at 1.
        QCOMPARE(ds->currentRow(), inserting ? 3 : 1);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("typed"));

        if (posting)
            ds->post();
        else
            ds->cancel();
        QCOMPARE(ds->recordCount(), rows());
        QCOMPARE(rows(QStringLiteral("name = 'typed'")), posting ? 1 : 0);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), posting ? QStringLiteral("typed") : QStringLiteral("b"));
        // The row named first, at k 0, now leads and shifts everything by one. A posted insert (k
        // 9) ends at 4, behind a, b and c. A posted edit stays on its row at 2, and a cancel
        // returns to b at 2.
        QCOMPARE(ds->currentRow(), posting && inserting ? 4 : 2);
        QCOMPARE(names(*ds).first(), QStringLiteral("first"));
    }

    // reopen(true) keeps the same record, not the same index: c was at 2, and the row added at k 0
    // puts it at 3. After close() there is no current row (-1) and fields read as null.
    void reopenKeepsPosition()
    {
        auto ds = makeItems();
        ds->open();
        ds->moveTo(2);
        fx->run({QStringLiteral("insert into item(name, k) values ('first', 0)")});
        ds->reopen(true);
        QCOMPARE(ds->currentRow(), 3);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("c"));
        ds->close();
        QCOMPARE(ds->currentRow(), -1);
        QVERIFY(ds->fieldByName(QStringLiteral("name")).isNull());
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, which processEvents and QTRY_COMPARE
// need, with no GUI.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_Dataset.moc"
