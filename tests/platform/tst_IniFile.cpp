/*
 * Tests IniFile on files written byte by byte, checking both what reads return and the exact bytes
 * left on disk. Section and key names match regardless of case, while a write keeps the file's own
 * spelling, blanks, line ends, byte-order mark, comments and unknown sections, and changes only
 * its own line. UTF-8 and Big5 (code page 950) files are read and written in their own encoding. A
 * value the encoding cannot hold, a file readable in neither, or one the user may not read or
 * replace makes a write throw AppError and leaves the file as it was; inode checks show whether a
 * write replaced the file.
 */
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns empty when the file cannot be opened, so a missing file and an empty one compare alike.
QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes with Qt's windows-950 codec, the Big5 code page of older settings files; the assert
// catches test text with a character outside it.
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
    // Every case works on this one file in the fixture's folder, which init removes first.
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
    // A new inode after a write shows the file was replaced; an unchanged one shows it was not. A
    // missing file gives 0.
    ino_t inode()
    {
        struct stat st{};
        return ::stat(QFile::encodeName(path()).constData(), &st) == 0 ? st.st_ino : 0;
    }
    // Decodes as UTF-8 for counting and comparing text; the Big5 cases compare bytes() instead.
    QString contents()
    {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private slots:
    // Runs before each case, so each starts without a settings file.
    void init() { QFile::remove(path()); }

    // Writes under three spellings of the section and key must fold into the one [SYSTEM] and one
    // Decimals line; the case-insensitive counts of "ecimals" and "[" would be 2 if a duplicate
    // were added.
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
        // [System] already exists, so the key is added to it in the caller's spelling; only a name
        // the file already has keeps the file's spelling.
        QTest::newRow("section") << QByteArray("[System]\nx=1\n") << QByteArray("[System]\nx=1\ndecimals=0\n");
        // The indent and the blanks around '=' stay; only the value's characters change.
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
        // Any non-zero integer reads as true, so 7 and -1 both do.
        QTest::newRow("negative") << QByteArray("-1") << -1 << true;
        QTest::newRow("not a number") << QByteArray("abc") << 42 << true; // defaults: 42 and true
        // An empty value falls back to both defaults, like one that is not a number.
        QTest::newRow("empty") << QByteArray("") << 42 << true;
        // Blanks around a number are ignored when it is parsed.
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
        // A missing key and a missing section both return the caller's default.
        QCOMPARE(ini.readInteger("A", "missing", 9), 9);
        QCOMPARE(ini.readBool("missing", "k", false), false);
    }

    // The leading comment, the blank line and the unknown section keep their bytes, and a key new
    // to an existing section goes right after that section's last key.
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
        // writeBool stores true as 1.
        QVERIFY(text.contains("[SYSTEM]\nChkNewVer=1\n"));
        IniFile again(path()); // a fresh reader sees every write without a save step
        QCOMPARE(again.readString("MAIN", "program"), QString("/opt/cash"));
        QCOMPARE(again.readString("unknown", "FOO"), QString("bar"));
    }

    void valuesRoundTrip()
    {
        IniFile ini(path()); // no file yet: the first write creates it
        QCOMPARE(ini.readString("CORP", "CORPNMC", "def"), QString("def"));
        // The commas and the double blank must come back unchanged, so a value is neither split at
        // commas nor collapsed.
        const QString comma = QStringLiteral("台北市, 中正區,  1號");
        ini.writeString("CORP", "CORPNMC", QStringLiteral("瑞禾公司"));
        ini.writeString("CORP", "CORPADRS", comma);
        IniFile again(path());
        QCOMPARE(again.readString("CORP", "CORPNMC"), QStringLiteral("瑞禾公司"));
        QCOMPARE(again.readString("CORP", "CORPADRS"), comma);
    }

    // Blanks around a value and quotes around all of it survive any number of writes and a fresh read,
    // also where the file puts blanks after the '=' of its own.
    void valuesKeepTheirBlanksAndQuotes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("value");
        const QByteArray none("[CORP]\nCORPNMC=x\n"), spaced("[CORP]\nCORPADRS =  old\n");
        QTest::newRow("leading and trailing blank") << none << QStringLiteral(" Addr 1 ");
        QTest::newRow("trailing blanks") << none << QStringLiteral("/opt/p4  ");
        QTest::newRow("tab and wide blank") << none << QStringLiteral("\t台北\u3000");
        QTest::newRow("quoted whole") << none << QStringLiteral("\"quoted\"");
        QTest::newRow("quote alone") << none << QStringLiteral("\"");
        QTest::newRow("quotes inside") << none << QStringLiteral("a \"b\" c");
        // A value of blanks only must not read back as empty.
        QTest::newRow("blanks only") << none << QStringLiteral("   ");
        // Here the file spells the key CORPADRS with a blank before '=' and two after; the value's
        // own leading blank must survive beside them.
        QTest::newRow("after the file's blanks") << spaced << QStringLiteral(" Addr 1 ");
    }
    // Three rounds of write and fresh read would expose blanks or quotes that grow or shrink with
    // each write; one more write of the same value must then leave the bytes unchanged, with still
    // a single CORPADRS line.
    void valuesKeepTheirBlanksAndQuotes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, value);
        write(before);
        for (int round = 0; round < 3; ++round) {
            IniFile ini(path());
            ini.writeString("corp", "CORPADRS", value);
            QCOMPARE(ini.readString("CORP", "CORPADRS"), value);
            QCOMPARE(IniFile(path()).readString("CORP", "corpadrs"), value);
        }
        const QByteArray once = bytes();
        IniFile(path()).writeString("CORP", "CORPADRS", value);
        QCOMPARE(bytes(), once);
        QCOMPARE(contents().count("CORPADRS", Qt::CaseInsensitive), 1);
    }

    // CR and LF are dropped from a stored value, so the text reads back joined and no [Main]
    // section appears; a section name with a bracket and a line break is refused with AppError.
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
        // An empty unreadable() means the Big5 bytes were taken as text.
        QVERIFY(ini.unreadable().isEmpty());
        QCOMPARE(ini.readString("CORP", "CORPNMC"), name);
        QCOMPARE(ini.readString("corp", "corpadrs"), address);
        ini.writeInteger("SYSTEM", "Decimals", 0);
        ini.writeString("SYSTEM", "BackupDir", QStringLiteral("/資料/備份"));
        // Expected: the CORP lines untouched with their CR LF, Decimals changed in place, and
        // BackupDir added after it in Big5, ending in CR LF as the file does.
        QCOMPARE(bytes(), corp + "[SYSTEM]\r\nDecimals=0\r\n" + big5(QStringLiteral("BackupDir=/資料/備份\r\n")));
        QCOMPARE(IniFile(path()).readString("SYSTEM", "BackupDir"), QStringLiteral("/資料/備份"));

        // A value the code page cannot hold is refused, and the file stays as it was.
        const QByteArray before = bytes();
        // Hangul has no Big5 encoding, so the write throws and the file is not touched.
        QVERIFY_THROWS_EXCEPTION(AppError, ini.writeString("CORP", "CORPTEL", QStringLiteral("한국 02-2311")));
        QCOMPARE(bytes(), before);
        // The refused value is not kept in memory either: the reader still returns the default.
        QCOMPARE(ini.readString("CORP", "CORPTEL", "none"), QString("none"));
    }

    // The byte-order mark and CR LF ends survive; the new key goes inside [Main] with CR LF, ahead
    // of the untouched CORP section.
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
        // A fixed seed gives the same junk each run. The second row keeps every byte in 0x80 to
        // 0xFF, so the file has no line breaks or control bytes.
        QRandomGenerator random(7);
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk += char(highBytesOnly ? 0x80 + random.bounded(0x80) : random.bounded(0x100));
        write(junk);
        IniFile ini(path());
        // The reason given names the file.
        QVERIFY(ini.unreadable().contains(path()));
        QCOMPARE(ini.readString("Main", "DriveType", "none"), QString("none"));
        QVERIFY_THROWS_EXCEPTION(AppError, ini.writeString("Main", "PROGRAM", "/opt/cash"));
        // The refused write leaves the junk byte for byte.
        QCOMPARE(bytes(), junk);
    }

    // A stray byte (a comment typed in another code page) leaves the rest readable: its line keeps its
    // bytes, and a value on it reads with the bad bytes replaced.
    void strayBytesAreReadLeniently_data()
    {
        QTest::addColumn<bool>("inBig5");
        QTest::newRow("UTF-8 file") << false;
        QTest::newRow("Big5 file") << true;
    }
    void strayBytesAreReadLeniently()
    {
        QFETCH(bool, inBig5);
        const QString name = QStringLiteral("瑞禾實業有限公司");
        const QString corpText = "[CORP]\r\nCORPNMC=" + name + "\r\n";
        const QByteArray corp = inBig5 ? big5(corpText) : corpText.toUtf8();
        // Byte 0xE9 stands alone here in either encoding; one stray line is a comment, the other
        // holds a value.
        const QByteArray stray = "; caf\xe9\r\nCORPTEL=02\xe9 2311\r\n";
        write(corp + stray + "[SYSTEM]\r\nDecimals=2\r\n");
        IniFile ini(path());
        QVERIFY2(ini.unreadable().isEmpty(), qPrintable(ini.unreadable()));
        QCOMPARE(ini.readString("CORP", "CORPNMC"), name);
        // The bad byte reads as U+FFFD, the replacement character, and the rest of the value is
        // kept.
        QCOMPARE(ini.readString("CORP", "CORPTEL"), QStringLiteral("02\uFFFD 2311"));
        ini.writeInteger("SYSTEM", "Decimals", 0);
        ini.writeString("CORP", "CORPFAX", QStringLiteral("傳真"));
        const QString fax = QStringLiteral("CORPFAX=傳真\r\n");
        // The stray lines keep their exact bytes; CORPFAX goes after CORPTEL, the section's last
        // key, in the file's own encoding.
        QCOMPARE(bytes(), corp + stray + (inBig5 ? big5(fax) : fax.toUtf8()) + "[SYSTEM]\r\nDecimals=0\r\n");
    }

    // A file the program may not read (its mode, another user's) is not a missing one, and one its mode
    // makes read-only is not replaced by the rename: both are told with their path and stay as they are.
    // Root may do anything: another user's program stands for the program.
    void fileOurModeKeepsFromUsIsNeverReplaced_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ours");     // the file belongs to the user the program runs as
        QTest::addColumn<bool>("readable"); // its values can be read
        QTest::newRow("mode 000") << 0000 << true << false;
        QTest::newRow("another user's") << 0600 << false << false;
        QTest::newRow("read-only") << 0444 << true << true;
    }
    void fileOurModeKeepsFromUsIsNeverReplaced()
    {
        QFETCH(int, mode);
        QFETCH(bool, ours);
        QFETCH(bool, readable);
        if (!OtherUser::canRun())
            QSKIP("only root can run a child as another user");
        const QByteArray before = "[CORP]\nCORPNMC=Vosk\n[SYSTEM]\nDecimals=3\n";
        write(before);
        const QByteArray file = QFile::encodeName(path());
        // The file belongs to the user the child runs as, or else to root, so that at mode 0600
        // the child cannot read it.
        const uid_t owner = ours ? OtherUser::Id : 0;
        // The folder is the user's own: only the file's mode stands in the way.
        QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), OtherUser::Id, OtherUser::Id) == 0);
        QVERIFY(::chown(file.constData(), owner, owner) == 0 && ::chmod(file.constData(), mode_t(mode)) == 0);
        const ino_t was = inode();
        // The child returns 1 for a wrong unreadable() verdict, 2 for a wrong value read, 3 when
        // the write went through, 4 when the error lacks the path, and 0 when everything held.
        const int seen = OtherUser::run(dir.path(), [&] {
            IniFile ini(path());
            if (ini.unreadable().isEmpty() == !readable)
                return 1;
            if (readable && ini.readInteger("SYSTEM", "Decimals", 2) != 3)
                return 2;
            try {
                ini.writeInteger("SYSTEM", "Decimals", 0);
                return 3;
            } catch (const AppError &e) {
                return e.message().contains(path()) ? 0 : 4;
            }
        });
        if (seen == OtherUser::CannotRun)
            QSKIP("the user nobody cannot reach the test folder");
        QCOMPARE(seen, 0);
        // The same inode and bytes show the file was neither replaced nor changed, and the listing
        // shows no copy was left beside it.
        QCOMPARE(inode(), was);
        QCOMPARE(bytes(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"vosksys.ini"});
    }

    // A settings file kept elsewhere behind a link is written through it: the link stays, the file keeps
    // its owner and mode, and a copy a kill left beside that file goes at the next start.
    void linkIsWrittenThrough()
    {
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("shared.ini");
        {
            QFile f(real);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[SYSTEM]\nDecimals=3\n");
        }
        const QByteArray realName = QFile::encodeName(real);
        // As root the target goes to the other user, so an owner still equal after the write shows
        // it was not handed to root; otherwise the caller's own ids are used.
        const uid_t owner = ::geteuid() == 0 ? OtherUser::Id : ::geteuid();
        const gid_t group = ::geteuid() == 0 ? OtherUser::Id : ::getegid();
        QVERIFY(::chown(realName.constData(), owner, group) == 0 && ::chmod(realName.constData(), 0640) == 0);
        QVERIFY(QFile::link(real, path()));

        IniFile ini(path());
        QCOMPARE(ini.readInteger("SYSTEM", "Decimals", 2), 3);
        ini.writeInteger("SYSTEM", "Decimals", 0);
        // The write went to the link's target: the link stays a link, and the target keeps its
        // owner, group and 0640.
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(fileBytes(real), QByteArray("[SYSTEM]\nDecimals=0\n"));
        struct stat st{};
        QCOMPARE(::stat(realName.constData(), &st), 0);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));

        // This name has the form of a copy a kill leaves beside the target;
        // removeInterruptedCopies looks beside the file the link names and removes only that copy,
        // not the settings file.
        const QString left = real + ".cash-Ab12Cd";
        QVERIFY(QFile(left).open(QIODevice::WriteOnly));
        removeInterruptedCopies(path());
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(QFileInfo::exists(real));
    }

    // Writing the value already stored keeps the inode, so nothing was written; a different value
    // replaces the file and changes the inode.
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

    // The folder does not exist, so the write throws; the reader must not then return the value it
    // failed to write.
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
