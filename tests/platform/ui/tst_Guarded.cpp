/*
 * Checks guarded(), which runs a handler and returns whether it reached its end, and guard(),
 * which wraps a handler for a signal connection. An AppError or a foreign std exception shows its
 * message as an error box. A SilentAbort shows nothing. Each of the three failures gives false.
 * MessageRecorder collects the boxes instead of showing them.
 */
#include "platform/ui/Guarded.h"
#include "support/MessageRecorder.h"

#include <QTest>

#include <stdexcept>

class TestGuarded : public QObject {
    Q_OBJECT
private slots:
    void edgeOfAHandler_data()
    {
        QTest::addColumn<int>("failure"); // 0 none, 1 AppError, 2 SilentAbort, 3 other exception
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("errorBoxes");
        QTest::newRow("runs to its end") << 0 << true << QStringList();
        QTest::newRow("error box") << 1 << false << QStringList("編號不能空白");
        QTest::newRow("silent abort") << 2 << false << QStringList();
        QTest::newRow("foreign exception") << 3 << false << QStringList("disk full");
    }

    void edgeOfAHandler()
    {
        QFETCH(int, failure);
        QFETCH(bool, completed);
        QFETCH(QStringList, errorBoxes);
        MessageRecorder boxes;
        bool reachedEnd = false;
        // Captures by reference, so reachedEnd shows whether the code after the throws ran.
        const bool result = guarded([&] {
            if (failure == 1)
                throw AppError(QStringLiteral("編號不能空白"));
            if (failure == 2)
                throw SilentAbort();
            if (failure == 3)
                throw std::runtime_error("disk full");
            reachedEnd = true;
        });
        QCOMPARE(result, completed);
        QCOMPARE(reachedEnd, completed);
        QCOMPARE(boxes.texts(), errorBoxes);
        // Every recorded box must be of the error kind; when no box was recorded the loop checks
        // nothing.
        for (const auto &box : boxes.boxes())
            QCOMPARE(box.kind, MessageBox::Kind::Error);
    }

    void asASlot()
    {
        MessageRecorder boxes;
        QObject sender;
        // A direct connection on the same thread, so the slot runs inside setObjectName and its
        // box is recorded before the comparison.
        connect(&sender, &QObject::objectNameChanged, &sender, guard([] { throw AppError("x"); }));
        sender.setObjectName("fires the slot"); // would terminate if the exception got out
        QCOMPARE(boxes.texts(), QStringList("x"));
    }
};

QTEST_GUILESS_MAIN(TestGuarded)
#include "tst_Guarded.moc"
