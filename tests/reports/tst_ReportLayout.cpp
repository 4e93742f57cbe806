/*
 * Tests the report layout code: splitting comma-separated text, applying a layout file's widths to
 * a form's header labels and detail components, reading and writing the layout file, band heights
 * by line count, fitting rich-text bands, the print-date text and the choice of report printer and
 * paper. Each test starts from reset globals (Settings, ShadeCounter, LayoutPos), with the program
 * directory set to a temporary directory so that layout paths resolve there. Layout results are
 * compared as the text that describe() builds from a form. Most cases start from the three-column
 * form. The test hooks for today's date and for the printer list are cleared after each test.
 */
#include "core/ProgramSettings.h"
#include "platform/Clock.h"
#include "platform/Printers.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLayoutBands.h"
#include "reports/ReportLayoutPrinter.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three columns as a report form designs them: header label and detail component of each.
LayoutForm threeColumnForm()
{
    LayoutForm form;
    // Designed lefts run 3, 103 and 203 at width 50. The label and detail component of a column
    // share the same left and width, and the layout results expect each pair to stay equal.
    int left = 3;
    for (const char *col : {"Sdate", "Remark", "IMoney"}) {
        form.components << LayoutComponent{QStringLiteral("QRLa") + QLatin1String(col), left, 50, true}
                        << LayoutComponent{QStringLiteral("QRDB") + QLatin1String(col), left, 50, true};
        left += 100;
    }
    return form;
}

