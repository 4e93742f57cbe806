#include "TextRoutines.h"

#include "platform/InputMethod.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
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
        if (text.size() != 1 || text[0] < u'a' || text[0] > u'z')
            return false;
        QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(UpCaseChar(text[0])),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(watched, &upper);
        return true;
    }
};
} // namespace

QChar UpCaseChar(QChar c)
{
    const QString upper = QLocale::system().toUpper(QString(c));
    return upper.size() == 1 ? upper[0] : c;
}

QString CutAtBlank(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

QChar NextDigitChar(QChar digit)
{
    if (digit < u'0' || digit > u'9')
        return digit;
    return digit == u'9' ? QChar(u'0') : QChar(digit.unicode() + 1);
}

void makeCodeField(QWidget *field)
{
    disableInputMethod(field);
    field->installEventFilter(new CapitalsFilter(field));
}
