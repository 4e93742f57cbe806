#pragma once
#include "platform/Errors.h"

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests can watch and answer them.
namespace MessageBox {

enum class Kind { Plain, Information, Warning, Error, Question };

struct Box {
    Kind kind = Kind::Plain;
    QString title;
    QString text; // as shown: "\r" breaks already turned into "\n"
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using Sink = std::function<QMessageBox::StandardButton(const Box &)>;

// Replaces the real dialog (tests); an empty sink restores it. Returns the previous sink.
Sink setSink(Sink sink);

QMessageBox::StandardButton show(const Box &box, QWidget *parent = nullptr);

// The program's usual boxes. Texts may hold "\r" breaks; they are shown as line breaks.
void plain(const QString &text, const QString &title = {});
void information(const QString &text, const QString &title = {});
void warning(const QString &text, const QString &title = {},
             QMessageBox::StandardButton button = QMessageBox::Ok);
void error(const QString &text, const QString &title = {},
           QMessageBox::StandardButton button = QMessageBox::Ok);
// Yes / No question; returns true for Yes. defaultNo makes No the default button.
bool confirm(const QString &text, const QString &title = {}, bool defaultNo = false);

// An error or refusal thrown by a rule, in the kind and with the button it asks for.
void show(const AppError &error);

// The title of boxes that give none: the application's title.
QString defaultTitle();
void setDefaultTitle(const QString &title);

} // namespace MessageBox
