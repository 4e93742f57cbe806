/*
 * Tests the update check and the version notice against a local HTTP or HTTPS server from the
 * support code. Each test points the global settings at that server, with a short time-out,
 * through useServer. init makes a fresh program folder, forces the online probe to report online
 * and sets the three result globals to stale values, so every check must overwrite them; cleanup
 * removes the probe. CheckNewVersion is judged by its return value, which says whether the user is
 * told of a failure, and by NewVersionAvailable, DownloadLink and UpdateCheckFailed. Further cases
 * cover version comparison, tag extraction, the bounding of server text, redirects, certificates
 * and settings read from the ini file.
 */
#include "core/ProgramSettings.h"
#include "core/VersionCheck.h"
#include "platform/Http.h"
#include "support/LocalHttpServer.h"
#include "support/TestProgramFolder.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

namespace {
const QString FilePath = QStringLiteral("/dl/vosk3/cash/update.txt");
const QString NoticePath = QStringLiteral("/apreg/nowver.py");
// Kept short so the silent-server tests end quickly; those tests allow one second of slack above
// it.
constexpr int TimeoutMs = 600;

// Makes the test server's self-signed certificate trusted while it lives.
struct TrustTestCertificate {
    // The default configuration is captured when the object is built, so the destructor puts back
    // exactly the one in force before.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    TrustTestCertificate()
    {
        QSslConfiguration trusting = before;
        // Adds the server's certificate as an extra CA on a copy, so the other trusted roots stay
        // in place.
        trusting.addCaCertificate(QSslCertificate(LocalHttpServer::certificatePem()));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustTestCertificate() { QSslConfiguration::setDefaultConfiguration(before); }
};
} // namespace

// The program file's version is 2.1.20.0; the notice is measured against 2.120.
class TestVersionCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<TestProgramFolder> folder;

