// The text fields of every window, as the menu and the windows themselves open them: an Alt chord
// types into none of them, and a paste or a drop that brings no text leaves each multi-line field as it
// was, the program running.
#include "app/TMainF.h"
#include "core/TDaM1.h"
#include "core/forms/TAccessOdbc.h"
#include "core/forms/TLoginF.h"
#include "journal/forms/TEMPLF.h"
#include "journal/forms/TEMPL_SF.h"
#include "journal/forms/TFieldChooseF.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "journal/forms/TSubjId_SF.h"
#include "journal/forms/TadrsF.h"
#include "journal/forms/TprodtagF.h"
#include "reports/ReportRunState.h"
#include "reports/forms/TPrintF.h"
#include "reports/forms/Tsetrepcol.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/ReportTestSupport.h"
#include "support/ShippedAddressDatabase.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Gives each kind of field a text to compare before and after; a combo box adds its index, so a
// change of selection with the same text still shows.
QString textOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return s->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText() + u'|' + QString::number(c->currentIndex());
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    return {};
}

// The same five kinds that textOf reads, so every field checked has a text to compare.
bool takesText(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
}

bool isMultiLine(QWidget *w) { return qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w); }

// The window a field belongs to: a dialog, or the form inside an MDI child's frame.
QString formOf(QWidget *w)
{
    // Climbs until it reaches a window or the widget sitting directly in an MDI frame, so names
    // read "form/field" for dialogs and MDI children alike, such as "EMPLF/DBMemo1".
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = w->parentWidget();
    return w->objectName();
}

void pressAlt(QWidget *w, Qt::Key key, const QString &text)
{
    // Sent straight to the field with sendEvent, so focus does not matter; the event carries the
    // typed text, so a field that ignores the Alt modifier would insert it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Checks the fields of every window as it is shown, and closes a modal one once checked.
class FieldWalk : public QObject {
public:
    // Installed on the application object, so it sees the Show event of every widget.
    FieldWalk() { qApp->installEventFilter(this); }

    QStringList problems;
    QSet<QString> multiLineFields; // form/field of each one checked

    // Checks the root and all its descendants; a changed field is added to problems instead of
    // failing at once, so one run reports every field.
    void check(QWidget *root)
    {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *w : widgets) {
            if (!takesText(w))
                continue;
            const QString name = formOf(w) + u'/' + w->objectName();
            const QString before = textOf(w);
            pressAlt(w, Qt::Key_Q, QStringLiteral("q"));
            pressAlt(w, Qt::Key_7, QStringLiteral("7"));
            if (textOf(w) != before)
                problems << QStringLiteral("%1: an Alt chord typed \"%2\" (was \"%3\")").arg(name, textOf(w), before);
            if (isMultiLine(w))
                checkMultiLine(w, name);
        }
    }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !obj->isWidgetType())
            return false;
        auto *dialog = qobject_cast<QDialog *>(obj);
        // Only modal dialogs are handled; message boxes and everything else pass untouched.
        if (!dialog || !dialog->isModal() || qobject_cast<QMessageBox *>(dialog))
            return false;
        // The zero-delay timer waits until the show has finished and the dialog's exec loop is
        // running. Rejecting then returns exec, so the code that opened the dialog goes on. The
        // dialog as context drops the call if it is deleted first.
        QTimer::singleShot(0, dialog, [this, dialog] {
            check(dialog);
            dialog->done(QDialog::Rejected);
        });
        return false;
    }

