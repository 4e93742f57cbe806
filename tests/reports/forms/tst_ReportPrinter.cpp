// A report printed on a real print queue: a print server of the test's own with a queue that writes
// PDF files, which the test reads back. Skipped where that server cannot run here.
#include "core/ProgramSettings.h"
#include "platform/Printers.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/FontSubstitution.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/SystemPrinters.h"
#include "reports/ReportLayoutPrinter.h"
#include "reports/forms/ReportPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace report;

namespace {

const QString pdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString pdfDriver = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

QString findTool(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

QString tail(const QString &path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(no %1)").arg(path);
    const QStringList all = QString::fromUtf8(f.readAll()).split(u'\n');
    return all.mid(qMax(0, int(all.size()) - lines)).join(u'\n');
}

// Runs a tool to its end within a few seconds; empty when it succeeded, else what it said.
QString runTool(const QString &program, const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("%1 did not finish").arg(program);
    }
    const QByteArray said = p.readAll();
    if (output)
        *output = said;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3").arg(program, args.join(u' '), QString::fromLocal8Bit(said));
    return {};
}

// A print server of the test's own, beside any the machine runs: its configuration, socket, spool,
// logs and PDF output all in one temporary folder, and one queue named for this run that writes PDF
// files into that folder. The queue's PDF settings are the one thing outside it (the PDF backend reads
// them from /etc/cups only), under the queue's name and removed again.
class PrivatePrintServer {
public:
    ~PrivatePrintServer() { stop(); }

    // Empty once the server runs with its queue; otherwise why it cannot run here.
    QString start()
    {
        if (geteuid() != 0)
            return QStringLiteral("the PDF queue's backend runs only for a print server started as root");
        const QString cupsd = findTool(QStringLiteral("cupsd"));
        lpadmin_ = findTool(QStringLiteral("lpadmin"));
        if (cupsd.isEmpty() || lpadmin_.isEmpty())
            return QStringLiteral("cupsd or lpadmin is not installed (Debian package cups)");
        if (!QFile::exists(pdfBackend) || !QFile::exists(pdfDriver))
            return QStringLiteral("the PDF queue is not installed (Debian package printer-driver-cups-pdf)");
        if (findTool(QStringLiteral("pdfinfo")).isEmpty() || findTool(QStringLiteral("pdftoppm")).isEmpty())
            return QStringLiteral("pdfinfo and pdftoppm are not installed (Debian package poppler-utils)");
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder: %1").arg(dir_.errorString());
        // Reachable by the filters, which the server runs as another user.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ExeGroup | QFile::ExeOther);
        const QDir d(dir_.path());
        for (const char *sub : {"etc", "spool/tmp", "state", "cache", "log", "pdf", "gstmp"})
            d.mkpath(QLatin1String(sub));
        socket_ = d.filePath(QStringLiteral("sock"));
        queue_ = QStringLiteral("CashTest-%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->generate() & 0xffff, 4, 16, QChar(u'0'));

        const QString files = d.filePath(QStringLiteral("cups-files.conf"));
        const QString server = d.filePath(QStringLiteral("cupsd.conf"));
        removeLeftSettings();
        queueConf_ = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(queue_);
        const bool written =
            writeFile(files, QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                            "StateDir %1/state\nCacheDir %1/cache\nErrorLog %1/log/error_log\n"
                                            "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                            "Printcap %1/printcap\nSystemGroup root\n")
                                 .arg(d.path()))
            && writeFile(server, QStringLiteral("LogLevel debug\nListen %1\nBrowsing No\nWebInterface No\n"
                                                "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                                                "</Policy>\n")
                                     .arg(socket_));
        if (!written)
            return QStringLiteral("cannot write the server's configuration in %1").arg(d.path());
        if (!writeFile(queueConf_, QStringLiteral("Out %1/pdf\nAnonDirName %1/pdf\nSpool %1/pdfspool\n"
                                                  "GSTmp %1/gstmp\nLog %1/log\nLogType 3\n")
                                       .arg(d.path()))) {
            QFile::remove(queueConf_);
            queueConf_.clear();
            return QStringLiteral("cannot write the PDF queue's settings in /etc/cups");
        }

        // The server goes with the test even when the test is killed.
        cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), server, QStringLiteral("-s"), files});
        if (!cupsd_.waitForStarted(5000))
            return QStringLiteral("cupsd does not start: %1").arg(cupsd_.errorString());
        const QDeadlineTimer deadline(10000);
        for (;;) {
            QLocalSocket probe;
            probe.connectToServer(socket_);
            if (probe.waitForConnected(200))
                break;
            // Waiting on the process also reads what it says and notices its end.
            if (cupsd_.waitForFinished(20) || cupsd_.state() != QProcess::Running || deadline.hasExpired())
                return QStringLiteral("cupsd does not listen: %1\n%2")
                    .arg(QString::fromLocal8Bit(cupsd_.readAll()), log());
        }
        const QString queueAdded =
            runTool(lpadmin_, {QStringLiteral("-h"), socket_, QStringLiteral("-p"), queue_, QStringLiteral("-E"),
                           QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + queue_, QStringLiteral("-P"), pdfDriver});
        if (!queueAdded.isEmpty())
            return queueAdded;
        if (const QString madeDefault = runTool(lpadmin_, {QStringLiteral("-h"), socket_, QStringLiteral("-d"), queue_});
            !madeDefault.isEmpty())
            return madeDefault;
        // Qt's print support asks the server through the CUPS library, which takes it from here.
        qputenv("CUPS_SERVER", QFile::encodeName(socket_));
        return {};
    }

