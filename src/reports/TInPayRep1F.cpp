/*
 * Builds report 1 by handing JournalDetailReport a fixed page and workbook layout, the detail
 * title and the untagged flag. The layout holds nine page columns, then the grand-total row, then
 * nine workbook columns. Each page column pairs a header label with a data field by their names,
 * left edges and a width. Each workbook column gives a caption, a width, a data column and a cell
 * kind.
 */
#include "TInPayRep1F.h"

#include "core/UiTexts.h"

namespace {

using R = JournalDetailReport;

// The header labels stand at their cells' left edges.
const JournalDetailDesign &design()
{
    // The total's two sums sit at 304 and 398, under the income field at 305 and the expense field
    // at 398, all 85 wide. The sheet heads its payer column PayerName while the page uses Payer.
    static const JournalDetailDesign d{
        {{"QRLaSdate", 3, Txt::Date, "QRDBSdate", 3, 72, R::Sdate, CellKind::Date},
         {"QRLasubjno", 78, Txt::SubjectNumber, "QRDBsubjno", 78, 60, R::Subjno, CellKind::Text},
         {"QRLaSubjnm", 142, Txt::SubjectName, "QRRichText1", 142, 67, R::Subjnm, CellKind::Wrapped},
         {"QRLaRemark", 224, Txt::Description, "QRRichText2", 224, 73, R::Remark, CellKind::Wrapped},
         {"QRLaIMoney", 305, Txt::IncomeAmount, "QRDBIMoney", 305, 85, R::Imoney, CellKind::Money},
         {"QRLaOMoney", 398, Txt::ExpenseAmount, "QRDBOMoney", 398, 85, R::Omoney, CellKind::Money},
         {"QRLaMoney", 490, Txt::Balance, "QRDBMoney", 490, 85, R::Amoney, CellKind::Money},
         {"QRLabusnm", 580, Txt::Payer, "QRDBbusnm", 580, 57, R::Busnm, CellKind::Wrapped},
         {"QRLanote1", 640, Txt::Note, "QRRichText3", 640, 73, R::Note1, CellKind::Wrapped}},
        {"QRLaAmount", 235, "QRExpr5", 304, 85, "QRExpr6", 398, 85},
        {{Txt::Date, 8, R::Sdate, CellKind::Date},
         {Txt::SubjectNumber, 8, R::Subjno, CellKind::Text},
         {Txt::SubjectName, 12, R::Subjnm, CellKind::Wrapped},
         {Txt::Description, 12, R::Remark, CellKind::Wrapped},
         {Txt::IncomeAmount, 10, R::Imoney, CellKind::Money},
         {Txt::ExpenseAmount, 10, R::Omoney, CellKind::Money},
         {Txt::Balance, 10, R::Amoney, CellKind::Money},
         {Txt::PayerName, 8, R::Busnm, CellKind::Wrapped},
         {Txt::Note, 12, R::Note1, CellKind::Wrapped}},
    };
    // Built once on the first call; every report object shares this one layout.
    return d;
}

} // namespace

// false is the untagged flag; the tag variant passes true with its own title.
TInPayRep1F::TInPayRep1F() : JournalDetailReport(design(), uiText(Txt::ReportDetail), false) {}

std::unique_ptr<TInPayRep1F> PrepareInPayRep1()
{
    return std::make_unique<TInPayRep1F>();
}
