/*
 * Runs the field chooser dialog on the payer list and checks what it leaves in the database.
 * `choose` registers a callback for the next modal window named "FieldChooseF`, then calls
 * `ChooseFields`, so each test's lambda runs while that dialog is open. Each lambda must close the
 * dialog itself, or `ChooseFields` would not return. After the dialog closes, `rowsOf` reads the
 * saved `commonset` rows. Those rows mark each field as chosen (Y) or not (N), and a chosen field
 * carries its 1-based place in the chosen list.
 */
#include "core/TDaM1.h"
#include "journal/ColumnChoices.h"
#include "journal/forms/TFieldChooseF.h"
#include "support/DataModuleFixture.h"
#include "support/ModalDriver.h"

#include <QLabel>
#include <QListWidget>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace {

// Collects the texts of the list's rows in display order, so a whole list can be compared with one
// `QCOMPARE`.
QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// setvalue -> setd of the payer list's rows.
QMap<QString, QString> rowsOf(TDaM1 &dm)
{
    QMap<QString, QString> rows;
    // Both key and value are trimmed, so the comparisons below hold however the stored text is
    // padded.
    QSqlQuery q = dm.DB1.query("select setvalue, setd from commonset where setm = 'empls'");
    while (q.next())
        rows.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    return rows;
}

// The dialog's list commands are reached through Alt shortcuts, so the tests press the keys rather
// than calling slots.
void altKey(QWidget *to, Qt::Key key) { QTest::keyClick(to, key, Qt::AltModifier); }

// Opens the chooser on the payers and lets `act` work in it.
void choose(TDaM1 &dm, const std::function<void(TFieldChooseF &)> &act)
{
    // The callback runs once the dialog is shown modally, and `ChooseFields` does not return until
    // it closes. Values read inside the lambda therefore exist by the time the caller checks them.
    onNextModal("FieldChooseF", [act](QWidget *w) { act(*qobject_cast<TFieldChooseF *>(w)); });
    ChooseFields(dm.QyEmpl, PayerListKey);
}

// Leaves exactly the given rows selected. An empty list leaves nothing selected and the current
// row untouched.
void select(QListWidget *list, const QList<int> &rows)
{
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
    if (!rows.isEmpty())
        list->setCurrentRow(rows.last(), QItemSelectionModel::Select);
}

} // namespace

class TestTFieldChooseF : public QObject {
    Q_OBJECT
private slots:
    // The dialog outlives a closed run (it is only hidden), so it is deleted after each test and
    // the next test builds a fresh one.
    void cleanup() { delete FieldChooseF.data(); }

