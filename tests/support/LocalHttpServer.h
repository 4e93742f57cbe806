#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// An HTTP server on 127.0.0.1 for one test, served by the test's own event loop (the code under test
// waits for its replies in a local loop). Each path answers as set; an unknown path gets 404.
class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false; // accepts the request and never answers
    };

    // tls: https with the self-signed certificate of tests/support/tls (for 127.0.0.1 and localhost).
    explicit LocalHttpServer(bool tls = false);
    ~LocalHttpServer() override;

    void answer(const QString &path, const Answer &answer)
    {
        m_answers.insert(path, answer);
        m_locations.remove(path);
    }
    // Sends the client on from path to another address, absolute or relative to this server.
    void redirect(const QString &path, const QString &to, int status = 301);
    // "http://127.0.0.1:port" (or https)
    QString baseUrl() const;
    // "METHOD /path" of every request so far, in order.
    const QStringList &requests() const { return m_requests; }
    // The same, with a request that follows itself counted once: the client sends a request again at
    // times when its connection was closed early, as every answer here closes it.
    QStringList requestsOnce() const
    {
        QStringList once;
        for (const QString &r : m_requests)
            if (once.isEmpty() || once.last() != r)
                once << r;
        return once;
    }
    // The body of the last request to a path.
    QByteArray lastBody(const QString &path) const { return m_bodies.value(path); }

    // The certificate the https server shows, in PEM.
    static QByteArray certificatePem();

    // An address where nothing listens.
    static QString refusingUrl();

private:
    void serve(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QString, Answer> m_answers;
    QHash<QString, QByteArray> m_locations;
    QHash<QString, QByteArray> m_bodies;
    QStringList m_requests;
};
