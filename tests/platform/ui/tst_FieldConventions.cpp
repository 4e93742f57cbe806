/*
 * Checks on real widgets the visible effects of the field conventions. installOnFields colours and
 * selects the focused field, gives a field back its own palette when it loses focus, and turns
 * Return or keypad Enter into a move to the next enabled field. installUpperCase capitalises typed
 * text. captionShortcut and setButtonCaption read a key out of a two-part caption.
 * installRightClickClose closes a window when it gets a right press on its background. Each test
 * builds its widgets on the stack, so no state carries from one test to the next.
 */
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace FieldConventions;

namespace {
// Reads the Base role for the widget's current colour group, the background a line edit paints;
// every colour check goes through it.
QColor baseOf(QWidget *w) { return w->palette().color(QPalette::Base); }
}

class TestFieldConventions : public QObject {
    Q_OBJECT
private slots:
    // The first field holds CJK text so that selection of multibyte text is checked. The second
    // gives the reference colour of an unfocused field. The third sets its own yellow base to
    // check that a palette the widget chose itself comes back.
    void focusColourAndSelection()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit("甲乙", &form);
        auto *second = new QLineEdit("ABC", &form);
        auto *own = new QLineEdit("own", &form);
        // Set before installOnFields runs, so yellow is already the field's palette when the
        // convention first meets it.
        QPalette yellow = own->palette();
        yellow.setColor(QPalette::Base, Qt::yellow);
        own->setPalette(yellow);
        for (QWidget *w : {first, second, own})
            layout->addWidget(w);
        installOnFields(&form);
        form.show();
        // Focus only reaches a widget in an active window, so the focus checks below must wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Read while the second field is unfocused, as the reference for a field without the focus
        // colour.
        const QColor plain = baseOf(second);

        // The window opens with its first field entered.
        QVERIFY(first->hasFocus());
        // Pins the focus colour to a literal RGB value once; the later checks compare against
        // focusColour() itself.
        QCOMPARE(baseOf(first), QColor(197, 221, 250));
        QCOMPARE(first->selectedText(), QString("甲乙"));

        // Entered by a mouse click, the text ends up selected too.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
        // Polls instead of comparing once, so a selection applied after the click's own events
        // still passes.
        QTRY_COMPARE(second->selectedText(), QString("ABC"));
        QCOMPARE(baseOf(first), plain);
        QCOMPARE(baseOf(second), focusColour());

