/*
 * Every box the program shows passes through show(Box), which turns "\r" breaks into "\n", fills
 * an empty title with the application's title, and then hands the box either to an installed sink
 * or to a modal QMessageBox. The convenience functions only build a Box with its kind, buttons and
 * default button. show(AppError) maps the error's kind and button onto warning() or error(). The
 * sink is a function-local static, so setSink() can be called before any other code here has run.
 */
#include "MessageBox.h"

#include "platform/AppTitle.h"

#include <QApplication>

namespace MessageBox {
namespace {
Sink &currentSink()
{
    static Sink sink;
    return sink;
}
} // namespace

Sink setSink(Sink sink)
{
    // Moving out hands the caller the previous sink; the emptied static is overwritten on the next
    // line.
    Sink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

QString defaultTitle() { return applicationTitle(); }
void setDefaultTitle(const QString &title) { setApplicationTitle(title); }

void show(const AppError &e)
{
    // Any button other than Yes is shown as Ok.
    const auto button = e.button() == AppError::Button::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    if (e.kind() == AppError::Kind::Warning)
        warning(e.message(), QString(), button);
    else
        error(e.message(), QString(), button);
}

QMessageBox::StandardButton show(const Box &given, QWidget *parent)
{
    Box box = given;
    // "\r\n" must go first: "a\r\nb" becomes "a\nb", whereas replacing lone '\r' first would give
    // "a\n\nb".
    box.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.text.replace(u'\r', u'\n');
    if (box.title.isEmpty())
        box.title = defaultTitle();
    // A set sink answers instead of the dialog and sees the text and title already normalised.
    if (currentSink())
        return currentSink()(box);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (box.kind) {
    case Kind::Plain: icon = QMessageBox::NoIcon; break;
    case Kind::Information: icon = QMessageBox::Information; break;
    case Kind::Warning: icon = QMessageBox::Warning; break;
    case Kind::Error: icon = QMessageBox::Critical; break;
    case Kind::Question: icon = QMessageBox::Question; break;
    }
    // With no parent given, the box is placed over whichever window is active.
    QMessageBox mb(icon, box.title, box.text, box.buttons, parent ? parent : QApplication::activeWindow());
    mb.setTextFormat(Qt::PlainText); // a text from outside must never be read as markup
    if (box.defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(box.defaultButton);
    return static_cast<QMessageBox::StandardButton>(mb.exec());
}

void plain(const QString &text, const QString &title) { show({Kind::Plain, title, text, QMessageBox::Ok, QMessageBox::Ok}); }

void information(const QString &text, const QString &title)
{
    show({Kind::Information, title, text, QMessageBox::Ok, QMessageBox::Ok});
}

void warning(const QString &text, const QString &title, QMessageBox::StandardButton button)
{
    show({Kind::Warning, title, text, button, button});
}

void error(const QString &text, const QString &title, QMessageBox::StandardButton button)
{
    show({Kind::Error, title, text, button, button});
}

bool confirm(const QString &text, const QString &title, bool defaultNo)
{
    // defaultNo only chooses which button Enter presses; the result is still true only for Yes.
    return show({Kind::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                 defaultNo ? QMessageBox::No : QMessageBox::Yes})
        == QMessageBox::Yes;
}

} // namespace MessageBox
