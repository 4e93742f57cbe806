/*
 * Drives the payer picker (TEMPL_SF), the modal dialog that ShowEmplPicker shows, over five
 * payers. Their codes sort as text, and one name holds a percent sign. Each test hands pick an
 * action that onNextModal runs on the dialog while it is open. pick returns true when
 * ShowEmplPicker returns and false when it throws SilentAbort, which is how a cancelled pick
 * reaches the caller. After the dialog closes, tests check the grid rows they collected, the code
 * left in QyEmpl_S, and any message boxes.
 */
#include "core/TDaM1.h"
#include "core/forms/TMyHintWindow.h"
#include "platform/ui/TDBGrid.h"
#include "journal/forms/TEMPL_SF.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

// A data module with payers, and the kept picker freed before the data module goes.
struct Payers {
    Payers()
    {
        f.create();
        // The rows are inserted out of order. In text order A10 falls between A1 and A2, and C1's
        // name holds a literal percent sign.
        const char *rows[][2] = {{"A2", "陳一"}, {"A10", "林大同"}, {"B1", "王林"}, {"A1", "李四"}, {"C1", "百%"}};
        for (const auto &r : rows)
            f.dm().DB1.execute("insert into empl (busno, busnm) values (:no, :nm)",
                               {{"no", QString::fromUtf8(r[0])}, {"nm", QString::fromUtf8(r[1])}});
    }
    // The picker is kept between pick calls. It is deleted here, before the fixture member and its
    // data module are destroyed.
    ~Payers() { delete EMPL_SF.data(); }
    DataModuleFixture f;
};

QStringList listed(TEMPL_SF *picker)
{
    QStringList codes;
    // The codes are not trimmed here, so a padded code would fail to compare.
    const QAbstractItemModel *m = picker->DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        codes << m->index(r, 0).data().toString();
    return codes;
}

// Opens the picker, runs `act` on it, and tells whether the caller's action went on.
bool pick(const std::function<void(TEMPL_SF *)> &act)
{
    // The action runs once the dialog is shown and must close it, or ShowEmplPicker does not
    // return.
    onNextModal("EMPL_SF", [act](QWidget *w) { act(qobject_cast<TEMPL_SF *>(w)); });
    try {
        ShowEmplPicker();
        return true;
    } catch (const SilentAbort &) {
        // SilentAbort is what a cancelled pick throws, so it becomes false.
        return false;
    }
}

void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    // Every ASCII character gets a key code here, not only letters and digits. Qt's
    // printable-ASCII key codes equal the capital's code, so a space gives Key_Space and '_' gives
    // Key_Underscore.
    for (QChar c : text) // CJK characters have no key of their own: send them as typed text
        QTest::sendKeyEvent(QTest::Click, w, c.unicode() < 128 ? Qt::Key(QChar(c).toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}

} // namespace

class TestTEMPL_SF : public QObject {
    Q_OBJECT
private slots:
    void showsAllPayersWithLabels()
    {
        Payers p;
        QStringList codes, headers;
        // The dialog is rejected, so pick returns false.
        QVERIFY(!pick([&](TEMPL_SF *w) {
            codes = listed(w);
            headers << w->DBGrid1->model()->headerData(0, Qt::Horizontal).toString()
                    << w->DBGrid1->model()->headerData(1, Qt::Horizontal).toString();
            QCOMPARE(w->windowTitle(), QString::fromUtf8("收付款人選擇"));
            QCOMPARE(w->RadioButton1->text(), QString::fromUtf8("收付款人編號:"));
            QCOMPARE(w->SBtnEnter->text(), QString::fromUtf8("確定\nAlt+Y"));
            w->reject();
        }));
        // Codes sort as text: A1, A10, A2, B1, C1.
        QCOMPARE(codes, QStringList({"A1", "A10", "A2", "B1", "C1"}));
        QCOMPARE(headers, QStringList({QString::fromUtf8("收付款人編號"), QString::fromUtf8("收付款人姓名")}));
        QVERIFY(p.f.boxes.boxes().isEmpty());
    }