        // TabFocusReason, as when the user tabs into the field.
        own->setFocus(Qt::TabFocusReason);
        QCOMPARE(baseOf(own), focusColour());
        second->setFocus(Qt::TabFocusReason);
        QCOMPARE(baseOf(own), QColor(Qt::yellow)); // its own colour comes back
    }

    // While a box is up its field keeps the colour, and keeps it when the focus comes back to it. When the
    // window moved its focus on meanwhile, the field gets its colour back once the window is active again;
    // disabled, it gets it back at once.
    void fieldLeftWhileItsWindowWasInactive()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *first = new QLineEdit(&form);
        auto *second = new QLineEdit(&form);
        auto *third = new QLineEdit(&form);
        for (QWidget *w : {first, second, third})
            layout->addWidget(w);
        installOnFields(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QColor plain = baseOf(second);
        QVERIFY(first->hasFocus());
        QDialog box;
        // Shows a dialog and makes it the active window so the form goes inactive, runs the step
        // while the dialog is up, then hides it and makes the form active again.
        const auto boxUpWhile = [&](const std::function<void()> &meanwhile) {
            box.show();
            QApplication::setActiveWindow(&box);
            QVERIFY(QTest::qWaitForWindowActive(&box));
            meanwhile();
            box.hide();
            QApplication::setActiveWindow(&form);
            QVERIFY(QTest::qWaitForWindowActive(&form));
        };

        // While the form is inactive, the field that had the focus keeps the focus colour.
        boxUpWhile([&] { QCOMPARE(baseOf(first), focusColour()); });
        QVERIFY(first->hasFocus());
        QCOMPARE(baseOf(first), focusColour());

        // The focus moves while the form is inactive, so the colours are only checked after the
        // form is active again.
        boxUpWhile([&] { second->setFocus(Qt::OtherFocusReason); });
        // Polled because the focus change only takes effect once the form is active.
        QTRY_VERIFY(second->hasFocus());
        QCOMPARE(baseOf(first), plain);
        QCOMPARE(baseOf(second), focusColour());

        // Disabled while the form is inactive: the disabled Base must not be the focus colour,
        // either under the box or after it closes.
        boxUpWhile([&] {
            second->setEnabled(false);
            // The Disabled group is named explicitly, because palette().color(role) would follow
            // the widget's current group.
            QVERIFY(second->palette().color(QPalette::Disabled, QPalette::Base) != focusColour());
        });
        QVERIFY(second->palette().color(QPalette::Disabled, QPalette::Base) != focusColour());
    }

    // Return on a line edit and keypad Enter on a date edit each move on in tab order, which by
    // default follows creation order. The plain-text edit keeps Return as a line break.
    void enterMovesToTheNextField()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *code = new QLineEdit(&form);
        auto *skipped = new QLineEdit(&form);
        // Disabled, so Return from the code field must skip over it to reach the date field.
        skipped->setEnabled(false);
        auto *date = new QDateEdit(&form);
        auto *memo = new QPlainTextEdit(&form);
        auto *last = new QLineEdit(&form);
        for (QWidget *w : std::initializer_list<QWidget *>{code, skipped, date, memo, last})
            layout->addWidget(w);
        installOnFields(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        code->setFocus(Qt::TabFocusReason);
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(date->hasFocus());
        // KeypadModifier makes this the keypad Enter key, which is a different key from Return.
        QTest::keyClick(date, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Return); // a multi-line field takes its line break
        QVERIFY(memo->hasFocus());
        // The one Return press is inserted as text, so the memo holds exactly one newline.
        QCOMPARE(memo->toPlainText(), QString("\n"));
    }

    // The form is never shown, because QTest sends the keystrokes straight to each widget. The
    // name field has no convention installed and keeps lower case. Digits and the hyphen pass
    // through unchanged.
    void codeFieldsTakeCapitals()
    {
        QWidget form;
        auto *code = new QLineEdit(&form);
        auto *name = new QLineEdit(&form);
        auto *combo = new QComboBox(&form);
        // Made editable so the combo has a line edit that takes the typed text.
        combo->setEditable(true);
        installUpperCase(code);
        installUpperCase(combo);
        QTest::keyClicks(code, "ab-1z");
        QTest::keyClicks(name, "ab");
        QTest::keyClicks(combo, "xy");
        QCOMPARE(code->text(), QString("AB-1Z"));
        QCOMPARE(name->text(), QString("ab"));
        QCOMPARE(combo->currentText(), QString("XY"));
    }

    // A caption holds its text and a key name separated by a carriage return. A caption without
    // that second part gives an empty key sequence.
    void captionShortcuts_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("alt") << "新增\rAlt+A" << QKeySequence(Qt::ALT | Qt::Key_A);
        QTest::newRow("page down") << "下一筆\rPgDn" << QKeySequence(Qt::Key_PageDown);
        QTest::newRow("page up") << "上一筆\rPgUp" << QKeySequence(Qt::Key_PageUp);
        QTest::newRow("home") << "第一筆\rHome" << QKeySequence(Qt::Key_Home);
        QTest::newRow("one line") << "瀏覽" << QKeySequence();
    }

    void captionShortcuts()
    {
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        QCOMPARE(captionShortcut(caption), key);
    }

    // Binding a caption makes its key click the button, and only once even when the caption is set
    // twice. Without binding, the key name is only shown. A bound button that is disabled or
    // hidden no longer reacts to the key.
    void buttonShortcutOnlyWhereBoundAndEnabled()
    {
        QWidget form;
        auto *bound = new QPushButton(&form);
        auto *shownOnly = new QPushButton(&form);
        bound->move(0, 0);
        shownOnly->move(0, 60);
        setButtonCaption(bound, "新增\rAlt+A", true);
        setButtonCaption(bound, "新增\rAlt+A", true); // set twice, still one binding
        setButtonCaption(shownOnly, "刪除\rAlt+D");
        int added = 0, deleted = 0;
        connect(bound, &QPushButton::clicked, [&] { ++added; });
        connect(shownOnly, &QPushButton::clicked, [&] { ++deleted; });
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The shown text replaces the carriage return with a newline, which puts the key name on a
        // second line.
        QCOMPARE(bound->text(), QString("新增\nAlt+A"));

        // Sent to the form, not to the button, because the shortcut must act from anywhere in the
        // window.
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(added, 1);
        QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(deleted, 0);
        bound->setEnabled(false);
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
        // Enabled again before hiding, so the next press tests hiding on its own; both presses
        // must leave the count at one.
        bound->setEnabled(true);
        bound->hide();
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
        QCOMPARE(added, 1);
    }

    // Only a right press on the bare background or on a label closes the dialog. A press on a
    // button or an edit, and any left press, leave it open.
    void rightClickOnBackgroundCloses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("closes");
        QTest::newRow("background") << "form" << int(Qt::RightButton) << true;
        QTest::newRow("label") << "label" << int(Qt::RightButton) << true;
        QTest::newRow("button") << "button" << int(Qt::RightButton) << false;
        QTest::newRow("edit") << "edit" << int(Qt::RightButton) << false;
        QTest::newRow("left button") << "form" << int(Qt::LeftButton) << false;
    }

    void rightClickOnBackgroundCloses()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        QFETCH(bool, closes);
        QDialog form;
        form.resize(300, 200);
        auto *label = new QLabel("科目編號:", &form);
        label->setObjectName("label");
        label->setGeometry(10, 10, 80, 20);
        auto *ok = new QPushButton("OK", &form);
        ok->setObjectName("button");
        ok->setGeometry(10, 40, 80, 30);
        auto *edit = new QLineEdit(&form);
        edit->setObjectName("edit");
        edit->setGeometry(10, 80, 80, 20);
        installRightClickClose(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The data names children by object name, except "form", which stands for the dialog
        // itself.
        QWidget *w = target == "form" ? &form : form.findChild<QWidget *>(target);
        // (250,150) lies right of and below all three children (they span x 10–90, y 10–100), so
        // it hits the background. (5,5) lies inside whichever child is the target.
        const QPoint at = target == "form" ? QPoint(250, 150) : QPoint(5, 5);
        QTest::mousePress(w, Qt::MouseButton(button), {}, at);
        QCOMPARE(form.isVisible(), !closes);
    }

    // For a form inside an MDI area, the right press must close the sub-window frame that holds
    // the form.
    void rightClickClosesAnMdiChildWithItsFrame()
    {
        QMdiArea area;
        area.resize(500, 400);
        auto *form = new QWidget;
        form->resize(200, 100);
        // addSubWindow wraps the form in a QMdiSubWindow frame; the convention is installed on the
        // form only.
        QMdiSubWindow *sub = area.addSubWindow(form);
        installRightClickClose(form);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTest::mousePress(form, Qt::RightButton, {}, QPoint(20, 20));
        QVERIFY(sub->isHidden());
    }
};

// Creates the QApplication these widget tests need and runs each private slot in turn.
QTEST_MAIN(TestFieldConventions)
#include "tst_FieldConventions.moc"
