#include "FieldConventions.h"

#include "platform/ui/TypingRule.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace FieldConventions {
namespace {

const char *const ColouredProperty = "focusColoured";

bool isSingleLine(QWidget *w)
{
    return qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w);
}

bool isField(QWidget *w)
{
    return isSingleLine(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

void selectAllText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        s->selectAll();
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->selectAll();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->selectAll();
}

// Focus that goes to another window or a popup and comes back is not leaving or entering the field;
// the first field of a window that opens does get entered.
bool isFieldChange(const QFocusEvent *e, QWidget *w)
{
    if (e->reason() == Qt::PopupFocusReason)
        return false;
    if (e->reason() == Qt::ActiveWindowFocusReason)
        return e->gotFocus() && !w->property(ColouredProperty).toBool();
    return true;
}

class FieldFilter : public QObject {
public:
    explicit FieldFilter(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, [] { dropStaleColours(); });
    }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        auto *w = static_cast<QWidget *>(obj);
        switch (event->type()) {
        case QEvent::FocusIn:
            if (isFieldChange(static_cast<QFocusEvent *>(event), w))
                enter(w);
            break;
        case QEvent::FocusOut:
            if (isFieldChange(static_cast<QFocusEvent *>(event), w))
                leave(w);
            break;
        case QEvent::EnabledChange:
            if (!w->isEnabled())
                leave(w);
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const auto mods = key->modifiers() & ~Qt::KeypadModifier;
            if (enter && mods == Qt::NoModifier && isSingleLine(w)) {
                focusNextField(w);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Fields coloured now; only the focus field of a window, or the one a box or another program took
    // the focus from, should be.
    static QList<QPointer<QWidget>> &coloured()
    {
        static QList<QPointer<QWidget>> fields;
        return fields;
    }

    // A field whose window moved its focus on while that window was not active (behind a box, a print,
    // a page that hid it) heard nothing of it: once its window is active again without the focus in
    // it, it has been left.
    static void dropStaleColours()
    {
        // A drop-down list gives the focus back to its field.
        const QWidget *focus = QApplication::focusWidget();
        if (QApplication::activePopupWidget() || (focus && focus->window()->windowType() == Qt::Popup))
            return;
        const QList<QPointer<QWidget>> fields = coloured();
        for (const QPointer<QWidget> &w : fields)
            if (w && w->isActiveWindow() && w != focus && !w->isAncestorOf(focus))
                leave(w);
    }

    static void enter(QWidget *w)
    {
        if (!w->property(ColouredProperty).toBool()) {
            coloured().removeAll(nullptr);
            coloured() << w;
            w->setProperty(ColouredProperty, true);
            // Kept so that leaving gives back exactly what the field had, inherited or its own.
            w->setProperty("focusOwnPalette", w->testAttribute(Qt::WA_SetPalette));
            w->setProperty("focusSavedPalette", w->palette());
            QPalette p = w->palette();
            p.setColor(QPalette::Base, focusColour());
            w->setPalette(p);
        }
        selectAllText(w);
        // A mouse press that gave the focus places the cursor after this, and so does the entry a dialog
        // gives its first field before it is active (a masked edit puts the cursor on its first blank):
        // select again once they have.
        QTimer::singleShot(0, w, [w] {
            if (w->window()->focusWidget() == w)
                selectAllText(w);
        });
    }

    static void leave(QWidget *w)
    {
        if (!w->property(ColouredProperty).toBool())
            return;
        coloured().removeAll(w);
        w->setProperty(ColouredProperty, false);
        if (w->property("focusOwnPalette").toBool())
            w->setPalette(w->property("focusSavedPalette").value<QPalette>());
        else
            w->setPalette(QPalette());
    }
};

class UpperCaseFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        QString text = key->text();
        bool changed = false;
        for (QChar &c : text) {
            if (c >= u'a' && c <= u'z') {
                c = QChar(c.unicode() - 'a' + 'A');
                changed = true;
            }
        }
        if (!changed)
            return false;
        // The capitalised key has no small letter left, so it passes this filter on its way through.
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(obj, &upper);
        return true;
    }
};

bool isBackground(QWidget *form, QWidget *w)
{
    if (!w || w == form)
        return true;
    if (qobject_cast<QLabel *>(w) || qobject_cast<QGroupBox *>(w))
        return true;
    const QMetaObject *m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

class RightClickFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *form = static_cast<QWidget *>(obj);
        if (mouse->button() != Qt::RightButton)
            return false;
        // Presses that a child ignored come up to the form too: only its background counts.
        if (!isBackground(form, form->childAt(mouse->position().toPoint())))
            return false;
        closeForm(form);
        return true;
    }
};

bool takesText(QWidget *w) { return isField(w) || qobject_cast<QAbstractItemView *>(w); }

// A line edit takes the text of an Alt chord as typed text (X11 gives Alt+E the text "e"). The key goes
// on without its text, so that the field and the window still see which key it was.
class AltChordFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || key->text().isEmpty()
            || !takesText(static_cast<QWidget *>(obj)))
            return false;
        QKeyEvent bare(QEvent::KeyPress, key->key(), mods, key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), QString(), key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(obj, &bare);
        // The bare key went up the parents already: the one with text must go no further.
        key->accept();
        return true;
    }
};

void installAltChordFilter()
{
    QCoreApplication::instance()->installEventFilter(new AltChordFilter(QCoreApplication::instance()));
}
Q_COREAPP_STARTUP_FUNCTION(installAltChordFilter)

template<class Filter>
Filter *filter()
{
    static QPointer<Filter> instance;
    if (!instance)
        instance = new Filter(qApp);
    return instance;
}

} // namespace

QColor focusColour() { return QColor(197, 221, 250); }

void installField(QWidget *field)
{
    field->removeEventFilter(filter<FieldFilter>());
    field->installEventFilter(filter<FieldFilter>());
}

void installOnFields(QWidget *form)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // A combo box's own edit line is reached through the combo box.
        QWidget *owner = w->parentWidget();
        if (isField(w) && !qobject_cast<QComboBox *>(owner) && !qobject_cast<QAbstractSpinBox *>(owner))
            installField(w);
    }
}

void installUpperCase(QWidget *field)
{
    // Combo and spin boxes take the keys themselves and hand them to their edit line.
    field->removeEventFilter(filter<UpperCaseFilter>());
    field->installEventFilter(filter<UpperCaseFilter>());
    if (auto *line = qobject_cast<QLineEdit *>(field))
        keepTypingRule(line, [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 'a' + 'A') : c; });
}

void installRightClickClose(QWidget *form)
{
    form->removeEventFilter(filter<RightClickFilter>());
    form->installEventFilter(filter<RightClickFilter>());
}

bool closeForm(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        return sub->close();
    return form->close();
}

void focusNextField(QWidget *field)
{
    QWidget *top = field->window();
    for (QWidget *w = field->nextInFocusChain(); w && w != field; w = w->nextInFocusChain()) {
        if (w->window() == top && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()
            && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace FieldConventions