    void firstUseThenChoosingTwo()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        QStringList shown;
        choose(dm, [&](TFieldChooseF &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("欄位選擇"));
            QCOMPARE(d.PaNoChoose->text(), QStringLiteral("未選取的欄位"));
            QCOMPARE(d.PaChoosed->text(), QStringLiteral("選取的欄位"));
            QCOMPARE(d.BBtnChoose->text(), QStringLiteral("選擇\nAlt+R"));
            QCOMPARE(d.SBtnCLOSE->toolTip(), QStringLiteral("[Alt]+[E]"));
            QCOMPARE(d.size(), QSize(491, 389));
            // Captured before anything changes, so the checks below the `choose` call see the
            // first-use list. That list has all 14 fields chosen and none left out.
            shown = itemsOf(d.ListBR);
            QCOMPARE(d.ListBL->count(), 0);
            // Remove all, then choose the number and the name, one at a time.
            altKey(d.ListBR, Qt::Key_C);
            QCOMPARE(d.ListBR->count(), 0);
            select(d.ListBL, {0});
            altKey(d.ListBL, Qt::Key_R);
            select(d.ListBL, {0});
            d.BBtnChoose->click();
            QCOMPARE(itemsOf(d.ListBR), QStringList({"收付款人編號", "收付款人姓名"}));
            d.SBtnCLOSE->click();
        });
        QCOMPARE(shown.size(), 14);
        QCOMPARE(shown.first(), QStringLiteral("收付款人編號"));
        QCOMPARE(shown.last(), QStringLiteral("備    注"));
        // The Y numbers follow the chosen order: the number is 1st (Y01) and the name 2nd (Y02).
        // The fields left out are stored with N.
        const QMap<QString, QString> rows = rowsOf(dm);
        QCOMPARE(rows.value("busno;收付款人編號"), "Y01");
        QCOMPARE(rows.value("busnm;收付款人姓名"), "Y02");
        QCOMPARE(rows.value("sex;性別"), "N02");
        QCOMPARE(rows.value("memo1;備    注"), "N13");
        QVERIFY(!FieldChooseF->isVisible());
    }

    void orderingRemovingAndClosingByTheFrame()
    {
        DataModuleFixture f;
        TDaM1 &dm = f.create();
        choose(dm, [](TFieldChooseF &d) {
            // Up on the first item and on an unselected one do nothing.
            select(d.ListBR, {0});
            altKey(d.ListBR, Qt::Key_U);
            QCOMPARE(d.ListBR->item(0)->text(), QStringLiteral("收付款人編號"));
            // Row 2 moved up lands on row 1 and stays selected and current, so the two Alt+D
            // presses after it move the same item down to row 3.
            select(d.ListBR, {2});
            altKey(d.ListBR, Qt::Key_U);
            QCOMPARE(d.ListBR->currentRow(), 1);
            QVERIFY(d.ListBR->item(1)->isSelected());
            QCOMPARE(d.ListBR->item(1)->text(), QStringLiteral("性別"));
            altKey(d.ListBR, Qt::Key_D);
            altKey(d.ListBR, Qt::Key_D);
            QCOMPARE(itemsOf(d.ListBR).mid(0, 4), QStringList({"收付款人編號", "收付款人姓名", "部    門", "性別"}));
            // Double click removes; the other list keeps the rest.
            select(d.ListBR, {1});
            // The double-click signal is emitted directly, so this runs the handler without
            // depending on mouse geometry.
            emit d.ListBR->itemDoubleClicked(d.ListBR->item(1));
            QCOMPARE(itemsOf(d.ListBL), QStringList({"收付款人姓名"}));
            // Closing by the frame (reject) still stores the lists, as the reads after the dialog
            // show.
            d.reject();
        });
        QMap<QString, QString> rows = rowsOf(dm);
        // After the name was removed, the department moves up to Y02 and the sex field to Y03. The
        // name is the only unchosen field, so it is N01.
        QCOMPARE(rows.value("lin_k;部    門"), "Y02");
        QCOMPARE(rows.value("sex;性別"), "Y03");
        QCOMPARE(rows.value("busnm;收付款人姓名"), "N01");

        // Re-opened: the saved order; choose all brings the name back at the end.
        choose(dm, [](TFieldChooseF &d) {
            QCOMPARE(itemsOf(d.ListBR).mid(0, 3), QStringList({"收付款人編號", "部    門", "性別"}));
            QCOMPARE(itemsOf(d.ListBL), QStringList({"收付款人姓名"}));
            // Alt+A moves every left-hand item to the end of the chosen list. The name therefore
            // becomes the 14th item and is saved as Y14.
            altKey(d.ListBL, Qt::Key_A);
            QCOMPARE(d.ListBL->count(), 0);
            QCOMPARE(d.ListBR->item(13)->text(), QStringLiteral("收付款人姓名"));
            // Alt+E closes the dialog, and the saved positions are read back once `choose`
            // returns.
            altKey(d.ListBR, Qt::Key_E);
        });
        rows = rowsOf(dm);
        QCOMPARE(rows.value("busnm;收付款人姓名"), "Y14");
        QCOMPARE(rows.value("memo1;備    注"), "Y13");
    }
};

QTEST_MAIN(TestTFieldChooseF)
#include "tst_TFieldChooseF.moc"