    // Columns: which radio button is checked, the text typed into the code and name edits, the
    // codes listed afterwards, and whether the "nothing found" warning appears.
    void filters_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("warned");
        const QStringList all{"A1", "A10", "A2", "B1", "C1"};
        // Only the edit of the checked radio button counts. Code input is trimmed and capitalised
        // and matches from the start: "  a1 " gives A1 and A10. A name matches any part, but a
        // leading blank is kept, so " 林" finds nothing and warns. '%' and '_' match only
        // themselves.
        QTest::newRow("code start, typed small") << false << "a" << "" << QStringList{"A1", "A10", "A2"} << false;
        QTest::newRow("code blanks ignored") << false << "  a1 " << "" << QStringList{"A1", "A10"} << false;
        QTest::newRow("code radio, only a name") << false << "" << QString::fromUtf8("林") << all << false;
        QTest::newRow("name part") << true << "" << QString::fromUtf8("林") << QStringList{"A10", "B1"} << false;
        QTest::newRow("name radio, only a code") << true << "A" << "" << all << false;
        QTest::newRow("name leading blank kept") << true << "" << QString::fromUtf8(" 林") << QStringList{} << true;
        QTest::newRow("wildcard is literal") << true << "" << "%" << QStringList{"C1"} << false;
        QTest::newRow("underscore is literal") << false << "_" << "" << QStringList{} << true;
    }

    void filters()
    {
        QFETCH(bool, byName);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QFETCH(bool, warned);
        Payers p;
        QStringList got;
        pick([&](TEMPL_SF *w) {
            (byName ? w->RadioButton2 : w->RadioButton1)->setChecked(true);
            typeInto(w->EditFACNO1, code);
            typeInto(w->EdFACNM, name);
            w->SBtnSelect->click();
            got = listed(w);
            w->reject();
        });
        QCOMPARE(got, expected);
        if (warned) {
            QCOMPARE(p.f.boxes.texts(), QStringList({QString::fromUtf8("查無符合條件的資料")}));
            // The warning is a Warning box with a single Yes button.
            QCOMPARE(p.f.boxes.boxes()[0].kind, MessageBox::Kind::Warning);
            QCOMPARE(p.f.boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        } else {
            QVERIFY(p.f.boxes.boxes().isEmpty());
        }
    }

    void chooseAndCancel_data()
    {
        // Column how: ways 0 to 3 and 9 choose the row, 4 to 8 cancel. Column chosen tells whether
        // pick should return true.
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("OK button") << 0 << true;
        QTest::newRow("Alt+Y") << 1 << true;
        QTest::newRow("Enter in the grid") << 2 << true;
        QTest::newRow("double click") << 3 << true;
        QTest::newRow("cancel button") << 4 << false;
        QTest::newRow("Alt+N") << 5 << false;
        QTest::newRow("Esc in the grid") << 6 << false;
        QTest::newRow("right button over the grid") << 7 << false;
        QTest::newRow("window frame") << 8 << false;
        QTest::newRow("Enter from the name edit, then in the grid") << 9 << true;
    }

    void chooseAndCancel()
    {
        QFETCH(int, how);
        QFETCH(bool, chosen);
        Payers p;
        const bool went = pick([how](TEMPL_SF *w) {
            TDBGrid *g = w->DBGrid1;
            // Row 2 in text order is A2.
            g->setCurrentIndex(g->model()->index(2, 1)); // A2
            const QPoint cell = g->visualRect(g->currentIndex()).center();
            switch (how) {
            case 0: w->SBtnEnter->click(); break;
            case 1: QTest::keyClick(g, Qt::Key_Y, Qt::AltModifier); break;
            case 2: QTest::keyClick(g, Qt::Key_Return); break;
            case 3: QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell); break;
            case 4: w->SBtnNO->click(); break;
            case 5: QTest::keyClick(w->EdFACNM, Qt::Key_N, Qt::AltModifier); break;
            case 6: QTest::keyClick(g, Qt::Key_Escape); break;
            // Releasing the right button over a cell cancels the pick.
            case 7: QTest::mouseRelease(g->viewport(), Qt::RightButton, {}, cell); break;
            case 8: w->close(); break;
            case 9:
                // Enter walks the grid, the radio buttons and the edits only.
                w->EdFACNM->setFocus();
                QTest::keyClick(w->EdFACNM, Qt::Key_Return);
                // The first Enter moves focus away from the name edit, and the second Enter, sent
                // in the grid, chooses A2.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // If the Enter keys did not close the dialog, it is rejected here so the test
                // cannot hang, and the comparison of went then fails.
                if (w->isVisible())
                    w->reject();
                break;
            }
        });
        QCOMPARE(went, chosen);
        if (chosen)
            QCOMPARE(p.f.dm().QyEmpl_S.fieldByName("busno").asString(), QString("A2"));
        QVERIFY(p.f.boxes.boxes().isEmpty());
    }

    // The program's hints are on, yet the grid keeps its hint without showing it; the buttons show theirs.
    void gridHintIsNotShown()
    {
        Payers p;
        // Turns on the program's hint window before the picker opens.
        TMyHintWindow::install();
        bool gridTip = true, buttonTip = false;
        QString hint;
        pick([&](TEMPL_SF *w) {
            hint = w->DBGrid1->toolTip();
            // Sends a ToolTip help event at a point inside the widget and reports whether a
            // tooltip is now shown, hiding any earlier tooltip first.
            auto tipOver = [](QWidget *target, QPoint at) {
                QToolTip::hideText();
                QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
                QApplication::sendEvent(target, &help);
                return QToolTip::isVisible();
            };
            QWidget *cells = w->DBGrid1->viewport();
            gridTip = tipOver(cells, w->DBGrid1->visualRect(w->DBGrid1->model()->index(0, 0)).center());
            buttonTip = tipOver(w->SBtnEnter, w->SBtnEnter->rect().center());
            QToolTip::hideText();
            w->reject();
        });
        QCOMPARE(hint, QString::fromUtf8("快按二下開啟視窗"));
        // The grid has hint text set but shows no tooltip over a cell, while the OK button shows
        // its tooltip.
        QVERIFY(!gridTip);
        QVERIFY(buttonTip);
    }

    // OK on the empty list a filter left is a choice of the empty code: the caller's payer goes.
    void choiceOnAnEmptyListGivesTheEmptyCodeAndNextShowingListsAll()
    {
        Payers p;
        QVERIFY(pick([](TEMPL_SF *w) {
            w->RadioButton2->setChecked(true);
            // "zz" matches no name, so the list is empty when OK is clicked.
            typeInto(w->EdFACNM, "zz");
            w->SBtnSelect->click();
            w->SBtnEnter->click();
        }));
        // The choice counts, so pick returns true, and the code read back is empty.
        QCOMPARE(p.f.dm().QyEmpl_S.fieldByName("busno").asString(), QString());
        QStringList again;
        bool nameKept = false;
        QString leftInEdit = "?";
        // Showing the picker again lists all five payers, keeps the name radio button checked, and
        // clears the name edit.
        pick([&](TEMPL_SF *w) {
            again = listed(w);
            nameKept = w->RadioButton2->isChecked();
            leftInEdit = w->EdFACNM->text();
            w->reject();
        });
        QCOMPARE(again.size(), 5);
        QVERIFY(nameKept);
        QCOMPARE(leftInEdit, QString());
    }
};

QTEST_MAIN(TestTEMPL_SF)
#include "tst_TEMPL_SF.moc"
