#pragma once
#include <QTableView>

#include <functional>

// The grid of the journal, subject, payer and tag windows and pickers. The mouse wheel moves the current
// row one row per wheel message while the grid's dataset is browsing, and does nothing while a row is
// being inserted or edited; the view's own wheel scrolling is not used. A right-aligned number too wide
// for its column is drawn in a smaller font rather than cut. Where a typed key opens a cell's editor, a
// paste opens it as well and goes into it, through whatever rules the editor keeps for typed text.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);

    // Tells whether the grid's dataset is in browse state (no insert or edit under way). Without it
    // the grid counts as browsing.
    void setBrowseState(std::function<bool()> isBrowsing);
    bool isBrowsing() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // One row towards the end (+1) or the start (-1); nothing beyond either end.
    void moveCurrentRow(int step);

private:
    std::function<bool()> m_isBrowsing;
};

// The subject window's grid: the wheel never moves the row, and mouse presses count only while the
// subject dataset is browsing, so an in-grid insert or edit cannot be left by a click.
class TSubjIdDBGrid : public TDBGrid {
    Q_OBJECT
public:
    using TDBGrid::TDBGrid;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
