// Builds 10,000 payers behind the real data module and reports the time from ShowEmplForm to the quick
// table showing them, and the time of query-page searches (several conditions, contained texts) and of
// a title click.
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "journal/forms/TEMPLF.h"
#include "platform/ui/TDBGrid.h"
#include "support/DataModuleFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "BenchSupport.h"

int main(int argc, char **argv)
{
    // Offscreen platform, so the forms can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = benchRows(argc, argv, 10000);

    DataModuleFixture fx;
    TDaM1 &dm = fx.create();
    QMdiArea area;
    area.resize(1280, 800);
    area.show();
    setFactoryFrame(&area, &area);

    QElapsedTimer t;
    t.start();
    // Payer codes follow x, but names use (x * 7919) % 100000, so ordering by name differs from
    // code order and the title click has real sorting to do.
    dm.DB1.execute(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < ")
                   + QString::number(rows)
                   + QStringLiteral(") insert into empl(busno, busnm, sex, lin_k, blood, id, tel1, mobil, adrs1, adrs2, memo1, birthday) "
                                    "select printf('P%06d', x), 'name ' || ((x * 7919) % 100000), "
                                    "case x % 2 when 0 then '男' else '女' end, 'dept' || (x % 20), "
                                    "case x % 4 when 0 then 'O' when 1 then 'A' when 2 then 'B' else 'AB' end, "
                                    "printf('A%09d', x), printf('02-%07d', x), printf('09%08d', x * 13), "
                                    "'city ' || (x % 50) || ' road ' || x, '', 'memo', "
                                    "date('1960-01-01', '+' || (x % 15000) || ' days') from c"));
    std::printf("built %d payers in %lld ms\n", rows, t.elapsed());

    t.restart();
    ShowEmplForm();
    // The quick-table page is made current before processEvents, so the time includes showing its
    // rows.
    EMPLF->PageControl1->setCurrentWidget(EMPLF->TabSheet2);
    QApplication::processEvents();
    std::printf("ShowEmplForm to the quick table shown: %lld ms (%d payers)\n", t.elapsed(),
                EMPLF->DBGrid1->model()->rowCount());

    EMPLF->PageControl1->setCurrentWidget(EMPLF->TabSheet3);
    // RB2 is clicked before the searches and RB1 before the title click, whose line reports it
    // over all payers.
    EMPLF->RB2->click();
    struct Search { const char *what; std::function<void()> fill; };
    const Search searches[] = {
        {"code range + sex + blood", [] {
             // Compares codes against P001000 and P008 together with sex and blood.
             EMPLF->edtBusno2->setText("P001000");
             EMPLF->edtBusno3->setText("P008");
             EMPLF->CBSex->setCurrentText(QStringLiteral("男"));
             EMPLF->CBBlood->setCurrentText("O");
         }},
        {"name and address contained", [] {
             // Both fields are matched as contained text, not as prefixes.
             EMPLF->EdtBusnM->setText("77");
             EMPLF->EdAdrs->setText("road 9");
         }},
        {"phone begins (tel or mobile) + department", [] {
             // Phone as a prefix, which per the label may match tel or mobile, plus a department.
             EMPLF->EdTEL->setText("02-00012");
             EMPLF->EdLin_k->setText("dept3");
         }},
    };
    for (const Search &s : searches) {
        EMPLF->PageControl1->setCurrentWidget(EMPLF->TabSheet3);
        // Clears the previous search's fields, so each search runs only with its own conditions.
        EMPLF->ClearConditions();
        s.fill();
        // The timer starts after the fields are filled, so only the select and its display are
        // measured.
        t.restart();
        EMPLF->SBtnSelect->click();
        QApplication::processEvents();
        std::printf("search (%s): %lld ms, %d found\n", s.what, t.elapsed(), dm.QyEmpl.recordCount());
    }
    EMPLF->RB1->click();
    t.restart();
    // Emits the header signal directly for column 1, as a click on that title would.
    emit EMPLF->DBGrid1->horizontalHeader()->sectionClicked(1);
    QApplication::processEvents();
    std::printf("title click (order by name) on all payers: %lld ms\n", t.elapsed());
    // Closes the form through its own handler before the program returns.
    EMPLF->SBtnCLOSEClick();
    QApplication::processEvents();
    return 0;
}
