#include "MemoLines.h"

#include "platform/ui/MemoEdit.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace {
constexpr int MaxLines = 5;
} // namespace

void LimitMemoLines(QPlainTextEdit *memo, QChar &key, QString &saved)
{
    if (key == u'\b')
        return;
    const int lines = memo->document()->blockCount();
    if (key == u'\r' || key == u'\n') {
        if (lines >= MaxLines || memo->textCursor().blockNumber() >= MaxLines - 1)
            key = QChar();
        return;
    }
    if (lines > MaxLines)
        key = QChar();
    else if (lines == MaxLines)
        saved = memo->toPlainText();
}

MemoLineLimit::MemoLineLimit(MemoEdit *memo)
    : EditorTextLimit(memo), m_memo(memo), m_accepted(memo->toPlainText())
{
    memo->installEventFilter(this);
    connect(memo, &QPlainTextEdit::textChanged, this, &MemoLineLimit::textChanged);
    fitHeight();
}

void MemoLineLimit::accept() { m_accepted = m_memo->toPlainText(); }

// The memo's font is often settled only when its window joins the main window (an MDI child takes the
// frame's size of type): the height follows every change of it.
void MemoLineLimit::fitHeight()
{
    // A line of Chinese is laid out in the face that has its characters, often a taller one.
    QTextLayout sample(QStringLiteral("國Ag"), m_memo->font());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    const qreal lineHeight = std::max<qreal>(line.height(), m_memo->fontMetrics().lineSpacing());
    const int margin = int(std::ceil(m_memo->document()->documentMargin()));
    m_memo->setFixedHeight(int(std::ceil(lineHeight * MaxLines)) + 2 * margin + 2 * m_memo->frameWidth() + 1);
}

bool MemoLineLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitHeight();
    if (watched != m_memo || event->type() != QEvent::KeyPress)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = u'\r';
    else if (keyEvent->key() == Qt::Key_Backspace)
        key = u'\b';
    else if (keyEvent->text().size() == 1 && keyEvent->text()[0].isPrint())
        key = keyEvent->text()[0];
    else
        return false; // moving the caret, shortcuts: the text change itself is checked
    LimitMemoLines(m_memo, key, m_accepted);
    return key.isNull();
}

void MemoLineLimit::textChanged()
{
    if (m_restoring || isHeld())
        return;
    if (m_memo->document()->blockCount() <= MaxLines) {
        m_accepted = m_memo->toPlainText();
        return;
    }
    m_restoring = true;
    const int position = m_memo->textCursor().position();
    m_memo->setPlainText(m_accepted);
    QTextCursor cursor = m_memo->textCursor();
    cursor.setPosition(qMin(position, int(m_accepted.size())));
    m_memo->setTextCursor(cursor);
    m_restoring = false;
}
