#pragma once
#include "platform/Errors.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiArea;

// How a window lives: created into its form variable (a QPointer that is empty while the window does not
// exist), shown in its manner, and freed in its manner. `prepare(F &)` writes the new window's texts; it
// runs once per window, never again when an existing window is shown.
namespace FormLifetime {

// A shared dataset closed before the window is created and opened again after, so that the new
// window's bound controls start on a freshly opened result. Either member may be empty.
struct DatasetCycle {
    std::function<void()> close;
    std::function<void()> open;
};

// Creates the window with `make`, reopens the dataset, runs `prepare`, and only then fills `form`.
// All or nothing: on any exception the half-made window is deleted, `form` stays empty, the dataset
// that was closed is opened again, and the exception goes on to the caller.
template<class F, class Make, class Prepare>
F *create(QPointer<F> &form, Make &&make, Prepare &&prepare, const DatasetCycle &dataset = {})
{
    bool closed = false;
    std::unique_ptr<F> made;
    try {
        if (dataset.close) {
            dataset.close();
            closed = true;
        }
        made.reset(make());
        if (closed && dataset.open) {
            closed = false; // a failing open is not tried a second time
            dataset.open();
        }
        prepare(*made);
    } catch (...) {
        if (closed && dataset.open) {
            try {
                dataset.open();
            } catch (...) {
                // the first failure is the one to report
            }
        }
        throw;
    }
    form = made.release();
    return form.data();
}

// Where a window opens, as its design places it. A window opens centred on the main window or on the
// desktop each time it is shown; an MDI child is placed once, when it joins the area (the main
// window's client area), and a desktop place is taken as near the desktop's centre as the area allows.
enum class Place { Default, MainWindowCentre, DesktopCentre };
void setPlace(QWidget *form, Place place);
Place placeOf(const QWidget *form);

// Puts an existing window in front: a minimised one is restored, an MDI child becomes the active one, a
// window is raised and activated. The focus goes back where the window's keys act: the control that had it last (a grid's
// open cell editor included), else the window's first control that takes it.
void bringToFront(QWidget *form);
// The control that takes the keys when its window is brought to the front again, without taking them now:
// for a step that ends as the user goes to another window.
void giveKeysOnReturn(QWidget *control);

// Places a new form in the area, at the size the form gave itself (as far as the area holds it): it frees
// itself (with its sub-window) when closed, `form` empties at that moment, and a form that closes itself
// takes its sub-window along. While the active child is maximised, the child activated next is maximised
// too; so is the one that comes to the front when the maximised one is closed or minimised (the one in
// front before it). A fixed-size form never is: it stands at its size in front of the maximised one.
void adoptMdiChild(QWidget *form, QMdiArea *area, std::function<void()> clearVariable);
// Empties the variable as soon as the top-level window closes (it is freed right after).
void freeOnClose(QWidget *window, std::function<void()> clearVariable);

// MDI child: created and shown on the first call, brought to the front and focused on later calls
// while it is open; freed when closed, so the call after that creates a fresh one.
template<class F, class Prepare>
F *showMdiChild(QPointer<F> &form, QMdiArea *area, Prepare &&prepare, const DatasetCycle &dataset = {})
{
    if (form) {
        bringToFront(form);
        return form.data();
    }
    create(form, [] { return new F(); }, prepare, dataset);
    adoptMdiChild(form, area, [&form] { form.clear(); });
    return form.data();
}

// Kept dialog or picker: created at its first call, shown modally at every call, hidden in between
// with its state intact, freed only with its parent. Returns the dialog's result.
template<class F, class Prepare>
int execKept(QPointer<F> &form, QWidget *parent, Prepare &&prepare, const DatasetCycle &dataset = {})
{
    if (!form)
        create(form, [parent] { return new F(parent); }, prepare, dataset);
    return form->exec();
}

// Kept window that its caller shows or uses later: created at the first call, left alone afterwards.
template<class F, class Prepare>
F *prepareKept(QPointer<F> &form, QWidget *parent, Prepare &&prepare, const DatasetCycle &dataset = {})
{
    if (!form)
        create(form, [parent] { return new F(parent); }, prepare, dataset);
    return form.data();
}

// Modal dialog that frees itself when closed: created, shown modally, `read(F &)` takes what the caller
// needs from it, and it is freed; `form` is empty again when this returns. Returns the dialog's result.
template<class F, class Prepare, class Read = void (*)(F &)>
int execFreed(QPointer<F> &form, QWidget *parent, Prepare &&prepare, const DatasetCycle &dataset = {},
              Read &&read = [](F &) {})
{
    if (!form)
        create(form, [parent] { return new F(parent); }, prepare, dataset);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = form->exec();
    if (form) {
        read(*form);
        delete form.data();
    }
    return result;
}

// Modal dialog that its caller shows with exec() and that frees itself when that ends.
template<class F, class Prepare>
F *prepareFreed(QPointer<F> &form, QWidget *parent, Prepare &&prepare, const DatasetCycle &dataset = {})
{
    if (!form)
        create(form, [parent] { return new F(parent); }, prepare, dataset);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form.data();
}

// Modeless window that frees itself when closed: created and shown on the first call, shown and
// brought to the front again while it is open.
template<class F, class Prepare>
F *showModeless(QPointer<F> &form, QWidget *parent, Prepare &&prepare, const DatasetCycle &dataset = {})
{
    if (!form) {
        create(form, [parent] { return new F(parent); }, prepare, dataset);
        freeOnClose(form, [&form] { form.clear(); });
    }
    form->show();
    bringToFront(form);
    return form.data();
}

// Discards a window made for one run (report forms).
template<class F>
void discard(QPointer<F> &form)
{
    delete form.data();
    form.clear();
}

// A picker or dialog closed without a choice ends the calling action silently.
inline void requireChoice(bool chosen)
{
    if (!chosen)
        throw SilentAbort();
}

} // namespace FormLifetime
