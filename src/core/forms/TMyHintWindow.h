#pragma once
#include <QObject>

// The program's hints: drawn in 12-point type and left on screen 7000 ms. Installed once for the
// whole application; a widget that sets its own tool-tip duration keeps it.
class TMyHintWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int PointSize = 12;
    static constexpr int ShowMs = 7000;

    // Sets the hint font and starts showing every widget's hint for ShowMs. Safe to call again.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
