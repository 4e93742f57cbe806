#include "FormLifetime.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTimer>

#include <utility>

namespace FormLifetime {
namespace {

// Watches a window (and, for an MDI child, the form inside it) for the moment it closes: a close event
// followed by hiding. A close that was refused does not hide; a hide without a close (a minimised
// sub-window hides its form) is no close.
class CloseWatch : public QObject {
public:
    CloseWatch(QWidget *window, QWidget *form, std::function<void()> clearVariable)
        : QObject(window), m_window(window), m_clear(std::move(clearVariable))
    {
        window->installEventFilter(this);
        if (form != window)
            form->installEventFilter(this);
    }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            m_closing.insert(obj);
            // Hiding follows at once when the close is accepted; a refused close leaves no mark.
            QTimer::singleShot(0, this, [this, obj] { m_closing.remove(obj); });
        } else if (event->type() == QEvent::Hide && m_closing.contains(obj)) {
            m_closing.remove(obj);
            if (obj == m_window)
                closed();
            else
                m_window->close(); // the form closed itself; its frame goes too
        }
        return false;
    }

private:
    void closed()
    {
        if (auto clear = std::exchange(m_clear, nullptr))
            clear();
    }

    QWidget *m_window;
    std::function<void()> m_clear;
    QSet<QObject *> m_closing;
};

} // namespace

void bringToFront(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        form->raise();
        form->activateWindow();
    }
    form->setFocus(Qt::OtherFocusReason);
}

void adoptMdiChild(QWidget *form, QMdiArea *area, std::function<void()> clearVariable)
{
    // The frame shows the buttons the form asks for (always with its title bar); a form that asks for
    // none gets them all.
    Qt::WindowFlags buttons = form->windowFlags() & ~Qt::WindowType_Mask;
    if (buttons)
        buttons |= Qt::WindowTitleHint;
    QMdiSubWindow *sub = area->addSubWindow(form, buttons);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    new CloseWatch(sub, form, std::move(clearVariable));
    form->show();
    area->setActiveSubWindow(sub);
}

void freeOnClose(QWidget *window, std::function<void()> clearVariable)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    new CloseWatch(window, window, std::move(clearVariable));
}

} // namespace FormLifetime