    // Every check reads its server and time-out from the global Settings, so this call has to come
    // before each CheckNewVersion or fetchVersionNotice.
    void useServer(const QString &base)
    {
        Settings.UpdateServer = base;
        Settings.UpdateTimeoutMs = TimeoutMs;
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        Http::setOnlineProbeForTest([] { return true; });
        NewVersionAvailable = true; // the check must clear what an earlier one left
        DownloadLink = QStringLiteral("earlier");
        UpdateCheckFailed = true;
    }
    void cleanup()
    {
        Http::setOnlineProbeForTest({});
        folder.reset();
    }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("more digits is newer") << "2.1.10.0" << "2.1.2.0" << 1;
        QTest::newRow("equal") << "2.1.20.0" << "2.1.20.0" << 0;
        QTest::newRow("missing parts are zero") << "2.1" << "2.1.0.0" << 0;
        QTest::newRow("longer is newer") << "2.1.0.1" << "2.1" << 1;
        QTest::newRow("notice versions") << "2.200" << "2.120" << 1;
        QTest::newRow("spaces around") << " 2.120 " << "2.120" << 0;
        // An empty or non-numeric version ranks below a numeric one, so even "2.x" is older than
        // "2.0".
        QTest::newRow("empty is older") << "" << "0.0" << -1;
        QTest::newRow("word is older") << "2.x" << "2.0" << -1;
    }
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        QCOMPARE(compareVersions(a, b), sign);
        // Swapping the operands must flip the sign, so the comparison has to be antisymmetric.
        QCOMPARE(compareVersions(b, a), -sign);
    }

    void textBetweenTags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::newRow("both") << "x[ver]2.1[/ver]y" << "2.1";
        QTest::newRow("first pair") << "[ver]1[/ver][ver]2[/ver]" << "1";
        // Only the first "[ver]" and the first "[/ver]" after it count; if both are not there in
        // that order, or nothing lies between them, the result is empty.
        QTest::newRow("no close") << "[ver]2.1" << "";
        QTest::newRow("no open") << "abcdef2.1[/ver]" << "";
        QTest::newRow("close before open") << "[/ver][ver]2.1" << "";
        QTest::newRow("empty") << "[ver][/ver]" << "";
    }
    void textBetweenTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QCOMPARE(textBetween(text, "[ver]", "[/ver]"), found);
    }

    void serverTextIsBoundedAndPlain()
    {
        // The control character U+0007 and the right-to-left override U+202E are dropped while CR
        // LF survives; the 1000 x's push the text past the limit, so it is cut to exactly
        // MaxServerMessageLength.
        const QString shown = boundedServerText(QStringLiteral("a\u0007b\u202Ec\r\nd") + QString(1000, u'x'));
        QVERIFY(shown.startsWith(QStringLiteral("abc\r\nd")));
        QCOMPARE(shown.size(), MaxServerMessageLength);
    }

    void check_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("tell");
        const QByteArray link = "[link]http://x/cash.zip[/link]";
        QTest::newRow("newer with link") << 200 << "head [ver]2.1.21.0[/ver] " + link << true << "http://x/cash.zip" << false << false;
        QTest::newRow("newer by numbers") << 200 << "[ver]2.1.100.0[/ver]" + link << true << "http://x/cash.zip" << false << false;
        // A newer version without a link still counts as new, and the link stays empty.
        QTest::newRow("newer, no link") << 200 << QByteArray("[ver]3.0.0.0[/ver]") << true << "" << false << false;
        QTest::newRow("older by numbers") << 200 << "[ver]2.1.3.0[/ver]" + link << false << "" << false << false;
        QTest::newRow("same") << 200 << "[ver]2.1.20.0[/ver]" + link << false << "" << false << false;
        // Without a closed "[ver]...[/ver]" pair no version is read, so nothing is reported, and
        // this is not treated as a failure.
        QTest::newRow("no version marker") << 200 << "2.9.0.0 " + link << false << "" << false << false;
        QTest::newRow("unclosed marker") << 200 << "[ver]2.9.0.0" + link << false << "" << false << false;
        // Only a missing file (404) is told to the user; a server error also sets the failure
        // flag, but silently.
        QTest::newRow("file missing") << 404 << QByteArray() << false << "" << true << true;
        QTest::newRow("server error") << 500 << QByteArray() << false << "" << true << false;
        // 60 KiB of padding still fits the read limit, but twice that is refused as a failure even
        // though the file names a newer version.
        const QByteArray padding(60 * 1024, ' ');
        QTest::newRow("long file") << 200 << "[ver]3.0.0.0[/ver]" + link + padding << true << "http://x/cash.zip"
                                   << false << false;
        QTest::newRow("oversized file") << 200 << "[ver]3.0.0.0[/ver]" + link + padding + padding << false << ""
                                        << true << false;
    }
    void check()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, file);
        QFETCH(bool, newer);
        QFETCH(QString, link);
        QFETCH(bool, failed);
        QFETCH(bool, tell);
        LocalHttpServer server;
        server.answer(FilePath, {status, file});
        useServer(server.baseUrl() + "/");
        QCOMPARE(CheckNewVersion(), tell);
        QCOMPARE(NewVersionAvailable, newer);
        QCOMPARE(DownloadLink, link);
        QCOMPARE(UpdateCheckFailed, failed);
        // The first request is always a HEAD probe on the update file.
        QCOMPARE(server.requests().value(0), "HEAD " + FilePath);
    }

    void unreachableOrSilentServer()
    {
        // refusingUrl points at a server that refuses connections.
        useServer(LocalHttpServer::refusingUrl());
        QVERIFY(CheckNewVersion()); // the user hears that the server cannot be reached
        QVERIFY(UpdateCheckFailed && !NewVersionAvailable);

        LocalHttpServer server;
        // The third field makes the server take the request but never reply, so the check can only
        // end through its time-out.
        server.answer(FilePath, {200, {}, true});
        useServer(server.baseUrl());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!CheckNewVersion()); // a time-out is not told
        // The check must give up within its time-out plus one second.
        QVERIFY(clock.elapsed() < TimeoutMs + 1000);
        QVERIFY(UpdateCheckFailed && !NewVersionAvailable);
    }

    void offlineAsksNothing()
    {
        Http::setOnlineProbeForTest([] { return false; });
        LocalHttpServer server;
        useServer(server.baseUrl());
        // init set the failure flag; clearing it here shows that being offline is not counted as a
        // failure, while the other two results are still reset.
        UpdateCheckFailed = false;
        QVERIFY(!CheckNewVersion());
        QVERIFY(server.requests().isEmpty());
        QVERIFY(!NewVersionAvailable && DownloadLink.isEmpty() && !UpdateCheckFailed);
    }

    void httpsChecksTheCertificate()
    {
        LocalHttpServer server(true);
        server.answer(FilePath, {200, "[ver]9.0.0.0[/ver][link]l[/link]"});
        useServer(server.baseUrl());
        // LocalHttpServer(true) serves HTTPS with a self-signed certificate.
        QVERIFY(Settings.UpdateServer.startsWith("https://"));
        QVERIFY(CheckNewVersion()); // a self-signed certificate is refused like an unreachable server
        QVERIFY(UpdateCheckFailed && !NewVersionAvailable);
        // The handshake fails before any request is read, so the server logs none.
        QVERIFY(server.requests().isEmpty());

        // With the certificate trusted, the same server is reached and the newer version and its
        // link are taken.
        const TrustTestCertificate trust;
        QVERIFY(!CheckNewVersion());
        QVERIFY(NewVersionAvailable && !UpdateCheckFailed);
        QCOMPARE(DownloadLink, "l");
    }

    // The file moved: every request of the check, the first probe too, follows the server to it.
    void redirectsAreFollowed_data()
    {
        QTest::addColumn<QStringList>("hops"); // where FilePath and each hop after it send the client
        QTest::addColumn<int>("status");
        QTest::newRow("301") << QStringList({"/moved.txt"}) << 301;
        QTest::newRow("302") << QStringList({"/moved.txt"}) << 302;
        QTest::newRow("two hops") << QStringList({"/old/update.txt", "/moved.txt"}) << 302;
    }
    void redirectsAreFollowed()
    {
        QFETCH(QStringList, hops);
        QFETCH(int, status);
        LocalHttpServer server;
        QString from = FilePath;
        for (const QString &to : hops) {
            // Only the first hop is sent as an absolute URL and later hops as server paths, so
            // both forms of redirect target are followed.
            server.redirect(from, to == hops.first() ? server.baseUrl() + to : to, status);
            from = to;
        }
        server.answer(from, {200, "[ver]3.0.0.0[/ver][link]l[/link]"});
        useServer(server.baseUrl());
        QVERIFY(!CheckNewVersion());
        QVERIFY(NewVersionAvailable && !UpdateCheckFailed);
        QCOMPARE(DownloadLink, "l");
        QStringList expected;
        // The HEAD probe and the GET each walk the whole chain from FilePath, so with two hops six
        // requests are expected.
        for (const QString method : {"HEAD", "GET"}) {
            expected << method + u' ' + FilePath;
            for (const QString &to : hops)
                expected << method + u' ' + to;
        }
        QCOMPARE(server.requestsOnce(), expected);
    }

    void redirectsStaySafe()
    {
        // Round and round: given up after a few hops and told like an unreachable server.
        LocalHttpServer server;
        server.redirect(FilePath, "/a", 302);
        server.redirect("/a", FilePath, 302);
        useServer(server.baseUrl());
        QVERIFY(CheckNewVersion());
        QVERIFY(UpdateCheckFailed && !NewVersionAvailable);
        // The loop between FilePath and /a is followed only up to Http::MaxRedirects hops, so
        // MaxRedirects + 1 requests are logged before the check gives up.
        QCOMPARE(server.requestsOnce().size(), Http::MaxRedirects + 1);

        // From http to https the certificate is checked as on the first request.
        LocalHttpServer secure(true);
        secure.answer(FilePath, {200, "[ver]3.0.0.0[/ver][link]l[/link]"});
        // The plain server now sends the client on to the HTTPS one. While its certificate is
        // untrusted, the check fails as if unreachable and the secure server logs no request.
        server.redirect(FilePath, secure.baseUrl() + FilePath);
        QVERIFY(CheckNewVersion());
        QVERIFY(UpdateCheckFailed && !NewVersionAvailable);
        QVERIFY(secure.requests().isEmpty());
        {
            const TrustTestCertificate trust;
            QVERIFY(!CheckNewVersion());
            QVERIFY(NewVersionAvailable && !UpdateCheckFailed);
        }

        // From https never back to http.
        const TrustTestCertificate trust;
        // The trust made just above lasts to the end of the test, so what stops this check is the
        // HTTPS-to-HTTP redirect alone.
        LocalHttpServer plain;
        plain.answer(FilePath, {200, "[ver]3.0.0.0[/ver][link]l[/link]"});
        secure.redirect(FilePath, plain.baseUrl() + FilePath);
        useServer(secure.baseUrl());
        // The return value is left unchecked; only the failure and the absence of any request to
        // the plain server matter.
        CheckNewVersion();
        QVERIFY(UpdateCheckFailed && !NewVersionAvailable);
        QVERIFY(plain.requests().isEmpty());
    }

    void settingDefaultsToTheMakersServer()
    {
        // Only ChkNewVer is set, so the server and time-out fall back to their defaults, and the
        // default server uses https.
        folder->writeIni("[SYSTEM]\nChkNewVer=1\n");
        readVersionCheckSettings(programIni(), Settings);
        QVERIFY(Settings.ChkNewVer);
        QVERIFY(Settings.UpdateServer.startsWith("https://"));
        QCOMPARE(updateFileUrl(), Settings.UpdateServer + FilePath);
        QCOMPARE(versionNoticeUrl(), Settings.UpdateServer + NoticePath);
        QVERIFY(Settings.UpdateTimeoutMs > 0 && Settings.UpdateTimeoutMs <= 60000);

        // A trailing slash on the server is dropped before the file path is joined, and a time-out
        // above 60000 ms is cut down to 60000.
        folder->writeIni("[SYSTEM]\nUpdateServer=http://10.0.0.5:8080/\nUpdateTimeout=100000\n");
        readVersionCheckSettings(programIni(), Settings);
        QCOMPARE(updateFileUrl(), "http://10.0.0.5:8080" + FilePath);
        QCOMPARE(Settings.UpdateTimeoutMs, 60000);
    }

    void notice_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        // The reply reads version;message;flag. The message is shown only when all three fields
        // are there, the flag is "Y" and the version is newer than 2.120.
        QTest::newRow("newer, flagged") << 200 << QByteArray("2.200;新版 2.200 已推出;Y") << "新版 2.200 已推出";
        QTest::newRow("newer by numbers") << 200 << QByteArray("2.1000;m;Y") << "m";
        QTest::newRow("same version") << 200 << QByteArray("2.120;m;Y") << "";
        QTest::newRow("not flagged") << 200 << QByteArray("2.200;m;N") << "";
        QTest::newRow("no flag") << 200 << QByteArray("2.200;m") << "";
        QTest::newRow("no separator") << 200 << QByteArray("2.200") << "";
        // Markup comes back as plain text and the control character \x01 is dropped.
        QTest::newRow("markup stays text") << 200 << QByteArray("3.0;<b>x</b>\x01;Y") << "<b>x</b>";
        QTest::newRow("server error") << 500 << QByteArray("2.200;m;Y") << "";
        // A reply past the read limit shows nothing.
        QTest::newRow("oversized") << 200 << "2.200;" + QByteArray(70 * 1024, 'm') + ";Y" << "";
    }
    void notice()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        LocalHttpServer server;
        server.answer(NoticePath, {status, reply});
        useServer(server.baseUrl());
        QCOMPARE(fetchVersionNotice(), shown);
        // The notice is one POST whose multipart form must carry the fields sno and END with
        // exactly these values.
        QCOMPARE(server.requests(), QStringList({"POST " + NoticePath}));
        const QByteArray form = server.lastBody(NoticePath);
        QVERIFY(form.contains("name=\"sno\"\r\n\r\n1735\r\n"));
        QVERIFY(form.contains("name=\"END\"\r\n\r\nEND\r\n"));
    }

    void noticeFailuresAreSilent()
    {
        useServer(LocalHttpServer::refusingUrl());
        QCOMPARE(fetchVersionNotice(), QString());
        LocalHttpServer server;
        // The server never answers, so the notice gives up after its time-out and returns an empty
        // text without telling anyone.
        server.answer(NoticePath, {200, {}, true});
        useServer(server.baseUrl());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(fetchVersionNotice(), QString());
        QVERIFY(clock.elapsed() < TimeoutMs + 1000);
    }
};

QTEST_MAIN(TestVersionCheck)
#include "tst_VersionCheck.moc"
