/*
 * A valid pinned date replaces the system date; pinning an invalid date returns to the clock.
 */
#include "Clock.h"

namespace {
QDate &pinnedToday()
{
    static QDate date;
    return date;
}
} // namespace

QDate currentDate()
{
    const QDate &pinned = pinnedToday();
    return pinned.isValid() ? pinned : QDate::currentDate();
}

void setTodayForTest(const QDate &date) { pinnedToday() = date; }
