/*
 * Tests TDBGrid's handling of the wheel, clicks and painting. The wheel moves the current row by
 * one only while the browse callback reports browsing. A click selects just its row, even with
 * Ctrl. TSubjIdDBGrid keeps its row under the wheel and ignores presses while not browsing. Narrow
 * numeric columns paint their numbers whole. Fixture fills a 5x2 model and wires its `browsing`
 * flag into the grid; the helpers send synthetic wheel and mouse events to the viewport.
 * TextRecorder renders the viewport and keeps each drawn text run, so the paint test can check
 * where text lands and in which font.
 */
#include "platform/ui/TDBGrid.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Sends one vertical wheel event at viewport point (10, 10) with no pixel delta and no scroll
// phase; a negative delta means turning towards the user.
void turnWheel(QAbstractItemView *grid, int delta)
{
    const QPointF at(10, 10);
    QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
}

// Clicks the centre of the row's column-0 cell, so the row must lie inside the viewport, which the
// 300x300 size gives for five rows.
void pressRow(QAbstractItemView *grid, int row, Qt::KeyboardModifiers mods = {})
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
}

// Owns the grid it is given. The browse callback captures this, so the grid reads the live
// `browsing` field on every event, and flipping the field switches mode with no rewiring. The
// fixture must therefore stay where it was built.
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
    // Uses column 1 so the wheel test can check that the column survives a row move.
    void setRow(int row) { grid->setCurrentIndex(model.index(row, 1)); }
    int row() const { return grid->currentIndex().row(); }

    std::unique_ptr<TDBGrid> grid;
    QStandardItemModel model;
    bool browsing = true;
};

// Paints a widget into nothing and keeps every run of text drawn: its text, where it starts and ends,
// and its font.
class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        qreal left, right;
        QFont font;
    };
    explicit TextRecorder(QSize size) : m_size(size) {}
    // The same engine serves every painter, and its begin and end always succeed, so runs pile up
    // across a whole render.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<Run> &runs() const { return m_engine.runs; }

