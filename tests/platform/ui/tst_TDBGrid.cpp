#include "platform/ui/TDBGrid.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>

namespace {

void turnWheel(QAbstractItemView *grid, int delta)
{
    const QPointF at(10, 10);
    QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
}

void pressRow(QAbstractItemView *grid, int row, Qt::KeyboardModifiers mods = {})
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
}

struct Fixture {
    explicit Fixture(TDBGrid *g) : grid(g), model(5, 2)
    {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
        grid->setModel(&model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setBrowseState([this] { return browsing; });
        grid->resize(300, 300);
        grid->show();
    }
    void setRow(int row) { grid->setCurrentIndex(model.index(row, 1)); }
    int row() const { return grid->currentIndex().row(); }

    std::unique_ptr<TDBGrid> grid;
    QStandardItemModel model;
    bool browsing = true;
};

} // namespace

class TestTDBGrid : public QObject {
    Q_OBJECT
private slots:
    void wheelMovesOneRowWhileBrowsing_data()
    {
        QTest::addColumn<bool>("browsing");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("towards the user: next") << true << -120 << 2 << 3;
        QTest::newRow("away: previous") << true << 120 << 2 << 1;
        QTest::newRow("three notches at once: one row") << true << -360 << 2 << 3;
        QTest::newRow("a fine step: one row") << true << -15 << 2 << 3;
        QTest::newRow("last row stays") << true << -120 << 4 << 4;
        QTest::newRow("first row stays") << true << 120 << 0 << 0;
        QTest::newRow("editing: stays") << false << -120 << 2 << 2;
        QTest::newRow("editing, away: stays") << false << 120 << 2 << 2;
    }

    void wheelMovesOneRowWhileBrowsing()
    {
        QFETCH(bool, browsing);
        QFETCH(int, delta);
        QFETCH(int, from);
        QFETCH(int, to);
        Fixture f(new TDBGrid);
        f.setRow(from);
        f.browsing = browsing;
        turnWheel(f.grid.get(), delta);
        QCOMPARE(f.row(), to);
        QCOMPARE(f.grid->currentIndex().column(), 1);
        QVERIFY(f.grid->selectionModel()->isRowSelected(to, {}));
    }

    void pressSelectsItsRowEvenWithCtrl()
    {
        Fixture f(new TDBGrid);
        pressRow(f.grid.get(), 3);
        QCOMPARE(f.row(), 3);
        pressRow(f.grid.get(), 3, Qt::ControlModifier); // Ctrl would deselect in a plain view
        QVERIFY(f.grid->selectionModel()->isRowSelected(3, {}));
        QCOMPARE(f.grid->selectionModel()->selectedRows().size(), 1);
    }

    void subjectGridIgnoresWheelAndPressesWhileEditing()
    {
        Fixture f(new TSubjIdDBGrid);
        f.setRow(2);
        turnWheel(f.grid.get(), -120);
        QCOMPARE(f.row(), 2);

        f.browsing = false;
        pressRow(f.grid.get(), 4);
        QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {},
                           f.grid->visualRect(f.model.index(4, 0)).center());
        QCOMPARE(f.row(), 2);

        f.browsing = true;
        pressRow(f.grid.get(), 4);
        QCOMPARE(f.row(), 4);
    }
};

QTEST_MAIN(TestTDBGrid)
#include "tst_TDBGrid.moc"
