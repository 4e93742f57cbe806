/*
 * Failing counts, across all views, the episodes that have told a failure and not yet ended. The
 * first failed() of an episode builds a message from the exception being handled and tells it.
 * When the last told episode ends, that message is withdrawn.
 */
#include "ReadFailure.h"

#include "platform/Errors.h"

#include <QDebug>

namespace ReadFailure {

std::function<void(const QString &)> &teller()
{
    static std::function<void(const QString &)> tell;
    return tell;
}

std::function<void(const QString &)> &withdrawer()
{
    static std::function<void(const QString &)> withdraw;
    return withdraw;
}

namespace {
int Failing = 0;  // episodes told and not yet ended
QString LastTold; // what the user was told last
} // namespace

void Episode::end()
{
    if (!m_told)
        return;
    m_told = false;
    // Withdrawal waits for zero: with two views failing and one refilled, Failing is 1 and the
    // message stays.
    if (--Failing == 0 && !LastTold.isEmpty()) {
        if (withdrawer())
            withdrawer()(LastTold);
        LastTold.clear();
    }
}

void Episode::failed()
{
    if (m_told)
        return;
    m_told = true;
    ++Failing;
    QString reason;
    try {
        // Rethrows the exception being handled; outside a catch handler this calls std::terminate.
        throw;
    } catch (const AppError &e) {
        reason = e.message();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // An empty reason gives the bare text with no colon.
    const QString message = reason.isEmpty() ? QStringLiteral("資料讀取失敗") : QStringLiteral("資料讀取失敗：") + reason;
    LastTold = message;
    if (teller())
        teller()(message);
    else
        qWarning().noquote() << message;
}

} // namespace ReadFailure
