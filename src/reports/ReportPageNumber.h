#pragma once
#include <QString>

// The page text of a report's page header: "頁　　次:" and the page number with leading zeros to four
// digits (page 12 reads 頁　　次:0012; from page 1000 on the number as it is).
QString reportPageNumberText(int page);
