/*
 * Builds report 3 and its tag twin on GroupedDetailReport from one shared layout that groups
 * entries by payer number and captions each group with the payer name. The layout gives the
 * grouping and caption columns, the group header's fields, six detail columns, two total rows, the
 * workbook columns and three sheet column ranges. The twin only swaps in its title and the tagged
 * flag, through the protected constructor.
 */
#include "TInPayRep3F.h"

#include "core/UiTexts.h"

namespace {

using R = GroupedDetailReport;

// The payer's name stands over the dates: the group header prints it.
const GroupedDetailDesign &design()
{
    // Dates start at 19 under a caption at 0. Both total rows set their sums wider than the amount
    // fields: 126 or 124, and 110 or 111, against the fields' 108 and 106. Sheet column F, the
    // note, falls both in the first range D:F and in the last range A:C,F:F.
    static const GroupedDetailDesign d{
        R::Busno,
        R::Busnm,
        {{nullptr, 0, 0, "QRDBText1", 0, 75, R::Busno, CellKind::Text},
         {nullptr, 0, 0, "QRDBText2", 77, 480, R::Busnm, CellKind::Text}},
        {{"QRLaSdate", 0, PayerAndDateTitle, "QRDBSdate", 19, 72, R::Sdate, CellKind::Date},
         {"QRLaSubjnm", 94, Txt::SubjectName, "QRDBSubjnm", 94, 142, R::Subjnm, CellKind::Text},
         {"QRLaRemark", 243, Txt::Description, "QRRichText1", 242, 135, R::Remark, CellKind::Wrapped},
         {"QRLaIMoney", 391, Txt::IncomeAmount, "QRDBIMoney", 388, 108, R::Imoney, CellKind::Money},
         {"QRLaOMoney", 514, Txt::ExpenseAmount, "QRDBOMoney", 508, 106, R::Omoney, CellKind::Money},
         {"QRLaNote", 618, Txt::Note, "QRRichText2", 621, 94, R::Note1, CellKind::Wrapped}},
        {"QRLaTOT", 314, "QRExpr3", 371, 126, "QRExpr4", 504, 110},
        {"QRLaAmount", 301, "QRExpr5", 374, 124, "QRExpr6", 504, 111},
        {{PayerAndDateTitle, 14, R::Sdate, CellKind::Date},
         {Txt::SubjectName, 16, R::Subjnm, CellKind::Wrapped},
         {Txt::Description, 18, R::Remark, CellKind::Wrapped},
         {Txt::IncomeAmount, 12, R::Imoney, CellKind::Money},
         {Txt::ExpenseAmount, 12, R::Omoney, CellKind::Money},
         {Txt::Note, 18, R::Note1, CellKind::Wrapped}},
        // The note column is right-aligned with the amounts.
        QStringLiteral("D:F"),
        QStringLiteral("D:E"),
        QStringLiteral("A:C,F:F"),
    };
    return d;
}

} // namespace

// Delegates to the protected constructor, so the plain and tagged classes share design().
TInPayRep3F::TInPayRep3F() : TInPayRep3F(uiText(Txt::ReportDetailByPayer), false) {}
TInPayRep3F::TInPayRep3F(const QString &title, bool tagged) : GroupedDetailReport(design(), title, tagged) {}
TInPayRep3TAGF::TInPayRep3TAGF() : TInPayRep3F(uiText(Txt::TagReportDetailByPayer), true) {}

std::unique_ptr<TInPayRep3F> PrepareInPayRep3()
{
    return std::make_unique<TInPayRep3F>();
}

std::unique_ptr<TInPayRep3TAGF> PrepareInPayRep3TAG()
{
    return std::make_unique<TInPayRep3TAGF>();
}
