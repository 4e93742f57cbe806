#pragma once
#include <QDate>

// Today's date as the program sees it; tests pin it so that nothing depends on the real clock.
QDate currentDate();
// An invalid date returns to the system clock.
void setTodayForTest(const QDate &date);
