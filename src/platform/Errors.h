#pragma once
#include <QString>
#include <exception>

// An error the user sees in the application's error box; start-up and event-handler edges catch it.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends the current action without a further message (the user has already been told, or nothing is due).
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "aborted"; }
};