    void stop()
    {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(5000)) {
                cupsd_.kill();
                cupsd_.waitForFinished();
            }
        }
        if (!queueConf_.isEmpty())
            QFile::remove(queueConf_);
        queueConf_.clear();
    }

    QString queue() const { return queue_; }
    QString pdfFolder() const { return QDir(dir_.path()).filePath(QStringLiteral("pdf")); }
    QString log() const
    {
        const QDir logs(QDir(dir_.path()).filePath(QStringLiteral("log")));
        QString text = QStringLiteral("server log:\n") + tail(logs.filePath(QStringLiteral("error_log")), 40);
        const QString pdfLog = logs.filePath(QStringLiteral("cups-pdf-%1_log").arg(queue_));
        if (QFile::exists(pdfLog))
            text += QStringLiteral("\nPDF backend log:\n") + tail(pdfLog, 20);
        return text;
    }

private:
    // The queue settings of runs that were killed before they could remove them.
    static void removeLeftSettings()
    {
        static const QRegularExpression ours(QStringLiteral("^cups-pdf-CashTest-(\\d+)-[0-9a-f]{4}\\.conf$"));
        QDir etc(QStringLiteral("/etc/cups"));
        for (const QString &name : etc.entryList({QStringLiteral("cups-pdf-CashTest-*.conf")}, QDir::Files)) {
            const QRegularExpressionMatch m = ours.match(name);
            if (m.hasMatch() && !QFile::exists(QStringLiteral("/proc/") + m.captured(1)))
                etc.remove(name);
        }
    }

    // A short path: the server's socket is in it.
    QTemporaryDir dir_{QStringLiteral("/tmp/cash-cups-XXXXXX")};
    QProcess cupsd_;
    QString lpadmin_, socket_, queue_, queueConf_;
};

// Fifty framed rows on A4 with 20 mm margins under a page header: two pages, each inked from margin to
// margin.
ReportDefinition framedRows()
{
    ReportDefinition def;
    def.page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                           QPageLayout::Millimeter);
    def.font = QFont(QStringLiteral("細明體"), 10);
    def.data = {50, [](int row, int) { return QVariant(QStringLiteral("第 %1 筆").arg(row + 1)); }};
    const qreal width = def.page.paintRect(QPageLayout::Point).width();
    def.pageHeader.height = 40;
    def.pageHeader.items << ReportItem::label({0, 0, width, 20}, QStringLiteral("收支明細表"))
                         << ReportItem::pageOfPages({0, 20, width, 20});
    def.detail.height = 20;
    def.detail.items << ReportItem::frame({0, 0, width, 20}) << ReportItem::field({4, 2, 200, 16}, 0);
    return def;
}

// The inked part of a page, or an empty rectangle for a blank page. Thin strokes of small text come out
// light grey at a low resolution.
QRect inked(const QImage &page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    QRect box;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < 224)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

