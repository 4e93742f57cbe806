#include "FormLifetime.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <list>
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

namespace {
// Remembers which of the form's controls had the focus last: a frame that loses the activation may
// clear the form's own record of it, and a form hidden behind a maximised one passes the focus on to
// its next control, which the user never chose.
class FocusMemory : public QObject {
public:
    explicit FocusMemory(QWidget *form) : QObject(form)
    {
        setObjectName(QStringLiteral("FocusMemory"));
        connect(qApp, &QApplication::focusChanged, this, [form, this](QWidget *, QWidget *now) {
            if (!m_frozen && now && now != form && form->isAncestorOf(now) && now->isVisible())
                m_last = now;
        });
    }
    QWidget *last() const { return m_last; }
    void setLast(QWidget *control) { m_last = control; }

    static FocusMemory *of(const QWidget *form)
    {
        return form ? form->findChild<FocusMemory *>(QStringLiteral("FocusMemory"), Qt::FindDirectChildrenOnly) : nullptr;
    }

    // Keeps the record while the program moves the form's frame (hidden and shown again, the focus goes
    // through its controls).
    class Freeze {
    public:
        explicit Freeze(const QWidget *form) : m_memory(of(form))
        {
            if (m_memory)
                ++m_memory->m_frozen;
        }
        ~Freeze()
        {
            if (m_memory)
                --m_memory->m_frozen;
        }
        Freeze(const Freeze &) = delete;
        Freeze &operator=(const Freeze &) = delete;

    private:
        QPointer<FocusMemory> m_memory;
    };

private:
    QPointer<QWidget> m_last;
    int m_frozen = 0;
};

// Whether a sub-window was maximised when it was minimised: the area forgets it.
class MinimisedFrom : public QObject {
public:
    explicit MinimisedFrom(QMdiSubWindow *sub) : QObject(sub)
    {
        setObjectName(QStringLiteral("MinimisedFrom"));
        sub->installEventFilter(this);
    }
    bool maximised() const { return m_maximised; }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && static_cast<QWidget *>(obj)->isMinimized()) {
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
            if (!before.testFlag(Qt::WindowMinimized))
                m_maximised = before.testFlag(Qt::WindowMaximized);
        }
        return false;
    }

private:
    bool m_maximised = false;
};

// A form that keeps one size: its sub-window is never maximised.
bool fixedSize(const QMdiSubWindow *sub)
{
    const QWidget *form = sub ? sub->widget() : nullptr;
    return form && form->minimumSize() == form->maximumSize();
}

// The area's maximised children, as in a multiple-document frame: while the active child is maximised,
// the child activated next is shown maximised too, also when the maximised one is closed or minimised; a
// fixed-size child opens at its size in front of a maximised one, which stays maximised behind it.
class MaximisedChildren : public QObject {
public:
    explicit MaximisedChildren(QMdiArea *area) : QObject(area), m_area(area)
    {
        setObjectName(QStringLiteral("MaximisedChildren"));
        // The toolkit's own carrying would maximise a fixed-size child and restore the one behind it.
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        connect(area, &QMdiArea::subWindowActivated, this, &MaximisedChildren::activated);
    }

    void watch(QMdiSubWindow *sub)
    {
        sub->installEventFilter(this);
        sub->widget()->installEventFilter(this);
    }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(obj);
        if (event->type() == QEvent::Close) {
            if (!sub)
                sub = qobject_cast<QMdiSubWindow *>(static_cast<QWidget *>(obj)->parentWidget());
            if (sub)
                closing(sub);
            return false;
        }
        if (!sub || event->type() != QEvent::WindowStateChange)
            return false;
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        if (sub->isMaximized() && fixedSize(sub)) {
            QTimer::singleShot(0, sub, [sub] { sub->showNormal(); });
        } else if (sub->isMinimized() && before.testFlag(Qt::WindowMaximized)) {
            QTimer::singleShot(0, this, [this, sub = QPointer<QMdiSubWindow>(sub), order = stack()] {
                if (sub && sub->isMinimized())
                    handOn(order, sub, true, true);
            });
        }
        return false;
    }

