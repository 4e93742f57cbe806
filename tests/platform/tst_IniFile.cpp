#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
QByteArray big5(const QString &text)
{
    QStringEncoder cp950("windows-950");
    QByteArray bytes = cp950.encode(text);
    Q_ASSERT(!cp950.hasError());
    return bytes;
}
} // namespace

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
    QByteArray bytes()
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    ino_t inode()
    {
        struct stat st{};
        return ::stat(QFile::encodeName(path()).constData(), &st) == 0 ? st.st_ino : 0;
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

    // Older settings files are Big5: read so, their values keep their meaning; a write changes its own
    // line only, in Big5, and every other line keeps its bytes, CR LF included.
    void big5FileKeepsItsBytes()
    {
        const QString name = QStringLiteral("瑞禾實業有限公司"), address = QStringLiteral("台北市中正區重慶南路一段１２２號");
        const QByteArray corp = big5("[CORP]\r\nCORPNMC=" + name + "\r\nCORPADRS = " + address + "\r\n");
        write(corp + "[SYSTEM]\r\nDecimals=2\r\n");
        IniFile ini(path());
        QVERIFY(ini.unreadable().isEmpty());
        QCOMPARE(ini.readString("CORP", "CORPNMC"), name);
        QCOMPARE(ini.readString("corp", "corpadrs"), address);
        ini.writeInteger("SYSTEM", "Decimals", 0);
        ini.writeString("SYSTEM", "BackupDir", QStringLiteral("/資料/備份"));
        QCOMPARE(bytes(), corp + "[SYSTEM]\r\nDecimals=0\r\n" + big5(QStringLiteral("BackupDir=/資料/備份\r\n")));
        QCOMPARE(IniFile(path()).readString("SYSTEM", "BackupDir"), QStringLiteral("/資料/備份"));

        // A value the code page cannot hold is refused, and the file stays as it was.
        const QByteArray before = bytes();
        QVERIFY_THROWS_EXCEPTION(AppError, ini.writeString("CORP", "CORPTEL", QStringLiteral("한국 02-2311")));
        QCOMPARE(bytes(), before);
        QCOMPARE(ini.readString("CORP", "CORPTEL", "none"), QString("none"));
    }

    void utf8FileKeepsItsLineEndsAndMark()
    {
        const QByteArray corp = QStringLiteral("[CORP]\r\nCORPNMC=瑞禾\r\n").toUtf8();
        write("\xEF\xBB\xBF[Main]\r\nDriveType=cash\r\n" + corp);
        IniFile ini(path());
        QCOMPARE(ini.readString("Main", "DriveType"), QString("cash"));
        ini.writeString("Main", "PROGRAM", "/opt/cash");
        QCOMPARE(bytes(), "\xEF\xBB\xBF[Main]\r\nDriveType=cash\r\nPROGRAM=/opt/cash\r\n" + corp);
    }

    // Bytes that are text of neither code page: told, read as empty, never written over.
    void unreadableFileIsNeverWritten_data()
    {
        QTest::addColumn<bool>("highBytesOnly");
        QTest::newRow("any bytes") << false;
        QTest::newRow("no control characters") << true;
    }
    void unreadableFileIsNeverWritten()
    {
        QFETCH(bool, highBytesOnly);
        QRandomGenerator random(7);
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk += char(highBytesOnly ? 0x80 + random.bounded(0x80) : random.bounded(0x100));
        write(junk);
        IniFile ini(path());
        QVERIFY(ini.unreadable().contains(path()));
        QCOMPARE(ini.readString("Main", "DriveType", "none"), QString("none"));
        QVERIFY_THROWS_EXCEPTION(AppError, ini.writeString("Main", "PROGRAM", "/opt/cash"));
        QCOMPARE(bytes(), junk);
    }

    void sameValueWritesNothing()
    {
        write("[SYSTEM]\nadrs_odbc=vosk3cashcomdb\n");
        const ino_t before = inode();
        IniFile ini(path());
        ini.writeString("system", "ADRS_ODBC", "vosk3cashcomdb");
        QCOMPARE(inode(), before);
        ini.writeString("system", "ADRS_ODBC", "other");
        QVERIFY(inode() != before);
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
