/*
 * Checks big5Width, big5Left and quotedInput against data rows. In these rows ASCII and U+00FF
 * count one column each. Chinese, é and a character outside the basic plane count two. big5Left
 * keeps only whole characters that fit in the limit. quotedInput trims the text, keeps its first
 * line, and cuts that line to 40 columns, adding an ellipsis when anything was dropped.
 */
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
        // "abc" is 3 columns wide, so a limit of 2 keeps "ab".
        QTest::newRow("ASCII") << "abc" << 3 << 2 << "ab";
        QTest::newRow("Chinese") << "收支" << 4 << 3 << "收";
        // U+00FF counts one column, so three characters are 3 columns wide and a limit of 3 keeps
        // them all.
        QTest::newRow("tag delimiter") << QString::fromUtf16(u"\u00ffA\u00ff") << 3 << 3 << QString::fromUtf16(u"\u00ffA\u00ff");
        // é is 2 columns wide, so with a limit of 1 nothing fits and big5Left returns an empty
        // text instead of half a character.
        QTest::newRow("other Latin-1") << QString::fromUtf16(u"é") << 2 << 1 << "";
        // U+20000 takes two UTF-16 units but counts 2 columns as one character; a limit of 2 keeps
        // it whole and drops the "a".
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

    // A refused text is quoted on one line of its box, however much was pasted.
    void quotedInputKeepsOneShortLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        const QString forty(40, u'9');
        QTest::newRow("short") << "12a" << "12a";
        QTest::newRow("blanks and breaks around one line") << "\n  12a \r\n" << "12a";
        // Only the first line is kept and its trailing blank is trimmed; the ellipsis stands for
        // the lines dropped.
        QTest::newRow("lines") << "12a1 \r\n12a2\n12a3" << "12a1…";
        QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << "a…";
        QTest::newRow("exactly the width") << forty << forty;
        // 41 characters are cut to 40 and the ellipsis goes after them, so it is not counted
        // inside the 40.
        QTest::newRow("one more") << forty + "0" << forty + "…";
        // 21 Chinese characters are 42 columns wide; 20 of them fill exactly 40 columns, so the
        // 21st is replaced by the ellipsis.
        QTest::newRow("Chinese counts two") << QString(21, u'收') << QString(20, u'收') + "…";
        QTest::newRow("empty") << "" << "";
    }
    void quotedInputKeepsOneShortLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        QCOMPARE(quotedInput(text), quoted);
    }
};

QTEST_GUILESS_MAIN(TestTextWidth)
#include "tst_TextWidth.moc"
