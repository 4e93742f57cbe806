#pragma once
#include "TInPayScrR1F.h"

class QLineEdit;

// The criteria of a tag-filtered report: the period, as the date dialog asks it, and the tags the
// report is restricted to. Confirming sets RepDateFrom, RepDateTo and RepTagFilter (the tag field as it
// stands, empty for every entry); anything else leaves the dates empty and the filter as it was. It
// never purges. Freed when it closes.
class TInPayScrR1TAGF : public TInPayScrR1F {
    Q_OBJECT
public:
    explicit TInPayScrR1TAGF(QWidget *parent = nullptr);

    QLabel *Label3;
    QLineEdit *Ed_tag;
    QToolButton *SBTAG;

    void SBtnEnterClick() override;
    // The tag picker; its confirmed list replaces the whole field.
    void SBTAGClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern QPointer<TInPayScrR1TAGF> InPayScrR1TAGF;

// Creates the tag criteria dialog for ReportNo, shows it modally and frees it; returns whether it
// left both dates of the period set (the tag filter is set with them).
bool ShowTagReportDateDialog(bool columnWidths);
