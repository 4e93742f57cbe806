#include "core/ProgramSettings.h"
#include "platform/Errors.h"
#include "platform/report/ReportDefinition.h"
#include "reports/ReportColumnWidths.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLayoutAdapter.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

// Report 1's header labels and detail cells as its form designs them, 80 pixels apart.
ReportDefinition reportOneColumns(const QStringList &labels, const QStringList &data)
{
    ReportDefinition def;
    def.columnHeader.height = reportPoints(25);
    def.detail.height = reportPoints(24);
    for (int i = 0; i < labels.size(); ++i) {
        def.columnHeader.items << ReportItem::label(reportRect(80 * i, 2, 76, 20), labels[i]).named(labels[i]);
        def.detail.items << ReportItem::field(reportRect(80 * i, 2, 76, 20), i).named(data[i]);
    }
    return def;
}

} // namespace

class TestReportColumnWidths : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init() { Settings.ProgramDir = m_dir.path(); }

    void fitting_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("fitted");
        QTest::newRow("last column stretched") << QList<int>{100, 200, 300} << QList<int>{100, 200, 406};
        QTest::newRow("crossing column cut, rest zero") << QList<int>{400, 400, 100} << QList<int>{400, 306, 0};
        QTest::newRow("wide first column capped last") << QList<int>{800, 50} << QList<int>{706, 0};
        QTest::newRow("zero column takes the room") << QList<int>{100, 0, 50, 60} << QList<int>{100, 606, 0, 0};
        QTest::newRow("one narrow column") << QList<int>{500} << QList<int>{500};
        QTest::newRow("one wide column") << QList<int>{900} << QList<int>{706};
        QTest::newRow("edge reached exactly") << QList<int>{306, 400, 70} << QList<int>{306, 400, 0};
        QTest::newRow("none") << QList<int>{} << QList<int>{};
    }
    void fitting()
    {
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, fitted);
        QCOMPARE(fitColumnWidths(widths), fitted);
    }

    // Titles and both width sets, 70 where a width is missing or no number; saving writes [user] only and
    // leaves every other line of the file as it was.
    void readsAndSavesTheUserWidths()
    {
        const QString path = m_dir.filePath(QStringLiteral("read.ini"));
        writeFile(path, "; shipped\n[colunm]\nname=日期,\"收付 款人\",備註\nlabel=A,B,C\ndata=D,E,F\n"
                        "[user]\n1=72\n2=x\n[default]\n1=90\n2=90\n3=90\n");
        ReportColumnWidths layout(path);
        QCOMPARE(layout.titles(), (QStringList{"日期", "收付 款人", "備註"}));
        QCOMPARE(layout.userWidths(), (QList<int>{72, 70, 70}));
        QCOMPARE(layout.defaultWidths(), (QList<int>{90, 90, 90}));

        layout.saveUserWidths({100, 0, 606, 55});
        QCOMPARE(ReportColumnWidths(path).userWidths(), (QList<int>{100, 0, 606}));
        const QByteArray text = readFile(path);
        QVERIFY(text.startsWith("; shipped\n[colunm]\nname=日期,\"收付 款人\",備註\nlabel=A,B,C\ndata=D,E,F\n"));
        QVERIFY(text.contains("[default]\n1=90\n2=90\n3=90"));
        QVERIFY(!text.contains("4="));
    }

    // The dialog never shows nor saves a width no page can hold: a user width beyond the page reads as
    // the shipped one, a shipped one beyond it as 70, and a saved width stays within the page.
    void widthsBeyondThePageAreNeitherShownNorSaved()
    {
        const QString path = m_dir.filePath(QStringLiteral("absurd.ini"));
        writeFile(path, "[colunm]\nname=a,b,c,d\nlabel=A,B,C,D\ndata=E,F,G,H\n"
                        "[user]\n1=2147483647\n2=-5\n3=707\n4=706\n[default]\n1=90\n2=-1\n3=800\n4=60\n");
        ReportColumnWidths layout(path);
        QCOMPARE(layout.userWidths(), (QList<int>{90, 70, 70, 706}));
        QCOMPARE(layout.defaultWidths(), (QList<int>{90, 70, 70, 60}));
        layout.saveUserWidths({2147483647, -5, 800, 0});
        QVERIFY(readFile(path).contains("[user]\n1=706\n2=0\n3=706\n4=0\n"));
    }

    // A file that is missing or damaged is refused before anything is written, with a message that says
    // which file and what is wrong with it.
    void missingOrDamagedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file; "dir": a folder in its place
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << QString::fromUtf8("找不到報表設定檔");
        QTest::newRow("a folder") << QByteArray("dir") << QString::fromUtf8("無法讀取");
        QTest::newRow("not UTF-8") << QByteArray("[colunm]\nname=\xa4\xe9\xb4\xc1,\xb3\xc6\xb5\xf9\n")
                                   << QString::fromUtf8("已損壞");
        QTest::newRow("binary") << QByteArray("[colunm]\nname=A\0\x01\x02", 16) << QString::fromUtf8("已損壞");
        QTest::newRow("no titles") << QByteArray("[colunm]\nlabel=A\ndata=B\n[user]\n1=80\n")
                                   << QString::fromUtf8("沒有欄位名稱");
        QTest::newRow("lists of different lengths") << QByteArray("[colunm]\nname=a,b\nlabel=A,B\ndata=C\n")
                                                    << QString::fromUtf8("不一致");
    }
    void missingOrDamagedFileIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString path = m_dir.filePath(QStringLiteral("bad-%1.ini").arg(QTest::currentDataTag()));
        if (content == "dir")
            QVERIFY(QDir(m_dir.path()).mkdir(QFileInfo(path).fileName()));
        else if (!content.isEmpty())
            writeFile(path, content);
        const QString message = errorOf([&] { ReportColumnWidths layout(path); });
        QVERIFY2(message.contains(says), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        if (content != "dir")
            QCOMPARE(readFile(path), content);
    }

    // Widths saved into the shipped layout of report 1 place its columns when the report is set up.
    void savedWidthsReachTheReport()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("rep")));
        const QString path = reportLayoutPath(QStringLiteral("rep/InPayRep1.ini"));
        QFile::remove(path);
        QVERIFY(QFile::copy(sourceFile(QStringLiteral("dist/rep/InPayRep1.ini")),
                            path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ReportColumnWidths layout(path);
        QCOMPARE(layout.count(), 9);
        QList<int> widths = layout.defaultWidths();
        widths[1] = 0;   // a column of width 0 still takes its gap
        widths[3] = 150;
        layout.saveUserWidths(widths);

        const ReportLayoutIni ini(path);
        ReportDefinition def = reportOneColumns(ini.labelNames(), ini.dataNames());
        QVERIFY(applyReportLayout(def, path));
        int left = 0;
        for (int i = 0; i < 9; ++i) {
            for (const QString &name : {ini.labelNames()[i], ini.dataNames()[i]}) {
                const ReportItem *item = findReportItem(def, name);
                QVERIFY(item);
                QCOMPARE(reportPixels(item->rect.left()), left);
                QCOMPARE(reportPixels(item->rect.width()), widths[i]);
                QVERIFY(item->enabled);
            }
            left += widths[i] + LayoutColumnGap;
        }
    }
};

QTEST_GUILESS_MAIN(TestReportColumnWidths)
#include "tst_ReportColumnWidths.moc"
