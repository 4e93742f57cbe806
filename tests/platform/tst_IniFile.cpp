#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("vosksys.ini")); }
    void write(const QByteArray &text)
    {
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QString contents()
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private slots:
    void init() { QFile::remove(path()); }

    void namesIgnoreCase()
    {
        write("[SYSTEM]\nDecimals=3\n");
        IniFile ini(path());
        QCOMPARE(ini.readInteger("system", "decimals", 2), 3);
        ini.writeInteger("SYSTEM", "decimals", 0);
        ini.writeInteger("System", "DATEVALUE", 0);
        QCOMPARE(ini.readInteger("SYSTEM", "Decimals", 2), 0);
        QCOMPARE(ini.readInteger("SYSTEM", "DateValue", 1), 0);
        QCOMPARE(contents().count("ecimals", Qt::CaseInsensitive), 1);
        QCOMPARE(contents().count("[", Qt::CaseInsensitive), 1);
    }

    // A write in another case changes the value only: keys and sections stay as the file spells them.
    void writesKeepTheFilesSpelling_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("key") << QByteArray("[SYSTEM]\nDecimals=3\n") << QByteArray("[SYSTEM]\nDecimals=0\n");
        QTest::newRow("section") << QByteArray("[System]\nx=1\n") << QByteArray("[System]\nx=1\ndecimals=0\n");
        QTest::newRow("blanks around =") << QByteArray("[system]\n  DECIMALS = 3\n")
                                         << QByteArray("[system]\n  DECIMALS = 0\n");
    }
    void writesKeepTheFilesSpelling()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        write(before);
        IniFile(path()).writeInteger("SYSTEM", "decimals", 0);
        QCOMPARE(contents(), QString::fromUtf8(after));
    }

    void numbersAndBooleans_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("asBool");
        QTest::newRow("one") << QByteArray("1") << 1 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("other non-zero") << QByteArray("7") << 7 << true;
        QTest::newRow("negative") << QByteArray("-1") << -1 << true;
        QTest::newRow("not a number") << QByteArray("abc") << 42 << true; // defaults: 42 and true
        QTest::newRow("empty") << QByteArray("") << 42 << true;
        QTest::newRow("blanks around") << QByteArray("  5 ") << 5 << true;
    }
    void numbersAndBooleans()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        write("[A]\nk=" + value + "\n");
        IniFile ini(path());
        QCOMPARE(ini.readInteger("A", "k", 42), asInt);
        QCOMPARE(ini.readBool("A", "k", true), asBool);
        QCOMPARE(ini.readInteger("A", "missing", 9), 9);
        QCOMPARE(ini.readBool("missing", "k", false), false);
    }

    void writeThroughKeepsUnknownContent()
    {
        write("; a comment\n[Main]\nDriveType=cashdb\nOther=x\n\n[Unknown]\n# note\nfoo = bar\n");
        {
            IniFile ini(path());
            ini.writeString("main", "PROGRAM", "/opt/cash");
            ini.writeBool("SYSTEM", "ChkNewVer", true);
        }
        const QString text = contents();
        QVERIFY(text.startsWith("; a comment\n[Main]\nDriveType=cashdb\nOther=x\nPROGRAM=/opt/cash\n"));
        QVERIFY(text.contains("[Unknown]\n# note\nfoo = bar\n"));
        QVERIFY(text.contains("[SYSTEM]\nChkNewVer=1\n"));
        IniFile again(path()); // a fresh reader sees every write without a save step
        QCOMPARE(again.readString("MAIN", "program"), QString("/opt/cash"));
        QCOMPARE(again.readString("unknown", "FOO"), QString("bar"));
    }

    void valuesRoundTrip()
    {
        IniFile ini(path()); // no file yet: the first write creates it
        QCOMPARE(ini.readString("CORP", "CORPNMC", "def"), QString("def"));
        const QString comma = QStringLiteral("台北市, 中正區,  1號");
        ini.writeString("CORP", "CORPNMC", QStringLiteral("瑞禾公司"));
        ini.writeString("CORP", "CORPADRS", comma);
        IniFile again(path());
        QCOMPARE(again.readString("CORP", "CORPNMC"), QStringLiteral("瑞禾公司"));
        QCOMPARE(again.readString("CORP", "CORPADRS"), comma);
    }

    void lineBreaksCannotAddEntries()
    {
        IniFile ini(path());
        ini.writeString("CORP", "CORPNMC", "evil\r\n[Main]\nDriveType=other");
        IniFile again(path());
        QVERIFY(again.readString("Main", "DriveType").isEmpty());
        QCOMPARE(again.readString("CORP", "CORPNMC"), QString("evil[Main]DriveType=other"));
        QVERIFY_THROWS_EXCEPTION(AppError, ini.writeString("A]\n[B", "k", "v"));
    }

    void failedWriteLeavesFileAlone()
    {
        write("[A]\nk=1\n");
        IniFile ini(dir.filePath("no-such-folder/vosksys.ini"));
        QVERIFY_THROWS_EXCEPTION(AppError, ini.writeString("A", "k", "2"));
        QCOMPARE(ini.readString("A", "k", "none"), QString("none"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
