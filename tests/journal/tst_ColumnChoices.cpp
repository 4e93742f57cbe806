/*
 * Tests the column chooser against a fixture database. A load writes one commonset row per dataset
 * field, with its value "name;label" and a code of Y or N plus a two-digit number. A later load
 * reads the chosen columns back in their saved order. The tests choose, remove, move and save
 * columns, then compare the chooser's two lists with the stored rows.
 */
#include "core/TDaM1.h"
#include "journal/ColumnChoices.h"
#include "support/DataModuleFixture.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// setvalue -> setd of the key's rows.
QMap<QString, QString> rowsOf(TDaM1 &dm, const QString &key = PayerListKey)
{
    // Keyed by setvalue, so rows sharing a "name;label" value collapse into one entry and the
    // later row's code wins.
    QMap<QString, QString> rows;
    QSqlQuery q = dm.DB1.query("select setvalue, setd from commonset where setm = :k", {{"k", key}});
    while (q.next())
        rows.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    return rows;
}

QStringList labels(const QList<ColumnChoice> &items)
{
    QStringList out;
    for (const ColumnChoice &c : items)
        out << c.label;
    return out;
}

QStringList names(const QList<ColumnChoice> &items)
{
    QStringList out;
    for (const ColumnChoice &c : items)
        out << c.fieldName;
    return out;
}

// The fields of QyEmpl in dataset order; a fresh load chooses them all in this order.
const QStringList PayerFields{"busno", "busnm", "sex", "lin_k", "birthday", "blood", "id",
                              "tel1", "mobil", "indate", "outdate", "adrs1", "adrs2", "memo1"};

void insertRow(TDaM1 &dm, const QString &setd, const QString &setvalue)
{
    // Writes a commonset row directly, without the chooser, so a test can plant rows that the next
    // load must reconcile.
    dm.DB1.execute("insert into commonset (setm, setd, setvalue) values ('empls', :d, :v)", {{"d", setd}, {"v", setvalue}});
}

} // namespace

class TestColumnChoices : public QObject {
    Q_OBJECT
private slots:
    void codes()
    {
        QCOMPARE(columnChoiceCode(u'Y', 0), QStringLiteral("Y00"));
        QCOMPARE(columnChoiceCode(u'N', 9), QStringLiteral("N09"));
        QCOMPARE(columnChoiceCode(u'Y', 13), QStringLiteral("Y13"));
        // The number is padded to two digits but never cut: index 100 keeps all three digits.
        QCOMPARE(columnChoiceCode(u'Y', 100), QStringLiteral("Y100"));
    }

    void freshDatabaseChoosesEveryFieldInOrder()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        ColumnChooser chooser(dm.DB1, dm.QyEmpl, PayerListKey);
        chooser.load();
        QCOMPARE(names(chooser.chosen()), PayerFields);
        QCOMPARE(chooser.chosen().first().label, QStringLiteral("收付款人編號"));
        QCOMPARE(chooser.chosen().last().label, QStringLiteral("備    注"));
        QVERIFY(chooser.notChosen().isEmpty());

