#include "reports/PrintChoice.h"
#include "reports/forms/TPrintF.h"
#include "support/ModalDriver.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {
// Shows the output choice and lets `act` answer it; returns what the caller then reads.
QPair<int, int> choose(const std::function<void(TPrintF &)> &act)
{
    onNextModal("PrintF", [act](QWidget *w) { act(*qobject_cast<TPrintF *>(w)); });
    ShowPrintOptions();
    return {PrintChoice, PrintDlgResult};
}

void key(QWidget *to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(to, Qt::Key(k), mods); }
} // namespace

class TestTPrintF : public QObject {
    Q_OBJECT
private slots:
    // One program run: the dialog is kept, so the cases follow each other.
    void aRunOfChoices()
    {
        // The close box before any choice: nothing is produced.
        QCOMPARE(choose([](TPrintF &f) { f.close(); }), qMakePair(0, 0));
        QVERIFY(PrintF);
        QCOMPARE(PrintF->windowTitle(), QStringLiteral("列印選項"));
        QCOMPARE(PrintF->RBtWord->text(), QStringLiteral("Word輸出"));
        QCOMPARE(PrintF->SBtnEnter->toolTip(), QStringLiteral("[Alt]+[Y]"));

        // First choice: the screen is selected.
        QCOMPARE(choose([](TPrintF &f) {
                     QVERIFY(f.RBtScreen->isChecked());
                     f.SBtnEnter->click();
                 }),
                 qMakePair(1, 1));

        // Excel is kept selected for the next time; Esc leaves the dialog open, and the close box then
        // repeats the last choice.
        QCOMPARE(choose([](TPrintF &f) {
                     f.RBtExcel->setChecked(true);
                     key(f.RBtExcel, Qt::Key_Y, Qt::AltModifier);
                 }),
                 qMakePair(2, 1));
        QCOMPARE(choose([](TPrintF &f) {
                     QVERIFY(f.RBtExcel->isChecked());
                     key(f.RBtExcel, Qt::Key_Escape);
                     QVERIFY(f.isVisible());
                     key(&f, Qt::Key_Escape);
                     QVERIFY(f.isVisible());
                     QCOMPARE(PrintDlgResult, 1);
                     f.close();
                 }),
                 qMakePair(2, 1));

        // Cancel always gives 0 and -1, by button or by Alt+N.
        QCOMPARE(choose([](TPrintF &f) { f.SBtnPrintCancel->click(); }), qMakePair(0, -1));
        QCOMPARE(choose([](TPrintF &f) { key(f.RBtExcel, Qt::Key_N, Qt::AltModifier); }), qMakePair(0, -1));

        // Enter on Word only moves on (Word is last in the tab order, so back to the screen option);
        // Enter on direct print confirms with what is selected then.
        QCOMPARE(choose([](TPrintF &f) {
                     f.RBtWord->setChecked(true);
                     f.RBtWord->setFocus();
                     key(f.RBtWord, Qt::Key_Return);
                     QVERIFY(f.isVisible());
                     QCOMPARE(f.focusWidget(), f.RBtScreen);
                     QVERIFY(f.RBtWord->isChecked());
                     f.RBtToPrint->setChecked(true);
                     key(f.RBtToPrint, Qt::Key_Return);
                 }),
                 qMakePair(4, 1));
        QCOMPARE(choose([](TPrintF &f) {
                     f.RBtWord->setChecked(true);
                     f.SBtnEnter->click();
                 }),
                 qMakePair(3, 1));
    }

    // The kept dialog opens with the focus on the option it holds, and the arrow keys choose, round the
    // group, from the option with the focus.
    void arrowKeysChooseTheOption()
    {
        QCOMPARE(choose([](TPrintF &f) {
                     f.RBtScreen->setChecked(true);
                     f.RBtScreen->setFocus();
                     key(f.RBtScreen, Qt::Key_Return); // the focus moves on, the screen is chosen
                 }),
                 qMakePair(1, 1));
        QCOMPARE(choose([](TPrintF &f) {
                     QCOMPARE(f.focusWidget(), f.RBtScreen);
                     key(f.focusWidget(), Qt::Key_Down);
                     QVERIFY(f.RBtToPrint->isChecked());
                     key(f.focusWidget(), Qt::Key_Y, Qt::AltModifier);
                 }),
                 qMakePair(4, 1));
        QCOMPARE(choose([](TPrintF &f) {
                     QCOMPARE(f.focusWidget(), f.RBtToPrint);
                     key(f.focusWidget(), Qt::Key_Up);
                     key(f.focusWidget(), Qt::Key_Up);
                     QVERIFY(f.RBtExcel->isChecked());
                     f.RBtScreen->setFocus(); // an option that is not the chosen one
                     key(f.focusWidget(), Qt::Key_Down);
                     QCOMPARE(f.focusWidget(), f.RBtToPrint);
                     key(f.focusWidget(), Qt::Key_Right);
                     QCOMPARE(f.focusWidget(), f.RBtWord);
                     key(f.focusWidget(), Qt::Key_Y, Qt::AltModifier);
                 }),
                 qMakePair(3, 1));
    }
};

QTEST_MAIN(TestTPrintF)
#include "tst_TPrintF.moc"
