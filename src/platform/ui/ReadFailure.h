#pragma once
#include <QString>

#include <functional>

// A grid cell, bound editor or list item whose value cannot be read shows the mark in place of its
// text, and the failure is told once: on the status line (the routine the program installs), not in a
// box per cell, and not again until the failing view is refilled.
namespace ReadFailure {

inline const QString Mark = QStringLiteral("#ERR");

// Tells the user of a failed read; unset, the failure goes to the debug log only.
std::function<void(const QString &message)> &teller();

// One view's run of failed reads: the first is told, the rest are not until end().
class Episode {
public:
    // Call inside a catch handler; tells the caught failure when this episode has not yet.
    void failed();
    void end() { m_told = false; }
    bool told() const { return m_told; }

private:
    bool m_told = false;
};

} // namespace ReadFailure
