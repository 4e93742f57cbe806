/*
 * Turns a widget into a code field. Its input method is switched off, and an event filter retypes
 * each lowercase a-to-z key press as its capital. For a line edit, the same a-to-z mapping is also
 * handed to keepTypingRule.
 */
#include "CodeField.h"

#include "core/TextRoutines.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/TypingRule.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {
class CapitalsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only a single character from a to z is rewritten. Every other key, including non-ASCII
        // letters, passes through untouched.
        if (text.size() != 1 || text[0] < u'a' || text[0] > u'z')
            return false;
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(UpCaseChar(text[0])),
                        key->isAutoRepeat(), ushort(key->count()));
        // The capital goes to the same widget as a new event, and the original is swallowed. The
        // capital fails the a-to-z test, so the filter never loops on its own event.
        QCoreApplication::sendEvent(watched, &upper);
        return true;
    }
};
} // namespace

void makeCodeField(QWidget *field)
{
    disableInputMethod(field);
    // The filter is parented to the field, so it is deleted together with the field.
    field->installEventFilter(new CapitalsFilter(field));
    if (auto *line = qobject_cast<QLineEdit *>(field))
        keepTypingRule(line, [](QChar c) { return c >= u'a' && c <= u'z' ? UpCaseChar(c) : c; });
}