class TestReportPrinter : public QObject {
    Q_OBJECT
    PrivatePrintServer server_;
    int queueIndex_ = -1;

private slots:
    void initTestCase()
    {
        const QString cannotRun = server_.start();
        if (!cannotRun.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no print server of the test's own: ") + cannotRun));
        installFontSubstitutions();
        installSystemPrinters();
    }
    void cleanupTestCase() { server_.stop(); }

    void theQueueIsTheReportPrinter()
    {
        const QStringList printers = systemPrinterNames();
        queueIndex_ = printers.indexOf(server_.queue());
        QVERIFY2(queueIndex_ >= 0, qPrintable(printers.join(u", ")));

        // The queue's paper, by its name and as the default queue; nothing for a queue there is not.
        QCOMPARE(queuePaper(server_.queue()).value_or(QPageSize()).id(), QPageSize::A4);
        QCOMPARE(queuePaper(QString()).value_or(QPageSize()).id(), QPageSize::A4);
        QVERIFY(!queuePaper(QStringLiteral("no such queue")));

        Settings.Print4PrinterIndex = queueIndex_;
        const ReportPrinterSetup setup = SetupReportPrinter();
        QCOMPARE(setup.printerIndex, queueIndex_);
        QCOMPARE(setup.printerName, server_.queue());
        QCOMPARE(setup.paperSize.id(), QPageSize::A4);
        QCOMPARE(setup.pageWidthMm, 210.0);
        QCOMPARE(setup.pageLengthMm, 297.0);

        const std::unique_ptr<QPrinter> printer = reportPrinter(setup);
        QCOMPARE(printer->outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(printer->printerName(), server_.queue());
        QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
        QCOMPARE(reportPrinter(setup, QPageLayout::Landscape)->pageLayout().orientation(), QPageLayout::Landscape);

        // No printer chosen: the default queue, which is this one.
        Settings.Print4PrinterIndex = -1;
        const ReportPrinterSetup byDefault = SetupReportPrinter();
        QCOMPARE(byDefault.printerName, QString());
        QCOMPARE(byDefault.paperSize.id(), QPageSize::A4);
        QCOMPARE(reportPrinter(byDefault)->printerName(), server_.queue());
    }

    void aReportPrintsOnTheQueue()
    {
        QVERIFY(queueIndex_ >= 0);
        ReportRun run(framedRows());
        QCOMPARE(run.pageCount(), 2);
        const std::unique_ptr<QPrinter> printer = reportPrinter(SetupReportPrinter(queueIndex_));
        printer->setDocName(QStringLiteral("report"));
        QVERIFY(printReport(run, *printer));

        // The queue turns the job into a PDF file within a few seconds; it is complete once it reads.
        const QDir out(server_.pdfFolder());
        const QString pdfinfo = findTool(QStringLiteral("pdfinfo"));
        const QDeadlineTimer deadline(20000);
        QString pdf;
        QByteArray info;
        while (pdf.isEmpty()) {
            const QStringList files = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
            if (!files.isEmpty() && runTool(pdfinfo, {out.filePath(files.first())}, &info).isEmpty())
                pdf = out.filePath(files.first());
            else if (deadline.hasExpired())
                QFAIL(qPrintable(QStringLiteral("no PDF from the queue within 20 s\n") + server_.log()));
            else
                QThread::msleep(50);
        }
        QVERIFY2(info.contains("Pages:           2"), info.constData());
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(QString::fromLatin1(info));
        QVERIFY2(size.hasMatch(), info.constData());
        QCOMPARE(qRound(size.captured(1).toDouble()), 595);
        QCOMPARE(qRound(size.captured(2).toDouble()), 842);

        // Its text does not come through the queue as text: the pages are looked at. At 36 dots per
        // inch a dot is two points; each page is inked from margin to margin, from the header at the top
        // margin to the last of its rows (34 fill the first page).
        const QString pages = QDir(server_.pdfFolder()).filePath(QStringLiteral("page"));
        QCOMPARE(runTool(findTool(QStringLiteral("pdftoppm")), {QStringLiteral("-r"), QStringLiteral("36"),
                                                            QStringLiteral("-gray"), QStringLiteral("-png"), pdf, pages}),
                 QString());
        const qreal margin = 20 * pointsPerMm / 2; // dots
        const int rowsOnPage[] = {34, 16};
        for (int n = 1; n <= 2; ++n) {
            const QImage page(pages + QStringLiteral("-%1.png").arg(n));
            QVERIFY2(!page.isNull(), qPrintable(QString::number(n)));
            const QRect ink = inked(page);
            QVERIFY2(!ink.isEmpty(), qPrintable(QStringLiteral("page %1 is blank").arg(n)));
            const QString where = QStringLiteral("page %1 %2x%3 inked at %4,%5 to %6,%7")
                                      .arg(n).arg(page.width()).arg(page.height())
                                      .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom());
            QVERIFY2(qAbs(ink.left() - margin) <= 2, qPrintable(where));
            QVERIFY2(qAbs(page.width() - 1 - ink.right() - margin) <= 2, qPrintable(where));
            QVERIFY2(qAbs(ink.top() - margin) <= 4, qPrintable(where));
            QVERIFY2(qAbs(ink.bottom() - (margin + (40 + 20 * rowsOnPage[n - 1]) / 2.0)) <= 2, qPrintable(where));
        }
    }
};

QTEST_MAIN(TestReportPrinter)
#include "tst_ReportPrinter.moc"
