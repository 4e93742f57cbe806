/*
 * Asks an update server whether a newer program file exists, fetches its version notice, and
 * starts an outside updater. CheckNewVersion clears the three shared findings, sends a HEAD and
 * then a GET for the version file under one deadline, and reads its [ver] and [link] tags with
 * textBetween and compareVersions. fetchVersionNotice posts the product code and splits a
 * semicolon-separated reply. Both build their requests through request(), which sets the agent,
 * the time-out and the reply size cap.
 */
#include "VersionCheck.h"

#include "core/ProgramSettings.h"
#include "platform/Http.h"
#include "platform/ProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

bool NewVersionAvailable = false;
QString DownloadLink;
bool UpdateCheckFailed = false;

namespace {
const QByteArray UserAgent = "Mozilla/5.0 (compatible; cash)";
// The version file and the notice are a few lines; anything near this size is not one of them.
constexpr qint64 MaxReplyBytes = 64 * 1024;

QString serverBase()
{
    // Every trailing slash is chopped, so a setting that ends in "//" loses both, and each fixed
    // path, which starts with "/", joins with exactly one slash.
    QString base = Settings.UpdateServer.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

Http::Request request(Http::Method method, const QString &url, int timeoutMs)
{
    Http::Request r;
    r.method = method;
    r.url = QUrl(url);
    r.timeoutMs = timeoutMs;
    r.userAgent = UserAgent;
    r.maxBodyBytes = MaxReplyBytes;
    return r;
}

// Whether a failed request is one the user hears of: the file is missing, or the server cannot be reached.
bool tellsUser(const Http::Reply &reply)
{
    // Among HTTP status failures only 404 is told. Other statuses and every other failed outcome
    // stay silent, although the caller has already marked the check failed.
    switch (reply.outcome) {
    case Http::Outcome::HttpStatus: return reply.status == 404;
    case Http::Outcome::Network: return true;
    default: return false;
    }
}
} // namespace

QString updateFileUrl() { return serverBase() + QStringLiteral("/dl/vosk3/cash/update.txt"); }
QString versionNoticeUrl() { return serverBase() + QStringLiteral("/apreg/nowver.py"); }

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(u'.'), pb = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        bool okA = true, okB = true;
        const qlonglong na = i < pa.size() ? pa[i].trimmed().toLongLong(&okA) : 0;
        const qlonglong nb = i < pb.size() ? pb[i].trimmed().toLongLong(&okB) : 0;
        if (okA != okB)
            return okA ? 1 : -1;
        if (na != nb)
            return na < nb ? -1 : 1;
    }
    return 0;
}

QString textBetween(const QString &text, const QString &openTag, const QString &closeTag)
{
    const qsizetype open = text.indexOf(openTag);
    if (open < 0)
        return {};
    // The close tag is searched only from the end of the open tag, so a close tag in front of it
    // is ignored. "[ver]2.2[/ver]" gives "2.2".
    const qsizetype start = open + openTag.size();
    const qsizetype end = text.indexOf(closeTag, start);
    return end < 0 ? QString() : text.mid(start, end - start);
}

QString boundedServerText(const QString &text)
{
    QString out;
    for (QChar c : text) {
        // The length is tested before each append, so the result never exceeds the limit. Dropped
        // control and format characters do not count toward it.
        if (out.size() >= MaxServerMessageLength)
            break;
        if (c == u'\n' || c == u'\r' || !(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            out += c;
    }
    return out;
}

bool CheckNewVersion()
{
    NewVersionAvailable = false;
    DownloadLink.clear();
    // Offline, the function returns before UpdateCheckFailed is reset, so an earlier failure flag
    // stays as it was.
    if (!Http::isOnline())
        return false;
    UpdateCheckFailed = false;
    // The whole check, not each request, is bounded by the time-out; every request of it follows the
    // server's redirects.
    const QDeadlineTimer deadline(qMax(1, Settings.UpdateTimeoutMs));
    auto fileRequest = [&deadline](Http::Method method) {
        // Each request gets what is left of the one deadline, at least 1 ms, so a slow HEAD
        // shortens the GET's time-out.
        Http::Request r = request(method, updateFileUrl(), int(qMax<qint64>(1, deadline.remainingTime())));
        r.followRedirects = true;
        return r;
    };

    // The cheap HEAD probe lets a missing file or an unreachable server stop the check before any
    // body is fetched.
    const Http::Reply probe = Http::send(fileRequest(Http::Method::Head));
    if (probe.outcome != Http::Outcome::Ok) {
        UpdateCheckFailed = true;
        return tellsUser(probe);
    }
    const Http::Reply file = Http::send(fileRequest(Http::Method::Get));
    if (file.outcome != Http::Outcome::Ok) {
        UpdateCheckFailed = true;
        return tellsUser(file);
    }
    const QString text = file.text();
    const QString newest = textBetween(text, QStringLiteral("[ver]"), QStringLiteral("[/ver]")).trimmed();
    if (!newest.isEmpty() && compareVersions(ProgramFileVersion, newest) < 0) {
        NewVersionAvailable = true;
        DownloadLink = textBetween(text, QStringLiteral("[link]"), QStringLiteral("[/link]")).trimmed();
    }
    // Success returns false whether or not a newer version was found. Only failures ever ask for
    // the user to be told.
    return false;
}

QString fetchVersionNotice()
{
    Http::Request post = request(Http::Method::PostForm, versionNoticeUrl(), qMax(1, Settings.UpdateTimeoutMs));
    post.formFields = {{QStringLiteral("sno"), ProductCode}, {QStringLiteral("END"), QStringLiteral("END")}};
    const Http::Reply reply = Http::send(post);
    if (reply.outcome != Http::Outcome::Ok)
        return {};
    // "version;message;flag"
    const QString text = reply.text();
    // For "2.2;Hello;Yes", version is "2.2", message is "Hello", and flag is "Y", the first
    // character of everything after the second semicolon. A semicolon inside the message cuts it
    // short.
    const QString version = text.section(u';', 0, 0);
    const QString message = text.section(u';', 1, 1);
    const QString flag = text.section(u';', 2).left(1);
    if (!text.contains(u';') || flag != u'Y' || compareVersions(version, ProgramVersion) <= 0)
        return {};
    return boundedServerText(message);
}

QString updaterPath() { return QDir(runningProgramFolder()).absoluteFilePath(QStringLiteral("NewVer")); }

bool startUpdater()
{
    const QString path = updaterPath();
    const QFileInfo file(path);
    // A missing or non-executable file gives false without any attempt to start it.
    if (!file.isFile() || !file.isExecutable())
        return false;
    // The updater is started detached, with its own folder as working directory, so it does not
    // end when this program ends.
    return QProcess::startDetached(path, {}, file.absolutePath());
}
