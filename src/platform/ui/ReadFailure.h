#pragma once
#include <QString>

#include <functional>

// A grid cell, bound editor or list item whose value cannot be read shows the mark in place of its
// text, and the failure is told once: on the status line (the routine the program installs), not in a
// box per cell, and not again until the failing view is refilled. Once no view that failed is failing
// still (the connection reads again and the views were refilled), what was told is taken back.
namespace ReadFailure {

inline const QString Mark = QStringLiteral("#ERR");

// Tells the user of a failed read; unset, the failure goes to the debug log only.
std::function<void(const QString &message)> &teller();
// Takes back the last message told; unset, nothing is done.
std::function<void(const QString &message)> &withdrawer();

// One view's run of failed reads: the first is told, the rest are not until end().
class Episode {
public:
    Episode() = default;
    Episode(const Episode &) = delete;
    Episode &operator=(const Episode &) = delete;
    ~Episode() { end(); }

    // Call inside a catch handler; tells the caught failure when this episode has not yet.
    void failed();
    void end();
    bool told() const { return m_told; }

private:
    bool m_told = false;
};

} // namespace ReadFailure
