#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

// Blocking HTTP requests for the few places that need one. The caller's thread waits in a local event
// loop that takes no user input; every request ends within its time-out, and the certificate of an
// https server is always checked (a failed check is a network failure, never ignored).
namespace Http {

enum class Method { Head, Get, PostForm };

constexpr int MaxRedirects = 5;

struct Request {
    Method method = Method::Get;
    QUrl url;
    int timeoutMs = 10000; // the whole request: connecting, sending and reading
    bool followRedirects = false; // when on, at most MaxRedirects hops, never from https to http
    qint64 maxBodyBytes = 0; // a longer body is cut off and counts as TooLarge; 0: no limit
    QList<QPair<QString, QString>> formFields; // the multipart form of a post
    QByteArray userAgent;
};

enum class Outcome {
    Ok, // the server answered with a 2xx status
    HttpStatus, // the server answered with another status
    Timeout, // no complete answer within the time-out
    Network, // no answer: refused, unknown host, reset, closed, failed certificate check, a redirect
             // refused (to http, or one hop too many)
    TooLarge, // the body grew beyond maxBodyBytes; nothing of it is kept
};

struct Reply {
    Outcome outcome = Outcome::Network;
    int status = 0; // the server's status when it answered
    QByteArray body;
    QString charset; // of the content type; empty when none is named
    QString errorText;
    // The body as text, in its character set (UTF-8 when none is named).
    QString text() const;
};

Reply send(const Request &request);

// Whether the machine has a network connection, as far as the system can tell; true when it cannot tell.
bool isOnline();
// Replaces the system's answer (tests); an empty probe restores it.
void setOnlineProbeForTest(std::function<bool()> probe);

} // namespace Http
