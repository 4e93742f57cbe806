/*
 * A local HTTP or HTTPS server for tests. It listens on a free loopback port and answers each
 * request from canned answers by path, with 404 for any other path. It records each request's
 * method and path, and the body sent to each path. TLS uses a certificate and key read from the
 * source tree.
 */
#include "LocalHttpServer.h"
#include "SourceTree.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {
QByteArray readTlsFile(const char *name)
{
    // A missing certificate or key file ends the whole test run.
    QFile f(sourceFile(QStringLiteral("tests/support/tls/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(f.fileName()));
    return f.readAll();
}

QByteArray reason(int status)
{
    switch (status) {
    // Unlisted status codes get the reason phrase "Status".
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

LocalHttpServer::LocalHttpServer(bool tls) : m_tls(tls)
{
    if (tls) {
        auto *server = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(readTlsFile("localhost-cert.pem")));
        config.setPrivateKey(QSslKey(readTlsFile("localhost-key.pem"), QSsl::Ec));
        // The server never asks clients for a certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // The loop drains every connection waiting, not just one.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    // No port is given, so the system picks a free one, which baseUrl reports.
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("The test's HTTP server cannot listen");
}

LocalHttpServer::~LocalHttpServer() = default;

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_server->serverPort());
}

void LocalHttpServer::redirect(const QString &path, const QString &to, int status)
{
    // A redirect is an answer with an empty body, plus a Location header kept apart in
    // m_locations.
    m_answers.insert(path, {status, {}, false});
    m_locations.insert(path, to.toUtf8());
}

QByteArray LocalHttpServer::certificatePem() { return readTlsFile("localhost-cert.pem"); }

QString LocalHttpServer::refusingUrl()
{
    // Listening and then closing leaves a port that was free a moment ago and has nothing
    // listening on it now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    // Parenting the socket to the server means sockets are deleted together with the server.
    socket->setParent(this);
    // Each connection has its own buffer, shared with the lambda, so partial reads accumulate
    // across readyRead signals.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        qsizetype length = 0;
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // Nothing is answered until the headers and the whole body have arrived.
        if (buffer->size() < headerEnd + 4 + length)
            return;
        // A request line "GET /a HTTP/1.1" gives the method GET and the path /a.
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        const QString path = QString::fromLatin1(requestLine.value(1));
        m_requests << QString::fromLatin1(method) + u' ' + path;
        // Bodies are kept by path, so a later request to the same path replaces the earlier body.
        m_bodies.insert(path, buffer->mid(headerEnd + 4, length));
        buffer->clear();

        const Answer a = m_answers.value(path, Answer{404, "not here", false});
        // A silent answer sends nothing and leaves the connection open.
        if (a.silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason(a.status) + "\r\n"
                         + "Content-Type: text/plain; charset=utf-8\r\n"
                         + "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n"
                         + (m_locations.contains(path) ? "Location: " + m_locations.value(path) + "\r\n" : QByteArray())
                         + "Connection: close\r\n\r\n";
        // A HEAD reply still states the body's Content-Length but leaves the body out.
        if (method != "HEAD")
            reply += a.body;
        socket->write(reply);
        // Each connection serves one request and then closes, as the Connection: close header
        // says.
        socket->disconnectFromHost();
    });
}
