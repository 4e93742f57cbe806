/*
 * Builds the tag-filtered journal detail report from JournalDetailReport with its own eight-column
 * layout, the tag title and the tagged flag. Report 1's balance column is absent from both the
 * page and the workbook. The grand-total sums move right along with the amount fields.
 */
#include "TInPayRep1TAGF.h"

#include "core/UiTexts.h"

namespace {

using R = JournalDetailReport;

// Without the balance the other columns stand wider apart than in the plain report, the sheet's text
// columns are wider and its payer column is headed "收付款人".
const JournalDetailDesign &design()
{
    // The income and expense labels start at 362 and 461, while their fields start 14 further left
    // at 348 and 447. The total's sums, at 348 and 448, follow the fields, not the labels.
    static const JournalDetailDesign d{
        {{"QRLaSdate", 3, Txt::Date, "QRDBSdate", 3, 72, R::Sdate, CellKind::Date},
         {"QRLasubjno", 78, Txt::SubjectNumber, "QRDBsubjno", 78, 60, R::Subjno, CellKind::Text},
         {"QRLaSubjnm", 142, Txt::SubjectName, "QRRichText1", 142, 91, R::Subjnm, CellKind::Wrapped},
         {"QRLaRemark", 239, Txt::Description, "QRRichText2", 240, 97, R::Remark, CellKind::Wrapped},
         {"QRLaIMoney", 362, Txt::IncomeAmount, "QRDBIMoney", 348, 85, R::Imoney, CellKind::Money},
         {"QRLaOMoney", 461, Txt::ExpenseAmount, "QRDBOMoney", 447, 85, R::Omoney, CellKind::Money},
         {"QRLabusnm", 540, Txt::Payer, "QRDBbusnm", 540, 57, R::Busnm, CellKind::Wrapped},
         {"QRLanote1", 600, Txt::Note, "QRRichText3", 600, 113, R::Note1, CellKind::Wrapped}},
        {"QRLaAmount", 283, "QRExpr5", 348, 85, "QRExpr6", 448, 85},
        {{Txt::Date, 8, R::Sdate, CellKind::Date},
         {Txt::SubjectNumber, 8, R::Subjno, CellKind::Text},
         {Txt::SubjectName, 16, R::Subjnm, CellKind::Wrapped},
         {Txt::Description, 16, R::Remark, CellKind::Wrapped},
         {Txt::IncomeAmount, 10, R::Imoney, CellKind::Money},
         {Txt::ExpenseAmount, 10, R::Omoney, CellKind::Money},
         {Txt::Payer, 8, R::Busnm, CellKind::Wrapped},
         {Txt::Note, 16, R::Note1, CellKind::Wrapped}},
    };
    // Built once on the first call and shared by every instance.
    return d;
}

} // namespace

// true is the tagged flag, paired with the tag title.
TInPayRep1TAGF::TInPayRep1TAGF() : JournalDetailReport(design(), uiText(Txt::TagReportDetail), true) {}

std::unique_ptr<TInPayRep1TAGF> PrepareInPayRep1TAG()
{
    return std::make_unique<TInPayRep1TAGF>();
}
