#pragma once
#include "platform/ui/MessageBox.h"
#include "platform/ui/ReadFailure.h"

#include <QList>
#include <functional>

// Records every message box while it lives and answers each from a queue (default: the box's
// default button, else its first button).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();

    void answer(QMessageBox::StandardButton button) { m_answers << button; }
    const QList<MessageBox::Box> &boxes() const { return m_boxes; }
    QStringList texts() const;
    bool saw(const QString &text) const { return texts().contains(text); }
    void clear() { m_boxes.clear(); }

private:
    QList<MessageBox::Box> m_boxes;
    QList<QMessageBox::StandardButton> m_answers;
    MessageBox::Sink m_previous;
};

// Records every failed read told to the user while it lives (in place of the status line).
class ReadFailureRecorder {
public:
    ReadFailureRecorder();
    ~ReadFailureRecorder();

    const QStringList &told() const { return m_told; }
    // What the status line would show: the last told, until it is taken back.
    const QString &shown() const { return m_shown; }

private:
    QStringList m_told;
    QString m_shown;
    std::function<void(const QString &)> m_previous, m_previousWithdraw;
};

// Records the texts of the boxes shown while it lives (or until stop()), each box taking the activation
// from the window below it as a real box does; `answer` picks the button from the texts so far (Ok
// when none is given).
class ActiveBoxRecorder {
public:
    using Answer = std::function<QMessageBox::StandardButton(const QStringList &texts)>;
    explicit ActiveBoxRecorder(Answer answer = {});
    ~ActiveBoxRecorder() { stop(); }

    const QStringList &texts() const { return m_texts; }
    // Boxes go to whoever recorded them before.
    void stop();

private:
    QStringList m_texts;
    Answer m_answer;
    MessageBox::Sink m_previous;
    bool m_recording = true;
};