private:
    // Seen at the first close event (a form closing itself is closed before its frame), before the focus
    // leaves it and the toolkit activates and raises another; whether the close went through shows after.
    void closing(QMdiSubWindow *sub)
    {
        static const char *const Pending = "handOnPending";
        if (sub->property(Pending).toBool())
            return;
        sub->setProperty(Pending, true);
        const bool active = m_area->activeSubWindow() == sub;
        const bool maximised = sub->isMaximized();
        QTimer::singleShot(0, this, [this, sub = QPointer<QMdiSubWindow>(sub), active, maximised, order = stack()] {
            if (sub)
                sub->setProperty(Pending, false);
            if (!sub || sub->isHidden())
                handOn(order, sub, active, maximised);
        });
    }

    // The children from the back to the front.
    using Stack = QList<QPointer<QMdiSubWindow>>;
    Stack stack() const
    {
        Stack out;
        for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::StackingOrder))
            out << sub;
        return out;
    }

    void activated(QMdiSubWindow *sub)
    {
        if (!sub || sub->isMaximized() || sub->isMinimized() || fixedSize(sub))
            return;
        if (maximisedOthers(sub).isEmpty())
            return;
        maximise(sub);
    }

    // One maximised child at a time, as the area's frame buttons expect. Restoring and maximising hide and
    // show the frames, so the focus passes through the others' controls (which would not be the user's
    // choice) and activates and raises them: the others are put back in their order after, so that a
    // fixed-size one stays in front of the one restored.
    void maximise(QMdiSubWindow *sub)
    {
        const Stack before = stack();
        std::list<FocusMemory::Freeze> keep;
        for (QMdiSubWindow *other : before)
            if (other && other != sub)
                keep.emplace_back(other->widget());
        for (QMdiSubWindow *other : maximisedOthers(sub))
            other->showNormal();
        sub->showMaximized();
        for (QMdiSubWindow *other : before)
            if (other && other != sub)
                other->raise();
        sub->raise();
    }

    QList<QMdiSubWindow *> maximisedOthers(const QMdiSubWindow *sub) const
    {
        QList<QMdiSubWindow *> out;
        for (QMdiSubWindow *other : m_area->subWindowList())
            if (other != sub && other->isVisible() && other->isMaximized())
                out << other;
        return out;
    }

    // A child closed or minimised: the one in front of the others before it comes back (the toolkit would
    // take the oldest); when it was maximised, the frontmost child that may be takes its place maximised,
    // behind a fixed-size one that stands in front.
    void handOn(const Stack &order, const QMdiSubWindow *gone, bool wasActive, bool wasMaximised)
    {
        QMdiSubWindow *front = nullptr, *heir = nullptr;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            QMdiSubWindow *next = *it;
            if (!next || next == gone || !next->isVisible() || next->isMinimized())
                continue;
            if (!front)
                front = next;
            if (!fixedSize(next)) {
                heir = next;
                break;
            }
        }
        if (wasMaximised && heir && !heir->isMaximized())
            maximise(heir);
        QMdiSubWindow *top = wasActive ? front : m_area->activeSubWindow();
        if (!top)
            return;
        if (wasActive)
            m_area->setActiveSubWindow(top);
        top->raise();
    }

    QMdiArea *m_area;
};

bool usable(const QWidget *w, const QWidget *form)
{
    return w && w != form && form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled();
}

bool takesFocus(const QWidget *w, const QWidget *form) { return usable(w, form) && (w->focusPolicy() & Qt::TabFocus); }

// Where the form's keys act: the control that had the focus last (a grid, its open cell editor, a
// field), else its first control that takes the focus; the form itself only when it has none.
QWidget *focusTarget(QWidget *form)
{
    if (auto *memory = FocusMemory::of(form))
        if (usable(memory->last(), form))
            return memory->last();
    if (QWidget *last = form->focusWidget(); usable(last, form))
        return last;
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (takesFocus(w, form))
            return w;
    return form;
}
} // namespace

namespace {
// The window a modal one was opened over takes the keys again when it closes: a modal one still up, else
// the window that was active when it opened, else the dialog's owner (each time the first of its owners
// still shown). A window manager may leave the activation with the desktop instead, and the keys would
// then go nowhere until a click. In a main window, the keys go back where its active MDI child's act.
class ModalReturn : public QObject {
public:
    explicit ModalReturn(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("ModalReturn"));
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !obj->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(obj);
        if (!w->isWindow() || !w->isModal() || w->windowType() == Qt::Popup)
            return false;
        if (event->type() == QEvent::Show) {
            QWidget *active = QApplication::activeWindow();
            w->setProperty(OverProperty, QVariant::fromValue(QPointer<QWidget>(active != w ? active : nullptr)));
            return false;
        }
        QPointer<QWidget> owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        QPointer<QWidget> over = w->property(OverProperty).value<QPointer<QWidget>>();
        QTimer::singleShot(0, this, [owner, over] { giveBack(owner, over); });
        return false;
    }

private:
    static constexpr const char *OverProperty = "openedOverWindow";

    static QWidget *shown(QWidget *w)
    {
        while (w && !w->isVisible())
            w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        return w;
    }

    static void giveBack(QWidget *owner, QWidget *over)
    {
        QWidget *target = QApplication::activeModalWidget();
        if (!target)
            target = shown(over);
        if (!target)
            target = shown(owner);
        if (!target || target->isMinimized())
            return;
        if (auto *area = target->findChild<QMdiArea *>()) {
            QMdiSubWindow *sub = area->activeSubWindow();
            QWidget *form = sub ? sub->widget() : nullptr;
            QWidget *had = target->focusWidget();
            if (form && form->isVisible() && !usable(had, form))
                focusTarget(form)->setFocus(Qt::ActiveWindowFocusReason);
        }
        if (QApplication::activeWindow() != target)
            target->activateWindow();
    }
};

