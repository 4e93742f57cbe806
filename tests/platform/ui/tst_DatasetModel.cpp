/*
 * Tests DatasetModel, FieldBinding and TDBGrid against a real database. Each test gets a fresh
 * DatabaseFixture holding a three-row item table, and a Dataset over it. The dataset has four
 * declared fields: k is hidden, name has a Chinese label, amount adds 元 to its display text, and
 * done is a boolean. The tests change the dataset, the model or bound widgets, then check what was
 * written with SQL counts through rows(). They check what the user was shown with MessageRecorder
 * and ReadFailureRecorder.
 */
#include "platform/Errors.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/TDBGrid.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "support/UnwritableFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

class TestDatasetModel : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseFixture> fx;
    // The dataset is built on fx->db, so cleanup resets ds before fx.
    std::unique_ptr<Dataset> ds;

    // Counts item rows that match a raw SQL condition; it reads the table itself, so it shows only
    // what was posted.
    int rows(const QString &where)
    {
        return fx->db.scalar(QStringLiteral("select count(*) from item where ") + where).toInt();
    }

private slots:
    void init()
    {
        fx = std::make_unique<DatabaseFixture>();
        fx->run({QStringLiteral("create table item(k float, name char(10), amount float, done integer)"),
                 QStringLiteral("insert into item values (1, 'a', 10, 0)"),
                 QStringLiteral("insert into item values (2, 'b', 20, 1)"),
                 QStringLiteral("insert into item values (3, 'c', 30, 0)")});
        ds = std::make_unique<Dataset>(fx->db);
        ds->setSql(QStringLiteral("select * from item order by k"));
        ds->setUpdateTable(QStringLiteral("item"));
        ds->addField(QStringLiteral("k"), Field::Type::Float).setVisible(false);
        ds->addField(QStringLiteral("name"), Field::Type::String, 10).setDisplayLabel(QStringLiteral("名稱"));
        // display true gives "20元" for 20; edit text is the plain value, which the model's
        // EditRole and bound editors use.
        ds->addField(QStringLiteral("amount"), Field::Type::Float).onGetText =
            [](const Field &, const QVariant &v, bool display) { return display ? QStringLiteral("%1元").arg(v.toInt()) : v.toString(); };
        ds->addField(QStringLiteral("done"), Field::Type::Boolean);
    }
    void cleanup()
    {
        ds.reset();
        fx.reset();
    }

    void rowsHeadersAndCells()
    {
        DatasetModel model(*ds);
        // A model made before open has no rows, and it picks up the rows once the dataset opens.
        QCOMPARE(model.rowCount(), 0);
        ds->open();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3); // k hidden; undeclared columns none
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("名稱"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("amount"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("20元"));
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toString(), QStringLiteral("20"));
        // setColumns picks fields by name, even hidden ones; row 2 column 1 is then k, which has
        // no onGetText and shows "3".
        model.setColumns({QStringLiteral("amount"), QStringLiteral("k")});
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("3"));

        // The appended row appears as a fourth model row and leaves again on cancel.
        ds->append();
        QCOMPARE(model.rowCount(), 4);
        ds->cancel();
        QCOMPARE(model.rowCount(), 3);
        ds->close();
        QCOMPARE(model.rowCount(), 0);
    }

    void cellEditWritesThroughTheField()
    {
        MessageRecorder boxes;
        ds->open();
        DatasetModel model(*ds);
        // Setting a cell moves the dataset to that row and puts it in Edit; the value reaches the
        // table only at post.
        QVERIFY(model.setData(model.index(2, 0), QStringLiteral("new")));
        QCOMPARE(ds->currentRow(), 2);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->post();
        QCOMPARE(rows(QStringLiteral("name = 'new' and k = 3")), 1);

        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("abc"))); // not a number: shown, refused
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, MessageBox::Kind::Error);
        // The refused text leaves amount at its stored 10.
        QCOMPARE(ds->fieldByName(QStringLiteral("amount")).asFloat(), 10.0);
    }

    void viewFollowsTheDatasetAndBack()
    {
        ds->open();
        QTableView view;
        DatasetModel model(*ds);
        // After attachView the view's current row follows the dataset, and the dataset follows the
        // view.
        model.attachView(&view);
        QCOMPARE(view.currentIndex().row(), 0);
        ds->last();
        QCOMPARE(view.currentIndex().row(), 2);
        view.setCurrentIndex(model.index(1, 0));
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("b"));
    }

    // The view moves its current row while a row is added or dropped; that must not post the row.
    void rowsAddedOrDroppedUnderAViewAreNotPosted()
    {
        ds->open();
        QTableView view;
        DatasetModel model(*ds);
        model.attachView(&view);
        ds->last();
        ds->append();
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("new"));
        // The appended row is the fourth row, so the view's current row is 3.
        QCOMPARE(view.currentIndex().row(), 3);
        ds->cancel();
        QCOMPARE(rows(QStringLiteral("name = 'new'")), 0);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(view.currentIndex().row(), ds->currentRow());

        ds->moveTo(1);
        ds->edit();
        ds->fieldByName(QStringLiteral("name")).setValue(QStringLiteral("x"));
        // Removing while in Edit drops the row without posting the pending name: 3 rows become 2
        // and none is named x.
        ds->remove();
        QCOMPARE(rows(QStringLiteral("1=1")), 2);
        QCOMPARE(rows(QStringLiteral("name = 'x'")), 0);
        QCOMPARE(ds->state(), Dataset::State::Browse);
    }

    void boundWidgets()
    {
        MessageRecorder boxes;
        ds->open();
        QWidget form;
        auto *name = new QLineEdit(&form);
        auto *amount = new QLineEdit(&form);
        auto *done = new QCheckBox(&form);
        new FieldBinding(name, ds->fieldByName(QStringLiteral("name")));
        new FieldBinding(amount, ds->fieldByName(QStringLiteral("amount")));
        new FieldBinding(done, ds->fieldByName(QStringLiteral("done")));
        QCOMPARE(name->text(), QStringLiteral("a"));
        QCOMPARE(amount->text(), QStringLiteral("10")); // the edit text, not the display text
        ds->next();
        QCOMPARE(name->text(), QStringLiteral("b"));
        QVERIFY(done->isChecked());

        name->setText(QStringLiteral("typed"));
        // Return writes the editor's text into the field and puts the dataset in Edit, but does
        // not post.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(ds->fieldByName(QStringLiteral("name")).asString(), QStringLiteral("typed"));
        // Row b starts with done = 1, so one click clears it.
        done->click();
        QCOMPARE(ds->fieldByName(QStringLiteral("done")).asBoolean(), false);

        amount->setText(QStringLiteral("x1"));
        // A non-number fails with one box; the field keeps its 20.
        QTest::keyClick(amount, Qt::Key_Enter);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(ds->fieldByName(QStringLiteral("amount")).asFloat(), 20.0);
        QCOMPARE(amount->text(), QStringLiteral("x1")); // the user's text stays for correction

        // Cancel refills every bound editor from the stored row, and nothing reached the table.
        ds->cancel();
        QCOMPARE(name->text(), QStringLiteral("b"));
        QCOMPARE(amount->text(), QStringLiteral("20"));
        QVERIFY(done->isChecked());
        QCOMPARE(rows(QStringLiteral("name = 'typed'")), 0);
    }

    // A cell or bound editor that cannot be read shows the mark, not an empty text, and the failure is
    // told once, not once per cell; nothing the mark shows is written back. A refilled grid tells anew.
    void unreadableValuesShowTheMarkAndAreToldOnce()
    {
        MessageRecorder boxes;
        ReadFailureRecorder told;
        // Three pages of rows, of which only the first is read before the table goes.
        auto fillMany = [this] {
            fx->run({QStringLiteral("create table many(k integer)"),
                     QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                    "insert into many select i from n")});
        };
        fillMany();
        fx->run({QStringLiteral("create table names(k float, nm char(10))"),
                 QStringLiteral("insert into names values (1, 'one'), (2, 'two')")});
        Dataset big(fx->db);
        big.setSql(QStringLiteral("select * from many order by k"));
        big.addField(QStringLiteral("k"), Field::Type::Integer);
        big.open();
        DatasetModel model(big);
        // Row 1 lies in the first page, which is read while the table still exists.
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("2")); // the first page is read
        fx->run({QStringLiteral("drop table many")});
        // Each unread row shows the mark, even when row 150 is asked for twice, yet the loop adds
        // only one told failure.
        for (int row : {150, 151, 299, 150})
            QCOMPARE(model.data(model.index(row, 0)).toString(), ReadFailure::Mark);
        // Rows already read keep their values after the table is gone.
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("2"));
        QCOMPARE(told.told().size(), 1);
        QVERIFY2(told.told()[0].contains(QStringLiteral("many")), qPrintable(told.told()[0]));

        // The editor shows the mark; leaving it starts no edit and writes nothing.
        ds->addLookupField(QStringLiteral("nm"), Field::Type::String, 10,
                           {QStringLiteral("k"), QStringLiteral("names"), QStringLiteral("k"), QStringLiteral("nm")});
        ds->open();
        QWidget form;
        auto *nm = new QLineEdit(&form);
        new FieldBinding(nm, ds->fieldByName(QStringLiteral("nm")));
        QCOMPARE(nm->text(), QStringLiteral("one"));
        fx->run({QStringLiteral("drop table names")});
        // Moving after the drop shows the mark; the second move tells nothing new, so the editor
        // adds one failure in all.
        ds->next();
        QCOMPARE(nm->text(), ReadFailure::Mark);
        ds->next();
        QCOMPARE(nm->text(), ReadFailure::Mark);
        // Return on the mark text starts no edit, so the mark is never written into the field.
        QTest::keyClick(nm, Qt::Key_Return);
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(told.told().size(), 2);
        // Read failures go to the failure recorder, not to message boxes.
        QVERIFY(boxes.boxes().isEmpty());

        // A refilled grid tells a new failure once more.
        fillMany();
        // refresh refills the grid, so a failure on the refilled rows is told again, making three.
        big.refresh();
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("2"));
        fx->run({QStringLiteral("drop table many")});
        QCOMPARE(model.data(model.index(150, 0)).toString(), ReadFailure::Mark);
        QCOMPARE(told.told().size(), 3);
    }

    // A failure told while the database file cannot be read is taken back once the connection reads it
    // again and the grid has read its rows anew.
    void aToldFailureGoesWhenTheGridReadsAgain()
    {
        ReadFailureRecorder told;
        ds->open();
        DatasetModel model(*ds);
        {
            // While this scope lasts the database file cannot be written; the failed commit makes
            // the model show the mark and the failure stay shown.
            UnwritableFile unwritable(fx->file());
            fx->db.beginTransaction();
            fx->db.execute(QStringLiteral("update item set amount = amount + 1"));
            QVERIFY_THROWS_EXCEPTION(AppError, fx->db.commit());
            // Rollback ends the transaction the failed commit left open.
            fx->db.rollback();
            QCOMPARE(model.data(model.index(1, 0)).toString(), ReadFailure::Mark);
            QVERIFY(!told.shown().isEmpty());
        }
        fx->db.scalar(QStringLiteral("select count(*) from item")); // reads the file again
        // The taken-back failure does not clear on the spot, so QTRY_COMPARE polls until
        // told.shown() is empty.
        QTRY_COMPARE(told.shown(), QString());
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("b"));
        // Clearing the failure tells nothing new; the count stays at the one failure.
        QCOMPARE(told.told().size(), 1);
    }

    // A bound editor takes what its char(10) column holds and no more, Chinese counting two.
    // Typing stops at the width; a paste keeps what fits of it, in front of the text after the caret.
    void boundEditorsKeepToTheColumnWidth_data()
    {
        // "typed" sends characters one at a time, "pasted" pastes at the end after deleting the
        // "a", and "pasted before" pastes in front of the kept "a". The width limit is 10: six
        // Chinese characters are 12 columns, so five fit. "a" plus four Chinese is 9 columns, and
        // a fifth would make 11. Before "a", only four Chinese fit, because a fifth would make 11
        // with the "a".
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        for (const char *editor : {"line", "combo", "memo", "grid cell"}) {
            const QString e = QString::fromLatin1(editor);
            QTest::newRow(qPrintable(e + " letters")) << e << "typed" << "abcdefghijkl" << "abcdefghij";
            QTest::newRow(qPrintable(e + " Chinese")) << e << "typed" << "中文字六個字" << "中文字六個";
            QTest::newRow(qPrintable(e + " mixed")) << e << "typed" << "a中文字五個" << "a中文字五";
            QTest::newRow(qPrintable(e + " Chinese pasted")) << e << "pasted" << "中文字六個字" << "中文字六個";
            QTest::newRow(qPrintable(e + " pasted before a letter")) << e << "pasted before" << "中文字六個字" << "中文字六a";
        }
    }
    void boundEditorsKeepToTheColumnWidth()
    {
        QFETCH(QString, editor);
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ds->open();
        QWidget *w = nullptr;
        QWidget *keys = nullptr;
        std::function<QString()> text;
        if (editor == u"line") {
            auto *e = new QLineEdit;
            w = keys = e;
            text = [e] { return e->text(); };
        } else if (editor == u"combo") {
            auto *e = new QComboBox;
            e->setEditable(true);
            w = e;
            keys = e->lineEdit();
            text = [e] { return e->currentText(); };
        } else if (editor == u"grid cell") {
            // The grid cell case uses the editor the grid's own delegate makes for row 0 column 0
            // (name), filled by setEditorData, so it needs no FieldBinding.
            auto *grid = new TDBGrid;
            auto *model = new DatasetModel(*ds, grid);
            grid->setModel(model);
            auto *e = qobject_cast<QLineEdit *>(
                grid->itemDelegate()->createEditor(grid->viewport(), {}, model->index(0, 0)));
            QVERIFY(e);
            grid->itemDelegate()->setEditorData(e, model->index(0, 0));
            w = grid;
            keys = e;
            text = [e] { return e->text(); };
        } else {
            auto *e = new QPlainTextEdit;
            w = keys = e;
            text = [e] { return e->toPlainText(); };
        }
        // Deletes the editor widget, or the grid with its viewport and the cell editor inside it.
        std::unique_ptr<QWidget> owner(w);
        if (!qobject_cast<TDBGrid *>(w))
            new FieldBinding(w, ds->fieldByName(QStringLiteral("name")));
        QCOMPARE(text(), QStringLiteral("a"));
        const bool before = how == u"pasted before";
        // The caret goes to the start for "pasted before" and to the end otherwise.
        if (auto *e = qobject_cast<QLineEdit *>(keys))
            before ? e->home(false) : e->end(false);
        else
            static_cast<QPlainTextEdit *>(keys)->moveCursor(before ? QTextCursor::Start : QTextCursor::End);
        // Removes the "a" so the typed or pasted text alone must keep within the width.
        if (!before)
            QTest::keyClick(keys, Qt::Key_Backspace);
        if (how == u"typed") {
            for (QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, keys, Qt::Key_A, QString(c), Qt::NoModifier);
        } else {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(text(), shown);
    }
};

QTEST_MAIN(TestDatasetModel)
#include "tst_DatasetModel.moc"
