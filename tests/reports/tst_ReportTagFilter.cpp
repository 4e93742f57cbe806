// The tag filter of the tag-filtered reports as statement conditions and as the printed tag line.
#include "reports/ReportTagFilter.h"

#include <QTest>

class TestReportTagFilter : public QObject {
    Q_OBJECT
private slots:
    // The outer delimiters go, the inner ones cut; a comma inside a name cuts too; each piece becomes a
    // bound LIKE pattern with its wildcards and escape character escaped.
    void conditions_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("patterns");
        const QString d = QString(QChar(0xFF));
        QTest::newRow("none") << QString() << QStringList{};
        QTest::newRow("one") << d + "A" + d << QStringList{"%A%"};
        QTest::newRow("two") << d + "A" + d + "B" + d << QStringList{"%B%", "%A%"};
        QTest::newRow("comma in a name") << d + "x,y" + d << QStringList{"%y%", "%x%"};
        QTest::newRow("wildcards and quotes") << d + "5%_" + d + "a\\'b" + d << QStringList{"%a\\\\'b%", "%5\\%\\_%"};
        QTest::newRow("empty list") << d + d << QStringList{};
    }
    void conditions()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, patterns);
        const TagConditions c = tagConditions(filter);
        QStringList got;
        for (int i = 0; i < patterns.size(); ++i) {
            const QString name = QStringLiteral("tag%1").arg(i);
            QVERIFY(c.sql.contains(QStringLiteral(" and stab like :") + name + QStringLiteral(" ESCAPE '\\'")));
            got << c.params.value(name).toString();
        }
        QCOMPARE(got, patterns);
        QCOMPARE(c.params.size(), patterns.size());
        QVERIFY(!c.sql.contains(u'%'));
    }

    void tagLines()
    {
        const QString list = QString(QChar(0xFF)) + QStringLiteral("A") + QChar(0xFF);
        QCOMPARE(tagLineText(QString()), QStringLiteral("     TAG:全部"));
        QCOMPARE(tagLineText(list), QStringLiteral("     TAG:") + list);
        QCOMPARE(tagSheetText(QString()), QStringLiteral("TAG:全部"));
        QCOMPARE(tagSheetText(list), QStringLiteral("TAG:") + list);
    }
};

QTEST_MAIN(TestReportTagFilter)
#include "tst_ReportTagFilter.moc"
