#include "FormLifetime.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace FormLifetime {
namespace {

// Watches a window (and, for an MDI child, the form inside it) for the moment it closes.
class CloseWatch : public QObject {
public:
    CloseWatch(QWidget *window, QWidget *form, std::function<void()> clearVariable)
        : QObject(window), m_window(window), m_form(form), m_clear(std::move(clearVariable))
    {
        window->installEventFilter(this);
        if (form != window)
            form->installEventFilter(this);
    }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() != QEvent::Hide)
            return false;
        // A hidden parent does not make a window isHidden(); a minimised or shaded sub-window hides its
        // form, and only that is not a close.
        if (obj == m_form && m_form != m_window && m_form->isHidden() && !folded())
            m_window->close(); // the form closed itself; its frame goes too (re-entry is a no-op)
        else if (obj == m_window && m_window->isHidden() && m_clear) {
            auto clear = std::move(m_clear);
            m_clear = nullptr;
            clear();
        }
        return false;
    }

private:
    bool folded() const
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(m_window);
        return sub && (sub->isMinimized() || sub->isShaded());
    }

    QWidget *m_window;
    QWidget *m_form;
    std::function<void()> m_clear;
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
    QMdiSubWindow *sub = area->addSubWindow(form);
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
