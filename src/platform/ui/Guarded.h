#pragma once
#include "platform/Errors.h"
#include "platform/ui/MessageBox.h"

#include <exception>
#include <functional>
#include <utility>

// The edge of an event handler: runs it, shows an AppError (or any other failure) in the error box,
// ends a SilentAbort quietly, and never lets an exception reach Qt's event loop. Returns true when the
// handler ran to its end.
template<class F>
bool guarded(F &&handler) noexcept
{
    try {
        std::invoke(std::forward<F>(handler));
        return true;
    } catch (const SilentAbort &) {
    } catch (const AppError &e) {
        MessageBox::show(e);
    } catch (const std::exception &e) {
        MessageBox::error(QString::fromUtf8(e.what()));
    } catch (...) {
        MessageBox::error(QStringLiteral("發生未預期的錯誤"));
    }
    return false;
}

// The same as a slot: connect(button, &QPushButton::clicked, this, guard([this] { SBtnInsertClick(); })).
template<class F>
auto guard(F handler)
{
    return [handler = std::move(handler)]() mutable { guarded(handler); };
}
