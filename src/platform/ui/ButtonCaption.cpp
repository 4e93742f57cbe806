/*
 * Helpers for two-line button captions and for the dialogs' key conventions. Text after a carriage
 * return in a caption names a key. setButtonCaption shows that key on a second line and can bind
 * it as a QShortcut child; it finds the shortcut again by object name, so a later call replaces
 * it. The key-event helpers check the modifiers and key code, pass the matching callback to
 * guarded or click the matching button, and return true when they took the key.
 */
#include "ButtonCaption.h"

#include "platform/ui/FieldConventions.h"
#include "platform/ui/Guarded.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

namespace {
// Marks the shortcut made here, so that only it is found and deleted and the button's other
// children are left alone.
const char *const ShortcutName = "captionShortcut";
}

QKeySequence captionShortcut(const QString &caption)
{
    // Only the first carriage return counts. "Save\rAlt+S" gives "Alt+S"; a caption without one
    // gives an empty sequence.
    const qsizetype breakAt = caption.indexOf(u'\r');
    if (breakAt < 0)
        return {};
    QString key = caption.mid(breakAt + 1).trimmed();
    // The captions write Page Down the short way, which Qt's key names do not know.
    if (key.compare(QLatin1String("PgDn"), Qt::CaseInsensitive) == 0)
        key = QStringLiteral("PgDown");
    return QKeySequence::fromString(key, QKeySequence::PortableText);
}

void setButtonCaption(QAbstractButton *button, const QString &caption, bool bindShortcut)
{
    QString shown = caption;
    // The button shows the key on its own line.
    shown.replace(u'\r', u'\n');
    button->setText(shown);

    // Deleting a null pointer does nothing, so a first call needs no check.
    delete button->findChild<QShortcut *>(QLatin1String(ShortcutName), Qt::FindDirectChildrenOnly);
    const QKeySequence key = captionShortcut(caption);
    if (!bindShortcut || key.isEmpty())
        return;
    // A shortcut owned by the button is live only while the button is enabled and visible.
    auto *shortcut = new QShortcut(key, button);
    shortcut->setObjectName(QLatin1String(ShortcutName));
    // The button is the connection's context, so the lambda is disconnected when the button goes.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible())
            button->click();
    });
}

QToolButton *makeSpeedButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QRect &at,
                             const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

bool onlyAlt(const QKeyEvent *key)
{
    // Only these three modifiers are compared, so Meta or the keypad flag does not matter;
    // Alt+Shift+Y does not count.
    return (key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier)) == Qt::AltModifier;
}

bool runOkCancelKeys(const QKeyEvent *key, const std::function<void()> &ok, const std::function<void()> &cancel)
{
    if (!onlyAlt(key) || (key->key() != Qt::Key_Y && key->key() != Qt::Key_N))
        return false;
    guarded(key->key() == Qt::Key_Y ? ok : cancel);
    return true;
}

bool clickAltKeyButton(int key, Qt::KeyboardModifiers modifiers, std::initializer_list<AltKeyButton> keys)
{
    // Any modifier other than Alt and the keypad flag refuses the key.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return false;
    for (const AltKeyButton &k : keys)
        if (k.key == key) {
            if (k.button->isEnabled())
                k.button->click();
            // A matching key is taken even when its button is disabled and so not clicked.
            return true;
        }
    return false;
}

bool runCloseAndEnterKeys(QWidget *form, const QKeyEvent *key, const std::function<void()> &close)
{
    if (onlyAlt(key) && key->key() == Qt::Key_E) {
        guarded(close);
        return true;
    }
    // Enter is taken whatever the modifiers, and also when no widget has the focus.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (QWidget *w = form->focusWidget())
            FieldConventions::focusNextField(w);
        return true;
    }
    return false;
}

bool plainEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
