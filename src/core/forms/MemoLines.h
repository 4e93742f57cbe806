#pragma once
#include "platform/ui/FieldBinding.h"

#include <QObject>
#include <QString>

class MemoEdit;
class QPlainTextEdit;

// The key-press guard of a memo that may hold five lines: Enter is refused on the fifth line, any
// other key once six lines exist (key becomes the null character); with exactly five lines the
// memo's text is kept in saved. Backspace always passes.
void LimitMemoLines(QPlainTextEdit *memo, QChar &key, QString &saved);

// Keeps a memo to five lines whatever the change (typing, paste, drop): a change that leaves six
// lines or more is cut back to the memo's last accepted text. The memo is as high as its five lines
// in its present font.
class MemoLineLimit : public EditorTextLimit {
    Q_OBJECT
public:
    explicit MemoLineLimit(MemoEdit *memo);
    // After the program itself filled the memo.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged();
    void fitHeight();

    QPlainTextEdit *m_memo;
    QString m_accepted;
    bool m_restoring = false;
};
