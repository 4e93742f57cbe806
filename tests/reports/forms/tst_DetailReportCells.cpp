// The detail reports' pages with figures up to the bound at three decimals, sums beyond it and payer
// names as long as their field holds: every text stays whole inside its cell and over no other, in the
// designed layout and in the shipped layout files; the column captions keep the report's size (report
// 3's long first one on two lines); a group header never stands alone at a page's foot.
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/db/Database.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/FontSubstitution.h"
#include "reports/ReportRunState.h"
#include "reports/TInPayRep1F.h"
#include "reports/TInPayRep1TAGF.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "support/DataModuleFixture.h"
#include "support/ReportTestSupport.h"

#include <QTest>

using namespace report;

namespace {

const QChar D(0xFF);

// Report 1 to 3, or their tag twins with `tagged`, with the layout file's name they run with.
std::unique_ptr<ReportFrame> prepare(int report, bool tagged)
{
    ReportIniName = QStringLiteral("rep/InPayRep%1%2.ini").arg(report).arg(tagged && report == 1 ? QStringLiteral("TAG") : QString());
    if (report == 1)
        return tagged ? std::unique_ptr<ReportFrame>(PrepareInPayRep1TAG()) : std::unique_ptr<ReportFrame>(PrepareInPayRep1());
    if (report == 2)
        return tagged ? std::unique_ptr<ReportFrame>(PrepareInPayRep2TAG()) : std::unique_ptr<ReportFrame>(PrepareInPayRep2());
    return tagged ? std::unique_ptr<ReportFrame>(PrepareInPayRep3TAG()) : std::unique_ptr<ReportFrame>(PrepareInPayRep3());
}

} // namespace

class TestDetailReportCells : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> fx;
    QStringList opened;

    Database &db() { return fx->dm().DB1; }

    void addRow(const QDate &date, int n, const QString &subject, const QString &payer, const QString &income,
                const QString &expense, const QString &remark)
    {
        db().execute(QStringLiteral("insert into inpay (sdate, mno, subjno, remark, imoney, omoney, busno, note1, stab, indexs) "
                                    "values (:d, :m, :s, :r, :i, :o, :b, '備註', :t, :k)"),
                     {{"d", date}, {"m", QStringLiteral("20240300%1").arg(n, 4, 10, QLatin1Char('0'))}, {"s", subject},
                      {"r", remark}, {"i", income}, {"o", expense}, {"b", payer}, {"t", D + QStringLiteral("A") + D}, {"k", n}});
    }

