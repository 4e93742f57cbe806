#pragma once
#include <QObject>

// Tells the open windows to show their values again: the display settings changed (places of amounts,
// the year style of dates) or the database under them was replaced. Grids follow by themselves; a
// window that formats a value of its own (a balance box, a date edit) connects to renew().
class ShownValues : public QObject {
    Q_OBJECT
public:
    static ShownValues &instance();
    // Every open window shows its values again, at once.
    static void renewAll();

signals:
    void renew();
};
