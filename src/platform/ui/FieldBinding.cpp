#include "FieldBinding.h"

#include "platform/Errors.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

FieldBinding::FieldBinding(QWidget *editor, Field &field) : QObject(editor), m_editor(editor), m_field(field)
{
    Dataset &ds = field.dataset();
    connect(&ds, &Dataset::currentRowChanged, this, &FieldBinding::refresh);
    connect(&ds, &Dataset::stateChanged, this, &FieldBinding::refresh);
    connect(&ds, &Dataset::resetDone, this, &FieldBinding::refresh);
    connect(&ds, &Dataset::fieldChanged, this, [this](Field *f) {
        if (f == &m_field)
            refresh();
    });
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        connect(combo, &QComboBox::activated, this, [this] { commit(); });
    if (auto *check = qobject_cast<QCheckBox *>(editor))
        connect(check, &QCheckBox::clicked, this, [this] { commit(); });
    editor->installEventFilter(this);
    refresh();
}

QString FieldBinding::widgetText() const
{
    if (auto *e = qobject_cast<QLineEdit *>(m_editor))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(m_editor))
        return e->toPlainText();
    if (auto *e = qobject_cast<QComboBox *>(m_editor))
        return e->currentText();
    if (auto *e = qobject_cast<QCheckBox *>(m_editor))
        return e->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    return {};
}

void FieldBinding::setWidgetText(const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(m_editor))
        e->setText(text);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(m_editor))
        e->setPlainText(text);
    else if (auto *e = qobject_cast<QComboBox *>(m_editor))
        e->setCurrentText(text);
    else if (auto *e = qobject_cast<QCheckBox *>(m_editor))
        e->setChecked(m_field.asBoolean());
}

void FieldBinding::refresh()
{
    if (!m_editor)
        return;
    m_updating = true;
    try {
        setWidgetText(m_field.dataset().isActive() ? m_field.editText() : QString());
    } catch (...) {
        setWidgetText(QString()); // a lookup that cannot be read shows empty
    }
    m_updating = false;
}

bool FieldBinding::commit()
{
    if (!m_editor || m_updating)
        return true;
    Dataset &ds = m_field.dataset();
    if (!ds.isActive())
        return true;
    const QString text = widgetText();
    // A rule that refuses the text may put another value in its place; the editor then shows that value.
    bool replaced = false;
    const QMetaObject::Connection watch = connect(&ds, &Dataset::fieldChanged, this, [&](Field *f) {
        if (f == &m_field)
            replaced = true;
    });
    try {
        if (text == m_field.editText()) {
            disconnect(watch);
            return true; // nothing typed: no edit is started
        }
        if (!ds.isEditing())
            ds.edit();
        m_field.setText(text);
        disconnect(watch);
        return true;
    } catch (const AppError &e) {
        disconnect(watch);
        if (replaced && ds.isActive())
            refresh();
        MessageBox::show(e);
    } catch (const SilentAbort &) {
        disconnect(watch);
    }
    QPointer<QWidget> w = m_editor;
    QTimer::singleShot(0, this, [w] {
        if (w)
            w->setFocus();
    });
    return false;
}

bool FieldBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        commit();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit *>(m_editor))
            commit();
    }
    return QObject::eventFilter(watched, event);
}
