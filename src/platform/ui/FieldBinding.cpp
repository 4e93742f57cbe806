#include "FieldBinding.h"

#include "platform/Errors.h"
#include "platform/TextWidth.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TypingRule.h"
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
#include <optional>
#include <tuple>

namespace {

// A change the user made, from `before` to `after`, cut down to what fits `width`: the characters it
// inserted are dropped from their end, as typing stops at the limit. Gives the text and the caret after
// it; nothing when no inserted character fits (the change is refused whole, as a typed one is).
std::optional<std::pair<QString, int>> fitInsertion(const QString &before, const QString &after, int width)
{
    const auto [head, inserted, tail] = insertionOf(before, after);
    for (qsizetype n = inserted.size() - 1; n > 0; --n) {
        if (inserted[n - 1].isHighSurrogate())
            continue; // never half a character
        const QString text = head + inserted.left(n) + tail;
        if (big5Width(text) <= width)
            return std::pair{text, int(head.size() + n)};
    }
    return std::nullopt;
}

// A QLineEdit's own maxLength counts characters; the stored width counts a Chinese character twice.
class WidthValidator : public QValidator {
public:
    WidthValidator(QLineEdit *line, int width) : QValidator(line), m_line(line), m_width(width), m_shown(line->text())
    {
        // The edit's own text, not the signal's: a text corrected while the signal travels is the newer.
        connect(line, &QLineEdit::textChanged, this, [this] { m_shown = m_line->text(); });
    }
    State validate(QString &input, int &pos) const override
    {
        if (big5Width(input) <= m_width)
            return Acceptable;
        // A text the program sets is left alone: setting a text leaves no step to undo, a user's change does.
        if (!m_line->isUndoAvailable())
            return Invalid;
        const auto fitted = fitInsertion(m_shown, input, m_width);
        if (!fitted)
            return Invalid;
        std::tie(input, pos) = *fitted;
        return Acceptable;
    }

private:
    QLineEdit *m_line;
    int m_width;
    QString m_shown; // the text before the change being checked
};

// A plain-text edit has no validator: a change that makes the text too wide keeps what fits of it.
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
        int position = m_memo->textCursor().position() - int(text.size() - m_accepted.size());
        if (const auto fitted = fitInsertion(m_accepted, text, m_width)) {
            std::tie(m_accepted, position) = *fitted;
        }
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
            line->setValidator(new WidthValidator(line, field.size()));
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
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit *>(m_editor))
            commit();
        else if (watched == m_editor && stepsFromShownText(key))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool FieldBinding::stepsFromShownText(const QKeyEvent *key)
{
    // An editable combo box keeps the item it last chose while its text shows another value, or none:
    // the arrows step from the item shown, and from a text that is no item both take the first, as in
    // a list box.
    auto *combo = qobject_cast<QComboBox *>(m_editor);
    if (!combo || !combo->isEditable() || combo->count() == 0 || (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        || (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return false;
    const int shown = combo->findText(combo->currentText(), Qt::MatchExactly);
    if (shown >= 0) {
        combo->setCurrentIndex(shown);
        return false;
    }
    combo->setCurrentIndex(0);
    commit();
    return true;
}
