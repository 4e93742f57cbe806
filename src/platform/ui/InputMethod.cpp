#include "InputMethod.h"

#include <QComboBox>
#include <QLocale>
#include <QStringList>
#include <QWidget>

namespace {
// Input-method descriptions of the installed layouts, in the system's order (at most 20). Only the
// plain keyboard, which has no description, is known here.
QStringList layoutDescriptions() { return {QString()}; }
} // namespace

int FillImeList(QComboBox *list)
{
    const QStringList layouts = layoutDescriptions();
    for (const QString &description : layouts)
        list->addItem(QLocale::system().toUpper(description).trimmed());
    if (list->count() > 0)
        list->setItemText(0, QString());
    return int(layouts.size());
}

bool ActivateImeByName(const QString &name)
{
    const QString wanted = QLocale::system().toUpper(name);
    for (const QString &description : layoutDescriptions()) {
        const QString upper = QLocale::system().toUpper(description);
        if (upper.contains(wanted))
            return upper != wanted; // the layout is already the active one: nothing to switch
    }
    return false;
}

void disableInputMethod(QWidget *field)
{
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
}
