#pragma once
#include "platform/report/ReportDefinition.h"
#include "reports/PayerList.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;

// The printed payer list's report for one run: made from the list read at the start of the run, shown
// in the preview or printed on the report printer, and discarded when the run ends.
class TEMPL_SearchPF : public QObject {
    Q_OBJECT
public:
    explicit TEMPL_SearchPF(const PayerList &list, QObject *parent = nullptr);

    const PayerList &list() const { return m_list; }
    // The report as a pass prints it now: the report printer's paper, the settings' rules and shading.
    report::ReportDefinition QuickRep1() const;

    void preview();
    void print();

private:
    PayerList m_list;
};

extern QPointer<TEMPL_SearchPF> EMPL_SearchPF;

// The printer the list's direct print goes to: the report printer of the settings. Tests put one of their
// own in its place; an empty routine restores it.
using ListPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void setListPrinterFactory(ListPrinterFactory factory);

// Prints the payers of DaM1->QyEmpl as they stand (result and order) with the chosen columns, to the
// output the user picks; afterwards the last payer is the current one.
void PrintEmplList();