void watchModalReturns()
{
    if (!qApp->findChild<ModalReturn *>(QStringLiteral("ModalReturn"), Qt::FindDirectChildrenOnly))
        new ModalReturn(qApp);
}
} // namespace

void giveKeysOnReturn(QWidget *control)
{
    for (QWidget *form = control->parentWidget(); form; form = form->parentWidget())
        if (auto *memory = FocusMemory::of(form)) {
            memory->setLast(control);
            return;
        }
}

void bringToFront(QWidget *form)
{
    QWidget *target = focusTarget(form);
    // A minimised window comes back as it was before, maximised or not: a row typed in it must not
    // wait unseen.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        if (sub->isMinimized()) {
            const auto *memory = sub->findChild<MinimisedFrom *>(QStringLiteral("MinimisedFrom"), Qt::FindDirectChildrenOnly);
            memory && memory->maximised() ? sub->showMaximized() : sub->showNormal();
        }
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (form->isMinimized())
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->raise();
        form->activateWindow();
    }
    target->setFocus(Qt::OtherFocusReason);
}

namespace {
const char *const PlaceProperty = "formPlace";

QRect desktopOf(const QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Centres a window on its place each time it is shown (before it is mapped, so it never jumps).
class PlaceOnShow : public QObject {
public:
    explicit PlaceOnShow(QWidget *form) : QObject(form) { form->installEventFilter(this); }

    bool eventFilter(QObject *obj, QEvent *event) override
    {
        auto *form = static_cast<QWidget *>(obj);
        if (event->type() != QEvent::Show || !form->isWindow())
            return false;
        const QWidget *main = form->parentWidget() ? form->parentWidget()->window() : nullptr;
        const QRect around = placeOf(form) == Place::MainWindowCentre && main && main->isVisible()
            ? main->frameGeometry()
            : desktopOf(form);
        if (around.isValid()) {
            QRect frame = form->frameGeometry();
            frame.moveCenter(around.center());
            form->move(frame.topLeft());
        }
        return false;
    }
};

// An MDI child's frame in the area's client part: centred there, or under the desktop's centre.
void placeInArea(QMdiSubWindow *sub, QMdiArea *area, Place place)
{
    if (place == Place::Default || sub->isMaximized())
        return;
    const QRect client = area->viewport()->rect();
    const QPoint centre = place == Place::MainWindowCentre
        ? client.center()
        : area->viewport()->mapFromGlobal(desktopOf(area).center());
    QRect frame = sub->frameGeometry();
    frame.moveCenter(centre);
    // Kept inside the area, its title bar first.
    frame.moveLeft(std::max(0, std::min(frame.left(), client.right() + 1 - frame.width())));
    frame.moveTop(std::max(0, std::min(frame.top(), client.bottom() + 1 - frame.height())));
    sub->move(frame.topLeft());
}
} // namespace

void setPlace(QWidget *form, Place place)
{
    const bool placed = form->property(PlaceProperty).isValid();
    form->setProperty(PlaceProperty, int(place));
    if (!placed)
        new PlaceOnShow(form);
}

Place placeOf(const QWidget *form)
{
    const QVariant place = form->property(PlaceProperty);
    return place.isValid() ? Place(place.toInt()) : Place::Default;
}

void adoptMdiChild(QWidget *form, QMdiArea *area, std::function<void()> clearVariable)
{
    // The frame shows the buttons the form asks for (always with its title bar); a form that asks for
    // none gets them all.
    Qt::WindowFlags buttons = form->windowFlags() & ~Qt::WindowType_Mask;
    if (buttons)
        buttons |= Qt::WindowTitleHint;
    new FocusMemory(form);
    watchModalReturns();
    const bool sized = form->testAttribute(Qt::WA_Resized);
    const QSize design = form->size();
    auto *maximised = area->findChild<MaximisedChildren *>(QStringLiteral("MaximisedChildren"), Qt::FindDirectChildrenOnly);
    if (!maximised)
        maximised = new MaximisedChildren(area);
    QMdiSubWindow *sub = area->addSubWindow(form, buttons);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    maximised->watch(sub);
    new CloseWatch(sub, form, std::move(clearVariable));
    new MinimisedFrom(sub);
    form->show();
    // The area gives a new sub-window its form's size hint; a form given its design size keeps it, as
    // far as the area holds it. One that opens maximised, as the others are, is left so.
    if (sized && !sub->isMaximized()) {
        const QMargins frame = sub->contentsMargins(); // the title bar and borders
        QSize size = design + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        if (area->isVisible())
            size = size.boundedTo(area->viewport()->size());
        sub->resize(size.expandedTo(sub->minimumSizeHint()));
    }
    placeInArea(sub, area, placeOf(form));
    area->setActiveSubWindow(sub);
}

void freeOnClose(QWidget *window, std::function<void()> clearVariable)
{
    new FocusMemory(window);
    watchModalReturns();
    window->setAttribute(Qt::WA_DeleteOnClose);
    new CloseWatch(window, window, std::move(clearVariable));
}

} // namespace FormLifetime