private:
    void checkMultiLine(QWidget *w, const QString &name)
    {
        // Read-only fields are skipped and not added to multiLineFields.
        const bool readOnly = qobject_cast<QPlainTextEdit *>(w) ? static_cast<QPlainTextEdit *>(w)->isReadOnly()
                                                                : static_cast<QTextEdit *>(w)->isReadOnly();
        if (readOnly)
            return;
        multiLineFields << name;
        const QString before = textOf(w);
        const auto paste = [w] {
            if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                p->paste();
            else
                static_cast<QTextEdit *>(w)->paste();
        };
        // A clipboard whose owner does not answer offers no format at all; another offers no text.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        // The clipboard takes ownership of each QMimeData set on it, so these are not deleted
        // here.
        paste();
        auto *picture = new QMimeData;
        picture->setImageData(QImage(2, 2, QImage::Format_RGB32));
        QGuiApplication::clipboard()->setMimeData(picture);
        paste();
        QMimeData nothing;
        // Text edits are scroll areas and take drops on their viewport, so the empty drop is sent
        // there.
        QWidget *viewport = static_cast<QAbstractScrollArea *>(w)->viewport();
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        // One comparison after both pastes and the drop reports a change made by any of them.
        if (textOf(w) != before)
            problems << QStringLiteral("%1: a paste without text left \"%2\" (was \"%3\")").arg(name, textOf(w), before);
    }
};

// FieldWalk rejects every modal picker, so an opener may end in SilentAbort; catching it lets the
// loop go on to the next opener.
void quietly(void (*open)())
{
    try {
        open();
    } catch (const SilentAbort &) {
        // a picker closed without a choice
    }
}

} // namespace

class TestTextFields : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLoginRoutine([] { return true; }); }

    void noFieldTakesAnAltChordOrAPasteWithoutText()
    {
        DataModuleFixture fx;
        // The shipped address database is copied before create, so the data module opens on it.
        copyShippedAddressDatabase(fx.folder.path());
        TDaM1 &dm = fx.create();
        // One subject, one payer and one tag give the pickers and forms a row to show; the two
        // queries are reopened so they see the inserts.
        dm.DB1.execute("insert into subjid (subjno, subjnm, indexs) values ('A1', 'cash', 1)");
        dm.DB1.execute("insert into empl (busno, busnm, memo1) values ('P1', 'Wang', 'a remark')");
        dm.DB1.execute("insert into inpaytag (tagnm, indexs) values ('T', 1)");
        dm.QySubjId.reopen();
        dm.QyEmpl.reopen();
        std::unique_ptr<TMainF> main = openMainWindow(fx);
        // From here on each modal dialog is checked and rejected as it shows; windows already open
        // are covered by the loop over top-level widgets.
        FieldWalk walk;

        for (const char *item : {"Empl", "SubjId", "InPay", "SysDataSet", "UserSet", "Basicset", "PrintSet",
                                 "Backup1", "ReBackup", "InPayRep1", "InPayRep1Tag", "FileDel", "Nabout"})
            triggerMenuItem(*main, item);
        ShowAccessOdbcForm();
        // What the windows open themselves.
        InPayF->SBtnInsertClick(); // the entry dialog
        EMPLF->SBtnEdit->click();  // the payer's remark takes text while the payer is changed
        for (void (*open)() : {&ShowSubjIdPicker, &ShowEmplPicker, &ShowTagForm, &ShowTagPicker, &ShowPrintOptions,
                               &ShowAddressForm})
            quietly(open);
        // exec blocks until the walk rejects the login form.
        CreateLoginForm()->exec();
        // The column-width dialog reads the layout named by ReportIniName, so the shipped file is
        // put in place first.
        ReportIniName = QStringLiteral("rep/InPayRep1.ini");
        useShippedLayoutFile(ReportIniName);
        ShowColumnWidthDialog();
        ChooseFields(dm.QyEmpl, QStringLiteral("empls"));
        // Non-modal windows, such as the main window and its MDI children, are checked here once
        // everything is open.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                walk.check(top);

        QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
        // These fields must have been reached and found editable, so an empty problem list is not
        // empty merely because nothing was checked.
        for (const char *memo : {"InpayAF/DBMemo1", "InpayAF/DBMemo2", "EMPLF/DBMemo1"})
            QVERIFY2(walk.multiLineFields.contains(QLatin1String(memo)), memo);
        QVERIFY(fx.boxes.texts().isEmpty());

        // The MDI children are deleted here, while main and the fixture still exist.
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            delete sub;
    }
};

QTEST_MAIN(TestTextFields)
#include "tst_TextFields.moc"
