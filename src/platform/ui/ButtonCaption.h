#pragma once
#include <QKeySequence>
#include <QRect>
#include <QString>
#include <QStyle>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QKeyEvent;
class QToolButton;
class QWidget;

// Sets a two-line caption ("新增\rAlt+A": the word above, its key below). With bindShortcut the key line
// also becomes the button's shortcut, which clicks the button only while it is enabled and visible.
// Without it the key is only shown. Calling it again replaces an earlier binding.
void setButtonCaption(QAbstractButton *button, const QString &caption, bool bindShortcut = false);

// The key of a caption's second line ("Alt+A", "PgDn", "Home"); empty when the caption has none.
QKeySequence captionShortcut(const QString &caption);

// A dialog's flat button with its picture above the caption, taking no focus (its keys reach it).
QToolButton *makeSpeedButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QRect &at,
                             const QString &hint = QString());
// Alt held, Shift and Ctrl not: the dialogs' button keys (Alt+Y, Alt+N).
bool onlyAlt(const QKeyEvent *key);
// The dialogs' button keys: Alt+Y runs `ok`, Alt+N runs `cancel`, each at the handler edge. True when the
// key was one of them.
bool runOkCancelKeys(const QKeyEvent *key, const std::function<void()> &ok, const std::function<void()> &cancel);
// A window's button keys: Alt (the keypad aside, nothing else held) with one of `keys` clicks its button
// when the button is enabled. True when the key was one of them.
struct AltKeyButton {
    int key;
    QAbstractButton *button;
};
bool clickAltKeyButton(int key, Qt::KeyboardModifiers modifiers, std::initializer_list<AltKeyButton> keys);
// The setup windows' keys: Alt+E runs `close` at the handler edge, Enter moves from the field with the
// focus to the next one. True when the key was one of them.
bool runCloseAndEnterKeys(QWidget *form, const QKeyEvent *key, const std::function<void()> &close);
// Enter or the keypad's Enter with no Shift, Alt or Ctrl.
bool plainEnter(const QKeyEvent *key);