        const QMap<QString, QString> rows = rowsOf(dm);
        QCOMPARE(rows.size(), 14);
        for (int i = 0; i < PayerFields.size(); ++i) {
            const Field &field = dm.QyEmpl.fieldByName(PayerFields[i]);
            // Each row's code is Y plus the field's dataset index; for example lin_k, the fourth
            // field, gets Y03.
            QCOMPARE(rows.value(field.name() + ';' + field.displayLabel()), columnChoiceCode(u'Y', i));
        }
        // A second load adds nothing; the chosen columns read back in the same order.
        ColumnChooser(dm.DB1, dm.QyEmpl, PayerListKey).load();
        QCOMPARE(rowsOf(dm), rows);
        QCOMPARE(names(chosenColumns(dm.DB1, PayerListKey)), PayerFields);
        QVERIFY(chosenColumns(dm.DB1, "other").isEmpty());
    }

    void choosingTwoAndSaving()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        {
            ColumnChooser chooser(dm.DB1, dm.QyEmpl, PayerListKey);
            chooser.load();
            chooser.removeAll();
            QCOMPARE(names(chooser.notChosen()), PayerFields);
            // Each choose takes the item at that index of the unchosen list, so the first call
            // takes busno, busnm then moves to index 0, and the second call takes busnm.
            chooser.choose({0});
            chooser.choose({0});
            QCOMPARE(names(chooser.chosen()), QStringList({"busno", "busnm"}));
            chooser.save();
        }
        const QMap<QString, QString> rows = rowsOf(dm);
        // After a save, chosen codes count from 1 in chosen order, while a fresh load counts from
        // 0.
        QCOMPARE(rows.value("busno;收付款人編號"), "Y01");
        QCOMPARE(rows.value("busnm;收付款人姓名"), "Y02");
        // Unchosen rows take their dataset index: sex is field 2, so N02, and memo1 is field 13,
        // so N13.
        QCOMPARE(rows.value("sex;性別"), "N02");
        QCOMPARE(rows.value("memo1;備    注"), "N13");
        QCOMPARE(names(chosenColumns(dm.DB1, PayerListKey)), QStringList({"busno", "busnm"}));

        // Re-opened: the chosen list in its saved order, the other in dataset order.
        ColumnChooser again(dm.DB1, dm.QyEmpl, PayerListKey);
        again.load();
        QCOMPARE(names(again.chosen()), QStringList({"busno", "busnm"}));
        QCOMPARE(names(again.notChosen()), PayerFields.mid(2));

        // The second and fifth unchosen items chosen together arrive fifth first.
        again.choose({4, 1});
        // With busno and busnm chosen, the unchosen list starts sex, lin_k, birthday, blood, id,
        // so index 4 is id and index 1 is lin_k.
        QCOMPARE(names(again.chosen()), QStringList({"busno", "busnm", "id", "lin_k"}));
        // Saving renumbers the unchosen list in dataset order.
        again.save();
        QCOMPARE(names(again.notChosen()), QStringList({"sex", "birthday", "blood", "tel1", "mobil", "indate", "outdate",
                                                        "adrs1", "adrs2", "memo1"}));
        // lin_k is the fourth chosen column, so it gets Y04; birthday keeps its dataset index as
        // N04.
        QCOMPARE(rowsOf(dm).value("lin_k;部    門"), "Y04");
        QCOMPARE(rowsOf(dm).value("birthday;生    日"), "N04");
    }

    void aRenamedLabelKeepsItsRowAndCanBeUnchosen()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        // Written by a version of the program with other labels: one field under two of them.
        insertRow(dm, "Y00", "busno;舊編號");
        insertRow(dm, "Y03", "busno;更舊的編號");
        ColumnChooser chooser(dm.DB1, dm.QyEmpl, PayerListKey);
        chooser.load();
        QCOMPARE(names(chooser.chosen()), PayerFields);
        QCOMPARE(chooser.chosen().first().label, QStringLiteral("收付款人編號"));

        chooser.remove({0});
        chooser.save();
        QSqlQuery q = dm.DB1.query("select setd, setvalue from commonset where setvalue like 'busno;%'");
        int busnoRows = 0;
        while (q.next()) {
            ++busnoRows;
            // Removing busno rewrites every row of that field, both with the unchosen code and
            // with the current label.
            QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("N00"));
            QCOMPARE(q.value(1).toString().trimmed(), QStringLiteral("busno;收付款人編號"));
        }
        QCOMPARE(busnoRows, 2);
        QVERIFY(!names(chosenColumns(dm.DB1, PayerListKey)).contains("busno"));

        // A label changed by the program itself: the row follows, still unchosen at its place.
        dm.QyEmpl.fieldByName("busno").setDisplayLabel("付款人代號");
        ColumnChooser renamed(dm.DB1, dm.QyEmpl, PayerListKey);
        renamed.load();
        QCOMPARE(labels(renamed.notChosen()), QStringList({"付款人代號"}));
        QCOMPARE(rowsOf(dm).value("busno;付款人代號"), "N00");
        // The map counts identical setvalues once, so the two busno rows, both renamed, give 14
        // entries.
        QCOMPARE(rowsOf(dm).size(), 14);
    }

    void chooseAllStopsAtARowOfNoField()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        // A row for a field QyEmpl does not have, coded N05, which places it between birthday (4)
        // and blood (5).
        insertRow(dm, "N05", "photo;相片");
        ColumnChooser chooser(dm.DB1, dm.QyEmpl, PayerListKey);
        chooser.load();
        chooser.removeAll();
        chooser.save();
        // After the save, photo sits at its code's place among the unchosen fields.
        QCOMPARE(names(chooser.notChosen()).mid(4, 3), QStringList({"birthday", "photo", "blood"}));

        chooser.chooseAll();
        // Choosing all moves items in order and stops at the row with no field, so only the five
        // fields before photo are chosen.
        QCOMPARE(names(chooser.chosen()), PayerFields.mid(0, 5));
        QCOMPARE(chooser.notChosen().first().fieldName, QStringLiteral("photo"));
        chooser.save();
        // The unchosen photo row keeps its code through the save.
        QCOMPARE(rowsOf(dm).value("photo;相片"), "N05");
    }

    void moving_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("up") << true << 2 << 1 << QStringList({"busno", "sex", "busnm"});
        QTest::newRow("down") << false << 0 << 1 << QStringList({"busnm", "busno", "sex"});
        // A move returns the row's new index, or -1 when it cannot move: the first row up, the
        // last row down, or no row at all.
        QTest::newRow("first up") << true << 0 << -1 << QStringList({"busno", "busnm", "sex"});
        QTest::newRow("last down") << false << 2 << -1 << QStringList({"busno", "busnm", "sex"});
        QTest::newRow("none") << true << -1 << -1 << QStringList({"busno", "busnm", "sex"});
    }
    void moving()
    {
        QFETCH(bool, up);
        QFETCH(int, row);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        ColumnChooser chooser(dm.DB1, dm.QyEmpl, PayerListKey);
        chooser.load();
        // Removing indices 3 to 13 leaves exactly busno, busnm and sex chosen, which the move rows
        // expect.
        chooser.remove({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        QCOMPARE(names(chooser.chosen()), QStringList({"busno", "busnm", "sex"}));
        QCOMPARE(up ? chooser.moveUp(row) : chooser.moveDown(row), to);
        QCOMPARE(names(chooser.chosen()), order);
    }
};

QTEST_MAIN(TestColumnChoices)
#include "tst_ColumnChoices.moc"