protected:
    // Reports the given size at 96 dpi, 32-bit depth and a device pixel ratio of 1; any other
    // metric answers 1000.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1000;
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Keeps the latest transform, since a widget render translates the painter for each cell
        // and text positions arrive in painter coordinates.
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & DirtyTransform)
                transform = s.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // Stores device x. For example, a run at painter x 5 under a translation of 100 that is 40
        // wide spans 105 to 145.
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QPointF at = transform.map(p);
            runs << Run{item.text(), at.x(), at.x() + item.width(), item.font()};
        }
        Type type() const override { return User; }
        QTransform transform;
        QList<Run> runs;
    };
    QSize m_size;
    mutable Engine m_engine;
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
        // A negative delta goes to the next row. Three notches or a fine 15-unit step still move
        // exactly one row, the ends do not wrap, and nothing moves while not browsing.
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
        // The row must be selected as a row, not only current.
        QVERIFY(f.grid->selectionModel()->isRowSelected(to, {}));
    }

    void pressSelectsItsRowEvenWithCtrl()
    {
        Fixture f(new TDBGrid);
        pressRow(f.grid.get(), 3);
        QCOMPARE(f.row(), 3);
        pressRow(f.grid.get(), 3, Qt::ControlModifier); // Ctrl would deselect in a plain view
        // After the Ctrl click, row 3 is still the one and only selected row.
        QVERIFY(f.grid->selectionModel()->isRowSelected(3, {}));
        QCOMPARE(f.grid->selectionModel()->selectedRows().size(), 1);
    }

    void subjectGridIgnoresWheelAndPressesWhileEditing()
    {
        Fixture f(new TSubjIdDBGrid);
        f.setRow(2);
        // The subject grid keeps its row under the wheel even while browsing.
        turnWheel(f.grid.get(), -120);
        QCOMPARE(f.row(), 2);

        f.browsing = false;
        pressRow(f.grid.get(), 4);
        // A double click while editing must not move the row either.
        QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {},
                           f.grid->visualRect(f.model.index(4, 0)).center());
        QCOMPARE(f.row(), 2);

        f.browsing = true;
        pressRow(f.grid.get(), 4);
        QCOMPARE(f.row(), 4);
    }

    // A number wider than its column is drawn whole inside its cell, in a smaller font; one that fits
    // keeps the grid's font, and its padding blanks never push it out. A column too narrow even for the
    // smallest size shows that digits are left out. Text is cut at the cell's edge, as the journal has it.
    void numbersShowWholeInNarrowColumns()
    {
        TDBGrid grid;
        const QString wide = QStringLiteral("999,999,999,998.99");
        // Column 0 must shrink to fit, column 1 keeps the grid's font despite its blank padding,
        // column 2 is too narrow for any size, and column 3 holds plain text.
        const struct { QString text; int width; bool number; } cells[] = {
            {wide, 100, true}, {QStringLiteral("          0.00"), 64, true}, {wide, 30, true},
            {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 64, false}};
        QStandardItemModel model(1, 4);
        grid.setModel(&model);
        for (int c = 0; c < 4; ++c) {
            model.setItem(0, c, new QStandardItem(cells[c].text));
            if (cells[c].number)
                model.item(0, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid.setColumnWidth(c, cells[c].width);
        }
        // With eliding and wrapping off, the view itself does not shorten the text that reaches
        // the painter.
        grid.setTextElideMode(Qt::ElideNone);
        grid.setWordWrap(false);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        TextRecorder recorder(grid.viewport()->size());
        grid.viewport()->render(&recorder);
        const int gridPixels = QFontInfo(grid.font()).pixelSize();
        QList<TextRecorder::Run> runs = recorder.runs();
        // Exactly one run per cell. Sorting by left edge puts them in column order, because
        // columns are laid out left to right.
        QCOMPARE(runs.size(), 4);
        std::sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.left < b.left; });
        for (int c = 0; c < 4; ++c) {
            const QRect cell = grid.visualRect(model.index(0, c));
            const TextRecorder::Run &run = runs[c];
            const QString where = QStringLiteral("%1 drawn from %2 to %3 in a cell from %4 to %5")
                                      .arg(run.text).arg(run.left).arg(run.right).arg(cell.left()).arg(cell.right());
            if (!cells[c].number) {
                QCOMPARE(run.text, cells[c].text);
                QVERIFY2(run.left >= cell.left(), qPrintable(where));
                QCOMPARE(QFontInfo(run.font).pixelSize(), gridPixels);
                continue;
            }
            // Blanks in front may lie outside; the first digit may not.
            const QString shown = run.text.trimmed();
            // The first digit's x is the run start plus the advance of the leading blanks. For "
            // 0.00" that is ten spaces' advance.
            const qreal firstDigit = run.left + QFontMetricsF(run.font).horizontalAdvance(run.text.left(run.text.indexOf(shown)));
            // The + 1 allows the run to end on the cell's far edge, since QRect::right() is left +
            // width - 1.
            QVERIFY2(firstDigit >= cell.left() && run.right <= cell.right() + 1, qPrintable(where));
            if (c == 2) {
                // Too narrow even at the smallest size: the shown text begins with an ellipsis
                // followed by a tail of the number, so leading digits are dropped.
                QVERIFY2(shown.startsWith(QChar(0x2026)) && wide.endsWith(shown.mid(1)), qPrintable(shown));
            } else {
                QCOMPARE(shown, cells[c].text.trimmed());
                // Only the 100-pixel column needs the smaller font.
                QCOMPARE(QFontInfo(run.font).pixelSize() < gridPixels, c == 0);
            }
        }
    }
};

// QTEST_MAIN builds the QApplication that the widgets and synthetic events need.
QTEST_MAIN(TestTDBGrid)
#include "tst_TDBGrid.moc"
