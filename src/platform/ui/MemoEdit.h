#pragma once
#include <QPlainTextEdit>

// The program's multi-line text field. A paste or a drop takes only the text of what it brings: data
// with no format at all (a clipboard whose owner does not answer, or that nobody owns) or no text
// inserts nothing, where the toolkit's own insert would read a format that is not there and crash.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
