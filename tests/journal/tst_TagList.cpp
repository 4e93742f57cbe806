/*
 * Tests TagList, which stores tag names in one text with the delimiter before, between and after
 * them. The tests cover building such a text and parsing it back, membership by whole name,
 * turning typed text into a name and checking that name, and the width limit.
 */
#include "journal/TagList.h"

#include <QTest>

namespace {
// list builds the expected text by hand: an empty string for no names, otherwise each name bounded
// by D, with neighbouring names sharing one D.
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
        // Blanks and control characters at the ends of each name are dropped before the names are
        // joined.
        QTest::newRow("blanks and controls trimmed") << QStringList{" A\t", "\x01" "B "} << list({"A", "B"});
        QTest::newRow("inner blank kept") << QStringList{QString::fromUtf8("午 餐")} << list({QString::fromUtf8("午 餐")});
        // Names that trim to nothing are left out, and when none remain the text is empty.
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
        // C is only part of CD, so it is not a member.
        QTest::newRow("part of a name") << "C" << false;
        // A text that spans two whole names with the delimiter between them is also reported as a
        // member.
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

    void namesFromAnyTextFollowTheTypedKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        // nameFrom upper-cases letters and drops blanks, commas and line breaks.
        QTest::newRow("capitals, no blank, no comma") << " a b,c\n" << "ABC" << true;
        // Full-width blanks and commas are dropped too, but full-width letters are kept as typed.
        QTest::newRow("full-width blank and comma dropped, letters kept")
            << QString::fromUtf8("ａ　食，物") << QString::fromUtf8("ａ食物") << true;
        // nameFrom passes the delimiter, control characters and NUL through unchanged, and
        // isValidName then refuses them.
        QTest::newRow("delimiter") << QString("A") + D + "B" << QString("A") + D + "B" << false;
        QTest::newRow("control inside") << "A\x01" "B" << "A\x01" "B" << false;
        QTest::newRow("nul inside") << QString("A") + QChar(0) + "B" << QString("A") + QChar(0) + "B" << false;
    }
    void namesFromAnyTextFollowTheTypedKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(TagList::nameFrom(text), name);
        QCOMPARE(TagList::isValidName(name), valid);
    }

    // fits counts each CJK character as two and the delimiter as one, against a limit of 254.
    void widthCountsCjkTwiceAndTheDelimiterOnce()
    {
        const QString cjk(126, QChar(0x6587)); // 252 bytes, 126 characters
        QVERIFY(TagList::fits(D + cjk + D)); // 254: the limit itself
        QVERIFY(!TagList::fits(D + cjk + "x" + D)); // 255
    }
};

// Runs every private slot without creating a GUI application.
QTEST_GUILESS_MAIN(TestTagList)
#include "tst_TagList.moc"
