/*
 * Builds report 2 and its tag twin on GroupedDetailReport from one shared layout that groups
 * entries by subject number and captions each group with the subject name. The layout gives the
 * grouping and caption columns, the group header's fields, the detail columns, two total rows, the
 * workbook columns and three column ranges of the sheet. The twin differs only in its title and in
 * the tagged flag, both passed down through the protected constructor.
 */
#include "TInPayRep2F.h"

#include "core/UiTexts.h"

namespace {

using R = GroupedDetailReport;

// The subject's name heads the first column; the group header prints it.
const GroupedDetailDesign &design()
{
    // The group header's entries have no label (nullptr, 0), only fields. The first detail column
    // has a caption but no field and column -1, and the workbook's first column also uses -1. The
    // first two ranges both cover the amount columns D and E; the third covers every other column,
    // A to C and F to G.
    static const GroupedDetailDesign d{
        R::Subjno,
        R::Subjnm,
        {{nullptr, 0, 0, "QRDBSubjno", 6, 108, R::Subjno, CellKind::Text},
         {nullptr, 0, 0, "QRDBSubjnm", 117, 440, R::Subjnm, CellKind::Text}},
        {{"QRLaSubjnm", 6, Txt::SubjectName, nullptr, 6, 140, -1, CellKind::Text},
         {"QRLaSdate", 152, Txt::Date, "QRDBSdate", 152, 74, R::Sdate, CellKind::Date},
         {"QRLaRemark", 229, Txt::Description, "QRRichText1", 229, 100, R::Remark, CellKind::Wrapped},
         {"QRLaIMoney", 336, Txt::IncomeAmount, "QRDBIMoney", 336, 106, R::Imoney, CellKind::Money},
         {"QRLaOMoney", 457, Txt::ExpenseAmount, "QRDBOMoney", 452, 106, R::Omoney, CellKind::Money},
         {"QRLabusnm", 562, Txt::Payer, "QRDBbusnm", 564, 56, R::Busnm, CellKind::Wrapped},
         {"QRLaNote", 623, Txt::Note, "QRRichText2", 623, 90, R::Note1, CellKind::Wrapped}},
        {"QRLaTOT", 282, "QRExpr3", 336, 106, "QRExpr4", 452, 106},
        {"QRLaAmount", 269, "QRExpr5", 336, 106, "QRExpr6", 452, 106},
        {{Txt::SubjectName, 12, -1, CellKind::Text},
         {Txt::Date, 8, R::Sdate, CellKind::Date},
         {Txt::Description, 16, R::Remark, CellKind::Wrapped},
         {Txt::IncomeAmount, 12, R::Imoney, CellKind::Money},
         {Txt::ExpenseAmount, 12, R::Omoney, CellKind::Money},
         {Txt::Payer, 8, R::Busnm, CellKind::Wrapped},
         {Txt::Note, 16, R::Note1, CellKind::Wrapped}},
        QStringLiteral("D:E"),
        QStringLiteral("D:E"),
        QStringLiteral("A:C,F:G"),
    };
    return d;
}

} // namespace

// Delegates to the protected constructor, so both classes use design() and differ only in title
// and flag.
TInPayRep2F::TInPayRep2F() : TInPayRep2F(uiText(Txt::ReportDetailBySubject), false) {}
TInPayRep2F::TInPayRep2F(const QString &title, bool tagged) : GroupedDetailReport(design(), title, tagged) {}
TInPayRep2TAGF::TInPayRep2TAGF() : TInPayRep2F(uiText(Txt::TagReportDetailBySubject), true) {}

std::unique_ptr<TInPayRep2F> PrepareInPayRep2()
{
    return std::make_unique<TInPayRep2F>();
}

std::unique_ptr<TInPayRep2TAGF> PrepareInPayRep2TAG()
{
    return std::make_unique<TInPayRep2TAGF>();
}
