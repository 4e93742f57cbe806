#include "FieldBinding.h"

#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace {

// A QLineEdit's own maxLength counts characters; the stored width counts a Chinese character twice.
class WidthValidator : public QValidator {
public:
    WidthValidator(int width, QObject *parent) : QValidator(parent), m_width(width) {}
    State validate(QString &input, int &) const override
    {
        return big5Width(input) <= m_width ? Acceptable : Invalid;
    }

private:
    int m_width;
};

// A plain-text edit has no validator: a change that makes the text too wide is taken back.
class MemoWidthLimit : public EditorTextLimit {
public:
    MemoWidthLimit(QPlainTextEdit *memo, int width)
        : EditorTextLimit(memo), m_memo(memo), m_width(width), m_accepted(memo->toPlainText())
    {
        connect(memo, &QPlainTextEdit::textChanged, this, &MemoWidthLimit::textChanged);
    }

    void accept() override { m_accepted = m_memo->toPlainText(); }

private:
    void textChanged()
    {
        if (m_restoring || isHeld())
            return;
        const QString text = m_memo->toPlainText();
        if (big5Width(text) <= m_width) {
            m_accepted = text;
            return;
        }
        m_restoring = true;
        const int position = m_memo->textCursor().position() - int(text.size() - m_accepted.size());
        m_memo->setPlainText(m_accepted);
        QTextCursor cursor = m_memo->textCursor();
        cursor.setPosition(std::clamp(position, 0, int(m_accepted.size())));
        m_memo->setTextCursor(cursor);
        m_restoring = false;
    }

    QPlainTextEdit *m_memo;
    int m_width;
    QString m_accepted;
    bool m_restoring = false;
};

} // namespace

void limitToFieldWidth(QWidget *editor, const Field &field)
{
    if (field.type() != Field::Type::String || field.size() <= 0 || !editor)
        return;
    QLineEdit *line = qobject_cast<QLineEdit *>(editor);
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        line = combo->lineEdit();
    if (line) {
        // Each character is at least one wide, so this bound never refuses a text that fits.
        line->setMaxLength(std::min(line->maxLength(), field.size()));
        if (!line->validator())
            line->setValidator(new WidthValidator(field.size(), line));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        new MemoWidthLimit(memo, field.size());
    }
}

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
    limitToFieldWidth(editor, field);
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
    const QList<EditorTextLimit *> limits = m_editor->findChildren<EditorTextLimit *>(Qt::FindDirectChildrenOnly);
    for (EditorTextLimit *limit : limits)
        limit->setHeld(true);
    try {
        setWidgetText(m_field.dataset().isActive() ? m_field.editText() : QString());
        m_showsMark = false;
        m_readFailure.end();
    } catch (...) {
        // A check box keeps its last state; a text editor shows the mark, which is never written back.
        m_readFailure.failed();
        if (!qobject_cast<QCheckBox *>(m_editor)) {
            setWidgetText(ReadFailure::Mark);
            m_showsMark = true;
        }
    }
    for (EditorTextLimit *limit : limits) {
        limit->setHeld(false);
        limit->accept();
    }
    m_updating = false;
}

bool FieldBinding::commit()
{
    if (!m_editor || m_updating)
        return true;
    // The refusal's box took the focus from the editor: that is not the user leaving the text again.
    if (m_telling)
        return false;
    Dataset &ds = m_field.dataset();
    if (!ds.isActive())
        return true;
    const QString text = widgetText();
    if (m_showsMark && text == ReadFailure::Mark)
        return true;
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
        const QScopedValueRollback<bool> telling(m_telling, true);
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
        if (m_commitOnFocusOut)
            commit();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit *>(m_editor))
            commit();
    }
    return QObject::eventFilter(watched, event);
}
