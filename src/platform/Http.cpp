/*
 * Sends one HTTP request and blocks until it ends. send turns a Request into a QNetworkRequest on
 * a manager of its own, then waits in a local event loop until the reply finishes, the
 * whole-request deadline aborts it, or the body passes its limit. It then maps the reply's error
 * and status to an Outcome. Reply::text decodes the body by the charset taken from the content
 * type, and isOnline asks a test probe when one is set, else QNetworkInformation.
 */
#include "Http.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace Http {
namespace {

std::function<bool()> &onlineProbe()
{
    // Empty until a test sets it; an empty probe means the system is asked.
    static std::function<bool()> probe;
    return probe;
}

QHttpMultiPart *multipartForm(const QList<QPair<QString, QString>> &fields)
{
    // The caller owns the form; send reparents it to the reply so that deleting the reply frees
    // it.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    return form;
}

QString charsetOf(const QVariant &contentType)
{
    const QString type = contentType.toString();
    const qsizetype at = type.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // For `text/html; charset="Big5"; x=y`, skipping the 8 characters of "charset=" and cutting at
    // ';' gives "\"Big5\"", and the quotes are then removed.
    QString cs = type.mid(at + 8).section(u';', 0, 0).trimmed();
    cs.remove(u'"');
    return cs;
}

} // namespace

QString Reply::text() const
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        // An unknown charset name makes the decoder invalid, so the body falls back to UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

Reply send(const Request &request)
{
    Reply result;
    QNetworkAccessManager manager;
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    if (request.followRedirects)
        req.setMaximumRedirectsAllowed(MaxRedirects);
    // At least 1 ms, since a transfer time-out of 0 would switch it off.
    req.setTransferTimeout(qMax(1, request.timeoutMs));
    if (!request.userAgent.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    req.setRawHeader("Accept", "text/html, */*");

    QNetworkReply *reply = nullptr;
    switch (request.method) {
    case Method::Head: reply = manager.head(req); break;
    case Method::Get: reply = manager.get(req); break;
    case Method::PostForm: {
        QHttpMultiPart *form = multipartForm(request.formFields);
        reply = manager.post(req, form);
        // Deleting the reply later also deletes the form.
        form->setParent(reply);
        break;
    }
    }

    // The transfer time-out restarts with every byte; this one bounds the whole request.
    bool timedOut = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A body that outgrows its limit is not read to its end.
    bool tooLarge = false;
    if (request.maxBodyBytes > 0)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
            // The flag makes the reply abort only once, however many progress signals follow.
            if (received > request.maxBodyBytes && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        });
    deadline.start(qMax(1, request.timeoutMs));
    // A reply that is already finished would never emit finished to quit the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Catches a body over the limit whose progress signal never fired before the reply finished.
    if (request.maxBodyBytes > 0 && reply->bytesAvailable() > request.maxBodyBytes)
        tooLarge = true;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    result.errorText = reply->errorString();
    const QNetworkReply::NetworkError error = reply->error();
    if (tooLarge) {
        result.outcome = Outcome::TooLarge;
    } else if (timedOut || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        result.outcome = Outcome::Timeout;
    } else if (result.status > 0 && (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied)) {
        result.outcome = result.status >= 200 && result.status < 300 ? Outcome::Ok : Outcome::HttpStatus;
        result.body = reply->readAll();
        result.charset = charsetOf(reply->header(QNetworkRequest::ContentTypeHeader));
    } else {
        result.outcome = Outcome::Network;
    }
    delete reply;
    return result;
}

bool isOnline()
{
    if (onlineProbe())
        return onlineProbe()();
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation *info = QNetworkInformation::instance();
    // With no backend, or one without reachability, the machine counts as online.
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void setOnlineProbeForTest(std::function<bool()> probe) { onlineProbe() = std::move(probe); }

} // namespace Http
