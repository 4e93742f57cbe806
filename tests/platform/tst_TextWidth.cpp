#include "platform/TextWidth.h"

#include <QTest>

class TestTextWidth : public QObject {
    Q_OBJECT
private slots:
    void width_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("fits");
        QTest::newRow("ASCII") << "abc" << 3 << 2 << "ab";
        QTest::newRow("Chinese") << "收支" << 4 << 3 << "收";
        QTest::newRow("tag delimiter") << QString::fromUtf16(u"\u00ffA\u00ff") << 3 << 3 << QString::fromUtf16(u"\u00ffA\u00ff");
        QTest::newRow("other Latin-1") << QString::fromUtf16(u"é") << 2 << 1 << "";
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U00020000a") << 3 << 2 << QString::fromUcs4(U"\U00020000");
        QTest::newRow("empty") << "" << 0 << 0 << "";
    }
    void width()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, limit);
        QFETCH(QString, fits);
        QCOMPARE(big5Width(text), width);
        QCOMPARE(big5Left(text, limit), fits);
    }
};

QTEST_GUILESS_MAIN(TestTextWidth)
#include "tst_TextWidth.moc"
