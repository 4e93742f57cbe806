#include "journal/TagList.h"

#include <QTest>

namespace {
const QChar D = TagList::Delimiter;
QString list(const QStringList &names) { return names.isEmpty() ? QString() : D + names.join(D) + D; }
} // namespace

class TestTagList : public QObject {
    Q_OBJECT
private slots:
    void build_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none: empty text") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{"A"} << list({"A"});
        QTest::newRow("neighbours share a delimiter") << QStringList{"A", "B", "C"} << list({"A", "B", "C"});
        QTest::newRow("blanks and controls trimmed") << QStringList{" A\t", "\x01" "B "} << list({"A", "B"});
        QTest::newRow("inner blank kept") << QStringList{QString::fromUtf8("午 餐")} << list({QString::fromUtf8("午 餐")});
        QTest::newRow("blank names left out") << QStringList{"", "  "} << QString();
    }
    void build()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(TagList::build(names), expected);
        QCOMPARE(TagList::build(TagList::names(expected)), expected); // parsing gives the names back
    }

    void membershipIsByWholeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("member");
        QTest::newRow("first") << "A" << true;
        QTest::newRow("last") << "CD" << true;
        QTest::newRow("trimmed first") << " A " << true;
        QTest::newRow("part of a name") << "C" << false;
        QTest::newRow("across a delimiter") << QString("A") + D + "CD" << true;
        QTest::newRow("absent") << "B" << false;
        QTest::newRow("blank") << " " << false;
    }
    void membershipIsByWholeName()
    {
        QFETCH(QString, name);
        QFETCH(bool, member);
        QCOMPARE(TagList::contains(list({"A", "CD"}), name), member);
    }

    void widthCountsCjkTwiceAndTheDelimiterOnce()
    {
        const QString cjk(126, QChar(0x6587)); // 252 bytes, 126 characters
        QVERIFY(TagList::fits(D + cjk + D)); // 254: the limit itself
        QVERIFY(!TagList::fits(D + cjk + "x" + D)); // 255
    }
};

QTEST_GUILESS_MAIN(TestTagList)
#include "tst_TagList.moc"
