#include "MemoEdit.h"

#include <QMimeData>

namespace {
// Data that offers no format is not asked for its text.
QString textOf(const QMimeData *source)
{
    if (!source || source->formats().isEmpty())
        return {};
    return source->text();
}
} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent) {}

bool MemoEdit::canInsertFromMimeData(const QMimeData *source) const { return !textOf(source).isEmpty(); }

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    const QString text = textOf(source);
    if (text.isEmpty())
        return;
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}
