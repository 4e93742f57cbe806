/*
 * Installs three recorders, each swapping a global hook for its own lambda when built and putting
 * the previous hook back when destroyed (or, for ActiveBoxRecorder, at stop()). MessageRecorder
 * keeps every box and answers it from its queue. ActiveBoxRecorder shows a real window for each
 * box, so activation moves as it would with a real dialog. ReadFailureRecorder keeps every failure
 * message it is told and tracks which one is still shown.
 */
#include "MessageRecorder.h"

#include <QTest>
#include <QWidget>

MessageRecorder::MessageRecorder()
{
    m_previous = MessageBox::setSink([this](const MessageBox::Box &box) {
        m_boxes << box;
        // Queued answers are used in order, one per box. Once the queue is empty, the box's
        // default button decides, then its lowest set button flag, then Ok for a box with no
        // buttons.
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        if (box.defaultButton != QMessageBox::NoButton)
            return box.defaultButton;
        // Steps through the StandardButton flags from the lowest bit upward, doubling each time,
        // so the first match is the set button with the smallest flag value.
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
            if (box.buttons.testFlag(static_cast<QMessageBox::StandardButton>(b)))
                return static_cast<QMessageBox::StandardButton>(b);
        return QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder() { MessageBox::setSink(m_previous); }

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto &b : m_boxes)
        t << b.text;
    return t;
}

ActiveBoxRecorder::ActiveBoxRecorder(Answer answer) : m_answer(std::move(answer))
{
    m_previous = MessageBox::setSink([this](const MessageBox::Box &box) {
        m_texts << box.text;
        // A real widget is shown and awaited until it is active, so the window beneath loses
        // activation as it would under a real box. The widget is destroyed when the lambda
        // returns.
        QWidget shown;
        shown.show();
        shown.activateWindow();
        if (!QTest::qWaitForWindowActive(&shown))
            qWarning("box not active");
        return m_answer ? m_answer(m_texts) : QMessageBox::Ok;
    });
}

void ActiveBoxRecorder::stop()
{
    // Restores only once, so the destructor's call after an explicit stop() leaves the sink alone.
    if (m_recording)
        MessageBox::setSink(m_previous);
    m_recording = false;
}

ReadFailureRecorder::ReadFailureRecorder()
    : m_previous(ReadFailure::teller()), m_previousWithdraw(ReadFailure::withdrawer())
{
    ReadFailure::teller() = [this](const QString &message) {
        m_told << message;
        m_shown = message;
    };
    ReadFailure::withdrawer() = [this](const QString &message) {
        // Withdrawing clears the shown text only while that message is still the latest told;
        // taking back an older message leaves a newer one shown.
        if (m_shown == message)
            m_shown.clear();
    };
}

ReadFailureRecorder::~ReadFailureRecorder()
{
    ReadFailure::teller() = m_previous;
    ReadFailure::withdrawer() = m_previousWithdraw;
}
