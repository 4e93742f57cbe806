#include "ReadFailure.h"

#include "platform/Errors.h"

#include <QDebug>

namespace ReadFailure {

std::function<void(const QString &)> &teller()
{
    static std::function<void(const QString &)> tell;
    return tell;
}

void Episode::failed()
{
    if (m_told)
        return;
    m_told = true;
    QString reason;
    try {
        throw;
    } catch (const AppError &e) {
        reason = e.message();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    const QString message = reason.isEmpty() ? QStringLiteral("資料讀取失敗") : QStringLiteral("資料讀取失敗：") + reason;
    if (teller())
        teller()(message);
    else
        qWarning().noquote() << message;
}

} // namespace ReadFailure