private slots:
    // The faces the program draws its reports in.
    void initTestCase() { installFontSubstitutions(); }

    void init()
    {
        fx = std::make_unique<DataModuleFixture>();
        fx->create();
        Settings.CorpName = QStringLiteral("測試有限公司");
        useReportSettings(3);
        Settings.DataU = 0;
        Settings.DataP = 0;
        RepDateFrom = QStringLiteral("2024/03/01");
        RepDateTo = QStringLiteral("2024/03/31");
        RepTagFilter = D + QStringLiteral("A") + D;
        recordDesktopOpens(opened);

        db().execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values ('A1', '現金收入', 1), ('B2', '郵電費', 2)"));
        // Names as long as the field holds: five wide characters, or ten narrow ones.
        db().execute(QStringLiteral("insert into empl (busno, busnm) values ('P1', '歐陽大中華'), ('P2', 'WWWWWWWWWW'), "
                                    "('P3', '王小明')"));
        // Amounts up to the bound, balances of 999,999,935,493.556 and below zero, subtotals near 10^12
        // and beyond.
        addRow(QDate(2024, 3, 1), 1, QStringLiteral("A1"), QStringLiteral("P1"), QStringLiteral("999999900000.000"),
               QStringLiteral("0"), QStringLiteral("收款"));
        addRow(QDate(2024, 3, 2), 2, QStringLiteral("A1"), QStringLiteral("P2"), QStringLiteral("35493.556"),
               QStringLiteral("0"), QStringLiteral("貨款"));
        addRow(QDate(2024, 3, 3), 3, QStringLiteral("B2"), QStringLiteral("P1"), QStringLiteral("0"),
               QStringLiteral("999999999999.999"), QStringLiteral("郵資"));
        addRow(QDate(2024, 3, 4), 4, QStringLiteral("B2"), QStringLiteral("P2"), QStringLiteral("999999999999.999"),
               QStringLiteral("999999900000.000"), QStringLiteral("郵資"));
    }
    void cleanup()
    {
        endReportTest();
        fx.reset();
    }

    void textsKeepToTheirCells_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<bool>("layoutFile");
        for (int report = 1; report <= 3; ++report)
            for (const bool tagged : {false, true})
                for (const bool layoutFile : {false, true})
                    QTest::addRow("%d%s %s", report, tagged ? "T" : "", layoutFile ? "layout file" : "designed")
                        << report << tagged << layoutFile;
    }
    void textsKeepToTheirCells()
    {
        QFETCH(int, report);
        QFETCH(bool, tagged);
        QFETCH(bool, layoutFile);
        auto r = prepare(report, tagged);
        if (layoutFile)
            useShippedLayoutFile(ReportIniName);
        r->selectRows(db());
        ReportRun run(r->definition());
        QCOMPARE(run.pageCount(), 1);
        const RenderPage page = run.page(0);
        const QString stray = strayText(page);
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
        QStringList texts;
        for (const RenderBand &b : page.bands)
            texts << bandTexts(b);
        // The column captions print in the report's size, above the rule under them.
        const RenderBand &captions = page.bands.at(1);
        QCOMPARE(captions.kind, BandKind::ColumnHeader);
        qreal rule = captions.rect.bottom();
        for (const RenderItem &i : captions.items)
            if (i.kind == ReportItem::Kind::Line)
                rule = i.rect.top();
        for (const RenderItem &i : captions.items) {
            if (i.kind != ReportItem::Kind::Text)
                continue;
            QCOMPARE(i.font.pointSizeF(), 10.0);
            QVERIFY2(paintedTextBox(i).bottom() <= rule, qPrintable(i.text));
        }
        for (const char *figure : {"999,999,900,000.000", "999,999,999,999.999", "35,493.556"})
            QVERIFY2(texts.contains(QLatin1String(figure)), figure);
        if (report == 1 && !tagged)
            for (const char *balance : {"999,999,935,493.556", "-64,506.443"})
                QVERIFY2(texts.contains(QLatin1String(balance)), balance);
    }

    // Groups of one to four rows, some with remarks of two lines: wherever a page ends, a group's header
    // goes over with its first row.
    void groupHeadersKeepWithTheirRows_data()
    {
        QTest::addColumn<int>("report");
        QTest::newRow("by subject") << 2;
        QTest::newRow("by payer") << 3;
    }
    void groupHeadersKeepWithTheirRows()
    {
        QFETCH(int, report);
        db().execute(QStringLiteral("delete from inpay"));
        db().execute(QStringLiteral("delete from empl"));
        db().execute(QStringLiteral("delete from subjid"));
        db().beginTransaction();
        int n = 0;
        for (int g = 0; g < 60; ++g) {
            const QString code = QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0'));
            db().execute(QStringLiteral("insert into subjid (subjno, subjnm, indexs) values (:c, :n, :i)"),
                         {{"c", code}, {"n", code}, {"i", g}});
            db().execute(QStringLiteral("insert into empl (busno, busnm) values (:c, :n)"), {{"c", code}, {"n", code}});
            for (int i = 0; i <= g % 4; ++i, ++n)
                addRow(QDate(2024, 3, 1 + i), n, code, code, QStringLiteral("1"), QStringLiteral("0"),
                       (n % 3 ? QStringLiteral("摘要") : QStringLiteral("很長的摘要，").repeated(4)));
        }
        db().commit();
        auto r = prepare(report, false);
        r->selectRows(db());
        ReportRun run(r->definition());
        QVERIFY(run.pageCount() > 2);
        for (int p = 0; p < run.pageCount(); ++p) {
            const RenderPage page = run.page(p);
            QCOMPARE(page.bands.constLast().kind, BandKind::PageFooter);
            QVERIFY2(page.bands.at(page.bands.size() - 2).kind != BandKind::GroupHeader,
                     qPrintable(QStringLiteral("page %1 ends with a group header").arg(p + 1)));
        }
    }
};

QTEST_MAIN(TestDetailReportCells)
#include "tst_DetailReportCells.moc"
