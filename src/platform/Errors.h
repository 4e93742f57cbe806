#pragma once
#include <QString>
#include <exception>

// An error or a refusal the user is told of in a message box; start-up and event-handler edges catch it
// and show it. A rule deep in the engine throws it instead of showing anything itself.
class AppError : public std::exception {
public:
    enum class Kind { Error, Warning };
    enum class Button { Ok, Yes };

    explicit AppError(QString message, Kind kind = Kind::Error, Button button = Button::Ok)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_kind(kind), m_button(button)
    {
    }
    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    Button button() const { return m_button; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // A value or an action refused by a rule: shown as a warning.
    static AppError refusal(QString message, Button button = Button::Ok)
    {
        return AppError(std::move(message), Kind::Warning, button);
    }

private:
    QString m_message;
    QByteArray m_utf8;
    Kind m_kind;
    Button m_button;
};

// Ends the current action without a further message (the user has already been told, or nothing is due).
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "aborted"; }
};

// Runs a clean-up (a rollback after a failure) so that an error of its own does not hide the first one.
template <typename F>
void quietly(F &&f)
{
    try {
        f();
    } catch (const AppError &) {
    }
}