// "name left/width" per component, "off" added when it is disabled.
QString describe(const LayoutForm &form)
{
    QStringList parts;
    // An enabled component gets an empty fourth argument, so an entry reads "QRLaSdate 3/50", and
    // a disabled one reads "QRLaSdate 3/50 off".
    for (const LayoutComponent &c : form.components)
        parts << QStringLiteral("%1 %2/%3%4").arg(c.name).arg(c.left).arg(c.width).arg(c.enabled ? "" : " off");
    return parts.join(QStringLiteral(", "));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The label and data lists name the three columns in form order. The rows below append a [user]
// section of widths keyed by column number.
const QByteArray ThreeColumnLists = "[colunm]\nlabel=QRLaSdate,QRLaRemark,QRLaIMoney\n"
                                    "data=QRDBSdate,QRDBRemark,QRDBIMoney\n";

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        // The code under test reads these globals. Resetting them keeps one test's settings,
        // shading turn and layout position from reaching the next test.
        Settings = ProgramSettings{};
        // reportLayoutPath resolves relative names against ProgramDir, so every layout file lands
        // in the temporary directory.
        Settings.ProgramDir = m_dir.path();
        Settings.DateSep = QStringLiteral("/");
        ShadeCounter = 0;
        LayoutPos = 0;
    }
    void cleanup()
    {
        // An invalid date and nullopt hand today's date and the printer list back to the system.
        setTodayForTest(QDate());
        setSystemPrinterNamesForTest(std::nullopt);
    }

    void commaText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks only") << "  \t " << QStringList{};
        QTest::newRow("blank separates") << "a b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("blanks round items") << "  a ,  b  " << QStringList{"a", "b"};
        QTest::newRow("quotes keep blanks and commas") << "\"a b\",\"c,d\"" << QStringList{"a b", "c,d"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
        QTest::newRow("empty quotes") << "\"\",a" << QStringList{"", "a"};
        QTest::newRow("unclosed quote runs to the end") << "a,\"b c" << QStringList{"a", "b c"};
        QTest::newRow("text after a closing quote") << "\"a\"b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("quote inside an item") << "a\"b" << QStringList{"a\"b"};
        QTest::newRow("two commas") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
        // Unlike a leading or doubled comma, a comma at the end opens no empty last item.
        QTest::newRow("trailing comma adds nothing") << "a,b," << QStringList{"a", "b"};
        // Only the tested space and tab separate items; the ideographic space stays inside the
        // first item.
        QTest::newRow("full-width blank is text") << "日期　科目,備註" << QStringList{"日期　科目", "備註"};
    }
    void commaText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(splitCommaText(text), items);
    }

    void applyLayout_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("expected");
        // Each column takes its width and the next one starts 3 pixels after it: 0, then
        // 0+70+3=73, then 73+70+3=146.
        QTest::newRow("widths missing: 70 each, 3-pixel gaps")
            << ThreeColumnLists << true
            << "QRLaSdate 0/70, QRDBSdate 0/70, QRLaRemark 73/70, QRDBRemark 73/70, QRLaIMoney 146/70, "
               "QRDBIMoney 146/70";
        // The unreadable second width falls back to 70, so the lefts run 0, 103 and 103+70+3=176.
        QTest::newRow("user widths; not a number reads 70")
            << ThreeColumnLists + "[user]\n1=100\n2=abc\n3=120\n" << true
            << "QRLaSdate 0/100, QRDBSdate 0/100, QRLaRemark 103/70, QRDBRemark 103/70, QRLaIMoney 176/120, "
               "QRDBIMoney 176/120";
        // A zero width is kept as it is, so the third column starts at 73+0+3=76.
        QTest::newRow("width 0: next column 3 pixels on")
            << ThreeColumnLists + "[user]\n1=70\n2=0\n3=70\n" << true
            << "QRLaSdate 0/70, QRDBSdate 0/70, QRLaRemark 73/0, QRDBRemark 73/0, QRLaIMoney 76/70, "
               "QRDBIMoney 76/70";
        // The right edge of column 3 is at 720: off in the width pass, yet placed (it starts at 606).
        QTest::newRow("right edge beyond 706")
            << ThreeColumnLists + "[user]\n1=300\n2=300\n3=120\n" << true
            << "QRLaSdate 0/300, QRDBSdate 0/300, QRLaRemark 303/300, QRDBRemark 303/300, QRLaIMoney 606/600 off, "
               "QRDBIMoney 606/600 off";
        // The edge check adds widths without gaps: 300+300+106=706 passes, even though the column
        // then ends at 606+106=712.
        QTest::newRow("right edge exactly 706 prints")
            << ThreeColumnLists + "[user]\n1=300\n2=300\n3=106\n" << true
            << "QRLaSdate 0/300, QRDBSdate 0/300, QRLaRemark 303/300, QRDBRemark 303/300, QRLaIMoney 606/106, "
               "QRDBIMoney 606/106";
        // Widths add up to 706, but the gaps push column 3's start to 708: off, left as designed.
        QTest::newRow("start beyond 706")
            << ThreeColumnLists + "[user]\n1=351\n2=351\n3=4\n" << true
            << "QRLaSdate 0/351, QRDBSdate 0/351, QRLaRemark 354/351, QRDBRemark 354/351, QRLaIMoney 203/600 off, "
               "QRDBIMoney 203/600 off";
        // A width no page holds is passed over: the column keeps its designed 50 pixels and the next
        // one starts after them. A number beyond the integers is no number: 70.
        QTest::newRow("first column wider than the page")
            << ThreeColumnLists + "[user]\n1=710\n2=10\n3=10\n" << true
            << "QRLaSdate 0/50, QRDBSdate 0/50, QRLaRemark 53/10, QRDBRemark 53/10, QRLaIMoney 66/10, "
               "QRDBIMoney 66/10";
        // 2147483647 is over 706 and -5 is passed over too, so both keep 50. The lefts are then 0,
        // 53 and 53+50+3=106.
        QTest::newRow("absurd widths")
            << ThreeColumnLists + "[user]\n1=2147483647\n2=-5\n3=99999999999\n" << true
            << "QRLaSdate 0/50, QRDBSdate 0/50, QRLaRemark 53/50, QRDBRemark 53/50, QRLaIMoney 106/70, "
               "QRDBIMoney 106/70";
        // 706 alone fills the page. The running totals of 716 and then 726 switch columns 2 and 3
        // off, each left at its designed 103 and 203 with the rule's width of 600.
        QTest::newRow("a width of the whole page prints")
            << ThreeColumnLists + "[user]\n1=706\n2=10\n3=10\n" << true
            << "QRLaSdate 0/706, QRDBSdate 0/706, QRLaRemark 103/600 off, QRDBRemark 103/600 off, "
               "QRLaIMoney 203/600 off, QRDBIMoney 203/600 off";
        // Two labels face one data name, so the call returns false and the form stays as designed,
        // even though a [user] width is present.
        QTest::newRow("lists of different lengths change nothing")
            << QByteArray("[colunm]\nlabel=QRLaSdate,QRLaRemark\ndata=QRDBSdate\n[user]\n1=200\n") << false
            << describe(threeColumnForm());
        // Section, key and component names match in any case, and quoted names lose their quotes.
        // The unknown second pair still uses its width 90, so the third column starts at
        // 80+3+90+3=176, while Remark keeps its designed 103/50.
        QTest::newRow("names without regard to case, unknown ones ignored, quoted")
            << QByteArray("[COLUNM]\nLABEL=\"qrlasdate\",NoSuchLabel,QRLAIMONEY\nData=qrdbsdate,\"No Such\",qrdbimoney\n"
                          "[User]\n1=80\n2=90\n3=100\n")
            << true
            << "QRLaSdate 0/80, QRDBSdate 0/80, QRLaRemark 103/50, QRDBRemark 103/50, QRLaIMoney 176/100, "
               "QRDBIMoney 176/100";
        // The explicit length of 30 keeps the leading zero byte in the data. With no usable lists,
        // the call still reports true.
        QTest::newRow("damaged file: no lists, nothing changes")
            << QByteArray("\x00\xff\xfe[colunm\nlabel\n=QRLaSdate\n\x80\x81", 30) << true << describe(threeColumnForm());
    }
    void applyLayout()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, applied);
        QFETCH(QString, expected);
        // The case file goes through reportLayoutPath into the temporary ProgramDir, and mkpath
        // creates its rep directory first.
        const QString path = reportLayoutPath(QStringLiteral("rep/Case.ini"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, file);
        LayoutForm form = threeColumnForm();
        // The return value is false only in the row whose lists differ in length.
        QCOMPARE(ApplyReportLayout(form, path), applied);
        QCOMPARE(describe(form), expected);
    }

    void missingFileChangesNothing()
    {
        LayoutForm form = threeColumnForm();
        // A file that does not exist counts as applied and leaves every component where it was
        // designed.
        QVERIFY(ApplyReportLayout(form, reportLayoutPath(QStringLiteral("rep/none.ini"))));
        QCOMPARE(describe(form), describe(threeColumnForm()));
    }

    void nineColumnsOf70AllPrint()
    {
        LayoutForm form;
        QStringList labels, data;
        for (int i = 1; i <= 9; ++i) {
            labels << QStringLiteral("L%1").arg(i);
            data << QStringLiteral("D%1").arg(i);
            // A designed left of 999 and width of 1 make any change by the layout visible.
            form.components << LayoutComponent{labels.last(), 999, 1, true} << LayoutComponent{data.last(), 999, 1, true};
        }
        const QString path = m_dir.filePath(QStringLiteral("nine.ini"));
        // There is no [user] section, so each width falls back to 70. Nine columns take 9*70=630
        // pixels, within 706, and the lefts step by 73 up to 8*73=584.
        writeFile(path, ("[colunm]\nlabel=" + labels.join(u',') + "\ndata=" + data.join(u',') + "\n").toUtf8());
        QVERIFY(ApplyReportLayout(form, path));
        for (int i = 0; i < 9; ++i) {
            for (const LayoutComponent *c : {form.component(labels[i]), form.component(data[i])}) {
                QCOMPARE(c->left, i * 73);
                QCOMPARE(c->width, 70);
                QVERIFY(c->enabled);
            }
        }
        QCOMPARE(LayoutPos, 9 * 73); // kept after the layout for its readers
    }

    void setCompPropRule()
    {
        LayoutForm form = threeColumnForm();
        // With LayoutPos at 706, a width and an enabled flag are applied as given, with component
        // and property names matched in any case.
        LayoutPos = 706;
        SetCompProp(form, QStringLiteral("qrlasdate"), QStringLiteral("WIDTH"), 12);
        SetCompProp(form, QStringLiteral("QRLaSdate"), QStringLiteral("enabled"), false);
        QCOMPARE(describe(form).section(u',', 0, 0), QString("QRLaSdate 3/12 off"));
        // Past 706, neither the Caption property nor the unknown component alters left, width or
        // enabled. Left on a known component then switches it off with width 600 and keeps its
        // left at 3.
        LayoutPos = 707;
        SetCompProp(form, QStringLiteral("QRDBSdate"), QStringLiteral("Caption"), QStringLiteral("x"));
        SetCompProp(form, QStringLiteral("Nobody"), QStringLiteral("Left"), 5);
        QCOMPARE(describe(form).section(u',', 1, 1).trimmed(), QString("QRDBSdate 3/50"));
        SetCompProp(form, QStringLiteral("QRDBSdate"), QStringLiteral("Left"), 5);
        QCOMPARE(describe(form).section(u',', 1, 1).trimmed(), QString("QRDBSdate 3/600 off"));
    }

    void layoutFileReadAndWrite()
    {
        const QString path = m_dir.filePath(QStringLiteral("rw.ini"));
        // Besides the titles, the file holds a comment line, [default] and [user] widths and a
        // foreign section, all of which a write must keep.
        writeFile(path, "; kept\n[colunm]\nname=日期,\"收付款人姓名 / 日期\"\n[default]\n1=90\n[user]\n1=80\n[other]\nx=1\n");
        ReportLayoutIni ini(path);
        QCOMPARE(ini.columnTitles(), (QStringList{"日期", "收付款人姓名 / 日期"}));
        // The outer quotes go first, leaving a b","c d. A blank splits off a, then b" keeps its
        // inner quote, and the unclosed quote runs c d to the end.
        writeFile(m_dir.filePath(QStringLiteral("quoted.ini")), "[colunm]\nname=\"a b\",\"c d\"\n");
        QCOMPARE(ReportLayoutIni(m_dir.filePath(QStringLiteral("quoted.ini"))).columnTitles(),
                 (QStringList{"a", "b\"", "c d"})); // the value's outer quotes go first
        QCOMPARE(ini.defaultWidth(1), 90);
        // A column missing from [default] reads as 70.
        QCOMPARE(ini.defaultWidth(2), 70);
        ini.writeUserWidth(1, 120);
        ini.writeUserWidth(2, 0);
        // A fresh reader on the same path checks that both widths, zero included, reached the file
        // and that [default] was left untouched.
        const ReportLayoutIni again(path);
        QCOMPARE(again.userWidth(1), 120);
        QCOMPARE(again.userWidth(2), 0);
        QCOMPARE(again.defaultWidth(1), 90);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith("; kept\n"));
        QVERIFY(text.contains("[other]\nx=1"));
    }

    void layoutPath()
    {
        const QString expected = QDir(m_dir.path()).filePath(QStringLiteral("rep/InPayRep1.ini"));
        QCOMPARE(reportLayoutPath(QStringLiteral("rep/InPayRep1.ini")), expected);
        // Backslashes and a leading separator are normalised, giving the same path under
        // ProgramDir.
        QCOMPARE(reportLayoutPath(QStringLiteral("\\rep\\InPayRep1.ini")), expected);
    }

    // The shipped files name every column in all three lists and fit the 706 pixels as delivered.
    void shippedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("columns");
        QTest::newRow("report 1") << "InPayRep1.ini" << 9;
        QTest::newRow("report 1 with tags") << "InPayRep1TAG.ini" << 8;
        QTest::newRow("report 2") << "InPayRep2.ini" << 7;
        QTest::newRow("report 3") << "InPayRep3.ini" << 6;
    }
    void shippedFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, columns);
        const QString path = sourceFile(QStringLiteral("dist/rep/") + file);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const ReportLayoutIni ini(path);
        const QStringList labels = ini.labelNames(), data = ini.dataNames();
        QCOMPARE(ini.columnTitles().size(), columns);
        QCOMPARE(labels.size(), columns);
        QCOMPARE(data.size(), columns);
        LayoutForm form;
        // A left and width of -1 mean every component's final place must come from the file.
        for (const QString &name : labels + data)
            form.components << LayoutComponent{name, -1, -1, true};
        QVERIFY(ApplyReportLayout(form, path));
        // The shipped user widths equal the defaults, so the layout checked here is the one as
        // delivered.
        for (int i = 1; i <= columns; ++i)
            QCOMPARE(ini.userWidth(i), ini.defaultWidth(i));
        for (const LayoutComponent &c : form.components) {
            QVERIFY2(c.enabled, qPrintable(c.name));
            QVERIFY2(c.left >= 0 && c.left + c.width <= LayoutPrintableWidth, qPrintable(c.name));
        }
    }

    void bandHeights_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        // Negative counts get the largest height, 232. Zero and one line both get 20, and from 13
        // lines up the height stays at 232.
        const int table[][2] = {{-5, 232}, {-1, 232}, {0, 20}, {1, 20}, {2, 36}, {3, 53}, {4, 70}, {5, 90},
                                {6, 110}, {7, 130}, {8, 150}, {9, 170}, {10, 184}, {11, 200}, {12, 216},
                                {13, 232}, {1000, 232}};
        for (const auto &row : table)
            QTest::addRow("%d lines", row[0]) << row[0] << row[1];
    }
    void bandHeights()
    {
        QFETCH(int, lines);
        QFETCH(int, height);
        QCOMPARE(BandHeightForLines(lines), height);
    }

    void fitRichTextBands()
    {
        // Ten characters per 100 pixels of cell width.
        QList<QString> measured;
        // Counts lines by rounding the text length up to whole lines, where a 100-pixel cell holds
        // 10 characters. It also records each text it is given.
        const RichTextLineCounter count = [&](const LayoutRichText &cell) {
            measured << cell.text;
            const int perLine = cell.width / 10;
            return int((cell.text.size() + perLine - 1) / perLine);
        };
        LayoutBand band{24, ShadeOddColor};
        LayoutRichText r1{{}, 100}, r2{{}, 200}, r3{{}, 50};
        // The first cell's 45 characters at 10 per line make 5 lines, and the second's 30 at 20
        // per line make 2. The band takes the table height for the most lines, and every cell gets
        // that height and the band's shade.
        FitRichTextBand3(r1, r2, r3, band, QString(45, u'x') + "   ", QString(30, u'y'), QString(), count);
        // The trailing blanks are trimmed before counting, and the empty third text is still
        // measured.
        QCOMPARE(measured, (QList<QString>{QString(45, u'x'), QString(30, u'y'), QString()}));
        QCOMPARE(r1.text, QString(45, u'x'));
        QCOMPARE(band.height, 90); // five lines in the first cell
        for (const LayoutRichText *r : {&r1, &r2, &r3}) {
            QCOMPARE(r->height, 90);
            QCOMPARE(r->color, ShadeOddColor);
        }

        // A text of only a blank, a tab and a newline trims to empty.
        FitRichTextBand(r1, r2, band, QString(), " \t\n", count);
        QCOMPARE(r2.text, QString());
        QCOMPARE(band.height, 20); // empty texts are one line
        QCOMPARE(r1.height, 20);

        // 250 characters at 20 per line make 13 lines, so the band reaches the table's 232.
        FitRichTextBand(r1, r2, band, "a", QString(250, u'z'), count);
        QCOMPARE(band.height, 232);
        QCOMPARE(r2.height, 232);
    }

    void printDate_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("text");
        QTest::newRow("era year") << 0 << "列印日期：113/03/05";
        QTest::newRow("four-digit year") << 1 << "列印日期：2024/03/05";
        QTest::newRow("other convention leaves the text") << 2 << "before";
    }
    void printDate()
    {
        QFETCH(int, convention);
        QFETCH(QString, text);
        // The fixed test date makes the expected text the same whatever day the test runs.
        setTodayForTest(QDate(2024, 3, 5));
        Settings.DateValue = convention;
        QString s = QStringLiteral("before");
        PrintDateText(s);
        QCOMPARE(s, text);
    }

    void reportPrinter_data()
    {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("usedIndex");
        QTest::addColumn<QString>("usedName");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("length");
        const QStringList three{"Office", "Letter Printer", "Label"};
        // The lookup below: Letter on "Letter Printer", A5 on the default printer, nothing on "Label".
        QTest::newRow("chosen printer") << three << 1 << 1 << "Letter Printer" << 215.9 << 279.4;
        // A lookup answer of nullopt gives A4, 210 by 297 millimetres.
        QTest::newRow("printer without paper: A4") << three << 2 << 2 << "Label" << 210.0 << 297.0;
        QTest::newRow("none chosen: default printer") << three << -1 << -1 << "" << 148.0 << 210.0;
        QTest::newRow("position beyond the list") << three << 3 << -1 << "" << 148.0 << 210.0;
        QTest::newRow("no printers") << QStringList{} << 0 << -1 << "" << 148.0 << 210.0;
    }
    void reportPrinter()
    {
        QFETCH(QStringList, printers);
        QFETCH(int, index);
        QFETCH(int, usedIndex);
        QFETCH(QString, usedName);
        QFETCH(double, width);
        QFETCH(double, length);
        setSystemPrinterNamesForTest(printers);
        const PrinterPaperLookup paper = [](const QString &name) -> std::optional<QPageSize> {
            if (name == u"Letter Printer")
                return QPageSize(QPageSize::Letter);
            if (name.isEmpty())
                return QPageSize(QPageSize::A5);
            return std::nullopt;
        };
        Settings.Print4PrinterIndex = index;
        const ReportPrinterSetup setup = SetupReportPrinter(paper);
        QCOMPARE(setup.printerIndex, usedIndex);
        QCOMPARE(setup.printerName, usedName);
        QCOMPARE(setup.pageWidthMm, width);
        QCOMPARE(setup.pageLengthMm, length);
        QCOMPARE(Settings.Print4PrinterIndex, index); // the setting itself is left alone
    }

    void reportPrinterWithoutPaperLookup()
    {
        setSystemPrinterNamesForTest(QStringList{"Office"});
        // A null lookup with only Office installed and no installed paper source gives A4.
        const ReportPrinterSetup setup = SetupReportPrinter(0);
        QCOMPARE(setup.printerName, QString("Office"));
        QCOMPARE(setup.paperSize.id(), QPageSize::A4);
        QCOMPARE(setup.pageWidthMm, 210.0);
        QCOMPARE(setup.pageLengthMm, 297.0);

        // Without a lookup of its own the report printer is looked up with the installed papers.
        setSystemPrinterPaperSource([](const QString &name) -> std::optional<QPageSize> {
            return name == u"Office" ? std::optional(QPageSize(QPageSize::Letter)) : std::nullopt;
        });
        const ReportPrinterSetup installed = SetupReportPrinter(0);
        // The source is cleared before the comparisons, so a failing check cannot leave it in
        // place for later tests.
        setSystemPrinterPaperSource({});
        QCOMPARE(installed.paperSize.id(), QPageSize::Letter);
        QCOMPARE(installed.pageWidthMm, 215.9);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_ReportLayout.moc"
