/*
 * Builds the page-number text of a report's page header.
 */
#include "ReportPageNumber.h"

#include "core/UiTexts.h"

QString reportPageNumberText(int page)
{
    return uiText(Txt::PageCaption) + QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0'));
}
