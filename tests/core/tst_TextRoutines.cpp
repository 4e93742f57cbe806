/*
 * Exercises the text helpers and two input controls: cutting a code off at its first blank,
 * trimming trailing blanks, stepping digits and upper-casing single characters, a line edit turned
 * into a code field, and a memo editor watched by a line limiter. The memo tests put the caret at
 * the end of a chosen line before sending keys. What they check is how the limiter treats Enter
 * and pasted text at that spot.
 */
#include "core/forms/MemoLines.h"
#include "core/TextRoutines.h"
#include "core/forms/CodeField.h"
#include "platform/ui/MemoEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>

class TestTextRoutines : public QObject {
    Q_OBJECT
private slots:
    void cutAtBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("payer combo") << "A001     陳大文" << "A001";
        QTest::newRow("no blank") << "A001" << "A001";
        // A leading blank ends the cut at once, so the code comes back empty rather than holding
        // the text after the blank.
        QTest::newRow("leading blank") << " A001" << "";
        QTest::newRow("empty") << "" << "";
    }
    void cutAtBlank()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(CutAtBlank(text), code);
    }

    void trimRight()
    {
        QCOMPARE(TrimRight(QString("A1  \t\r\n")), QString("A1"));
        // The full-width space U+3000 lies above U+0020, so it stays, and so do the leading and
        // inner blanks.
        QCOMPARE(TrimRight(QString("  中 文\u3000")), QString("  中 文\u3000")); // only blanks up to U+0020
        QCOMPARE(TrimRight(QString(" \t")), QString());
    }

    void characters()
    {
        QString steps;
        // Each digit steps to the next one and '9' wraps round to '0', so the ten steps give
        // "1234567890".
        for (char16_t c = u'0'; c <= u'9'; ++c)
            steps += NextDigitChar(QChar(c));
        QCOMPARE(steps, QString("1234567890"));
        QCOMPARE(NextDigitChar(u'x'), QChar(u'x'));
        QCOMPARE(UpCaseChar(u'a'), QChar(u'A'));
        QCOMPARE(UpCaseChar(u'中'), QChar(u'中'));
        QCOMPARE(UpCaseChar(u'ß'), QChar(u'ß')); // no one-character capital
    }

    void codeFieldTakesCapitals()
    {
        QLineEdit edit;
        makeCodeField(&edit);
        // Lower-case letters come out as capitals while digits and the dash pass unchanged; the
        // field also turns input methods off.
        QTest::keyClicks(&edit, "ab1-Cz");
        QCOMPARE(edit.text(), QString("AB1-CZ"));
        QVERIFY(!edit.testAttribute(Qt::WA_InputMethodEnabled));
    }

    void memoKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");
        // The limit is five lines. A fifth line can still be typed into, but once five lines exist
        // Enter is swallowed on any line, while on four lines Enter still adds the fifth.
        QTest::newRow("fifth line can be typed") << "1\n2\n3\n4\n" << 4 << "5x" << "1\n2\n3\n4\n5x";
        QTest::newRow("fifth line cannot be ended") << "1\n2\n3\n4\n5" << 4 << "\r" << "1\n2\n3\n4\n5";
        QTest::newRow("no Enter from line 2 of five") << "1\n2\n3\n4\n5" << 1 << "\r" << "1\n2\n3\n4\n5";
        QTest::newRow("Enter on line 4") << "1\n2\n3\n4" << 3 << "\r" << "1\n2\n3\n4\n";
    }
    void memoKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, caretLine);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        MemoEdit memo;
        memo.setPlainText(text);
        new MemoLineLimit(&memo);
        // Block numbers count from zero, so caretLine 4 is the fifth line.
        QTextCursor c(memo.document()->findBlockByNumber(caretLine));
        c.movePosition(QTextCursor::EndOfBlock);
        memo.setTextCursor(c);
        for (QChar k : keys)
            k == u'\r' ? QTest::keyClick(&memo, Qt::Key_Return) : QTest::keyClick(&memo, k.toLatin1());
        QCOMPARE(memo.toPlainText(), result);
    }

    void pasteIsCutBackToTheLastAcceptedText()
    {
        MemoEdit memo;
        new MemoLineLimit(&memo);
        QTest::keyClicks(&memo, "one");
        QTest::keyClick(&memo, Qt::Key_Return);
        QTest::keyClicks(&memo, "two");
        QApplication::clipboard()->setText("a\nb\nc\nd\ne");
        // Five clipboard lines pasted after "two" would make six lines, so the whole paste is
        // dropped and the text goes back to "one\ntwo"; the two-line paste fits, giving three
        // lines.
        memo.paste();
        QCOMPARE(memo.toPlainText(), QString("one\ntwo"));
        QApplication::clipboard()->setText("x\ny");
        memo.paste();
        QCOMPARE(memo.toPlainText(), QString("one\ntwox\ny"));
    }
};

QTEST_MAIN(TestTextRoutines)
#include "tst_TextRoutines.moc"
