/*
 * Checks the date helpers against a pinned today of 15 March 2024 and the shared Settings. In
 * Settings, DateValue picks the convention: 0 is the era count, whose year is the Gregorian year
 * less 1911 (2024 becomes 113), and 1 is Gregorian. DateSep sets the separator. Each data function
 * feeds rows to the slot of the same name, which copies convention and separator into Settings
 * before calling a helper, because helpers such as TodayStr take no convention argument. init
 * resets Settings and today before every slot, so no slot depends on what an earlier one left.
 */
#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "platform/Clock.h"

#include <QTest>

class TestDateRoutines : public QObject {
    Q_OBJECT
private slots:
    // A default-constructed ProgramSettings drops anything an earlier slot wrote, such as an empty
    // separator or the era convention.
    void init()
    {
        Settings = ProgramSettings{};
        Settings.DateSep = QStringLiteral("/");
        Settings.DateValue = 1;
        // Pinning today gives fixed answers from TodayStr, from the month bounds and from stepping
        // an empty date.
        setTodayForTest(QDate(2024, 3, 15));
    }
    // Passing an invalid QDate undoes the day pinned in init once each slot ends.
    void cleanup() { setTodayForTest(QDate()); }

    // The separator is read from short-date text. Digits only give an empty separator, and a blank
    // or an ideograph between the parts gives the fallback "/".
    void separatorFromShortDate_data()
    {
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<QString>("sep");
        QTest::newRow("slash") << "2024/3/15" << "/";
        QTest::newRow("dot, day first") << "15.03.24" << ".";
        QTest::newRow("dash") << "2024-03-15" << "-";
        QTest::newRow("none") << "20240315" << "";
        QTest::newRow("blank") << "15 Mar 2024" << "/";
        QTest::newRow("ideograph") << "2024年3月15日" << "/";
    }
    void separatorFromShortDate()
    {
        QFETCH(QString, formatted);
        QFETCH(QString, sep);
        QCOMPARE(dateSepFromText(formatted), sep);
    }

    // DetectDateSep writes into the global Settings instead of returning the separator. The German
    // short format uses dots and the US one slashes, so the second call must overwrite the first.
    void detectFromLocale()
    {
        DetectDateSep(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(Settings.DateSep, QString("."));
        DetectDateSep(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(Settings.DateSep, QString("/"));
    }

    // TodayStr and the Cfg bounds always come back without separators, in the convention's compact
    // form: 1130210 for era, 20230403 for Gregorian. The Ad and Roc strings use the separator
    // given.
    void todayAndMonthBounds_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QStringList>("expected"); // today roc, ad, cfg; month start ad, end ad, start roc, end roc, start cfg, end cfg
        // February 2024 ends on the 29th, so the month end exercises the leap rule in both the
        // Gregorian and the era form.
        QTest::newRow("leap February, era") << QDate(2024, 2, 10) << 0 << "/"
            << QStringList{"113/02/10", "2024/02/10", "1130210", "2024/02/01", "2024/02/29", "113/02/01", "113/02/29", "1130201", "1130229"};
        QTest::newRow("April, Gregorian, dash") << QDate(2023, 4, 3) << 1 << "-"
            << QStringList{"112-04-03", "2023-04-03", "20230403", "2023-04-01", "2023-04-30", "112-04-01", "112-04-30", "20230401", "20230430"};
        // 2010 is era 99, which keeps two year digits, and the empty separator turns the Gregorian
        // strings into eight plain digits.
        QTest::newRow("two-digit era, no separator") << QDate(2010, 12, 31) << 0 << ""
            << QStringList{"991231", "20101231", "991231", "20101201", "20101231", "991201", "991231", "991201", "991231"};
    }
    // Collecting all nine results in one list makes a failure print every value together.
    void todayAndMonthBounds()
    {
        QFETCH(QDate, today);
        QFETCH(int, convention);
        QFETCH(QString, sep);
        QFETCH(QStringList, expected);
        setTodayForTest(today);
        Settings.DateValue = convention;
        Settings.DateSep = sep;
        const QStringList got{TodayRocStr(), TodayAdStr(), TodayStr(), MonthStartAdStr(), MonthEndAdStr(),
                              MonthStartRocStr(), MonthEndRocStr(), MonthStartCfg(), MonthEndCfg()};
        QCOMPARE(got, expected);
    }

    // The era year keeps two digits up to 99 (2010) and grows to three from 100 (2011). The
    // compact text is therefore six or seven characters, and the mask switches from 99/99/99 to
    // !999/99/99. 1921 is era 10, giving 100101.
    void eraAround2010_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("mask");
        QTest::newRow("1921") << QDate(1921, 1, 1) << "100101" << "10/01/01" << "99/99/99;0; ";
        QTest::newRow("last two-digit day") << QDate(2010, 12, 31) << "991231" << "99/12/31" << "99/99/99;0; ";
        QTest::newRow("first three-digit day") << QDate(2011, 1, 1) << "1000101" << "100/01/01" << "!999/99/99;0; ";
        QTest::newRow("era 113") << QDate(2024, 2, 29) << "1130229" << "113/02/29" << "!999/99/99;0; ";
    }
    void eraAround2010()
    {
        QFETCH(QDate, date);
        QFETCH(QString, compact);
        QFETCH(QString, display);
        QFETCH(QString, mask);
        QCOMPARE(DateToRocCompact(date), compact);
        QCOMPARE(DateToDisplay(date, 0), display);
        QCOMPARE(RocDateMask(date), mask);
        // The display text and the compact text must both map back to the same Gregorian text,
        // whatever their length.
        QCOMPARE(RocToAdText(display), DateToAdStr(date));
        QCOMPARE(RocToAdText(compact), DateToAdStr(date));
    }

    // DateEditMask follows both convention and separator and is empty for an unknown convention.
    // The two plain era masks checked in masks ignore the convention and take only the separator.
    void masks_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("mask");
        QTest::newRow("Gregorian") << 1 << "/" << "9999/99/99;0; ";
        QTest::newRow("era today") << 0 << "/" << "!999/99/99;0; ";
        QTest::newRow("dot") << 1 << "." << "9999.99.99;0; ";
        // Without a separator the era mask runs seven digits together.
        QTest::newRow("no separator") << 0 << "" << "!9999999;0; ";
        QTest::newRow("unknown convention") << 2 << "/" << "";
    }
    void masks()
    {
        QFETCH(int, convention);
        QFETCH(QString, sep);
        QFETCH(QString, mask);
        Settings.DateValue = convention;
        Settings.DateSep = sep;
        QCOMPARE(DateEditMask(), mask);
        QCOMPARE(RocDateMask3Plain(), QString("999") + sep + "99" + sep + "99;0; ");
        QCOMPARE(RocDateMask2(), QString("99") + sep + "99" + sep + "99;0; ");
    }

    // Field text may be slash text with unpadded parts, ISO text, or a date followed by a time,
    // and all three come back zero-padded. Empty text, unreadable text and a day that does not
    // exist, such as 29 February 2023, all give empty text.
    void fieldTextConversions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("ad");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("cfg");
        QTest::newRow("display text, era") << "2024/3/5" << 0 << "2024/03/05" << "20240305" << "113/03/05";
        QTest::newRow("ISO text") << "2024-03-05" << 1 << "2024/03/05" << "20240305" << "2024/03/05";
        QTest::newRow("with time") << "2024/03/05 00:00:00" << 1 << "2024/03/05" << "20240305" << "2024/03/05";
        QTest::newRow("empty") << "" << 0 << "" << "" << "";
        QTest::newRow("unreadable") << "junk" << 1 << "" << "" << "";
        QTest::newRow("no such day") << "2023/02/29" << 1 << "" << "" << "";
    }
    void fieldTextConversions()
    {
        QFETCH(QString, field);
        QFETCH(int, convention);
        QFETCH(QString, ad);
        QFETCH(QString, compact);
        QFETCH(QString, cfg);
        Settings.DateValue = convention;
        QCOMPARE(DateToAdStr(field), ad);
        QCOMPARE(DateToCompact(field), compact);
        QCOMPARE(DateToStrCfg(field), cfg);
        // With the convention argument equal to Settings.DateValue, DateToDisplay must agree with
        // DateToStrCfg.
        QCOMPARE(DateToDisplay(field, convention), cfg);
    }

    // DisplayToAd converts only the year and keeps month and day as typed, so 99/1/2 becomes
    // 2010/1/2, while RocToAdText gives empty text for that row. The leading blank left by the
    // three-digit mask is read as a two-digit era, so " 99/12/31" is 2010.
    void displayAndEntryTextToGregorian_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("displayToAd");
        QTest::addColumn<QString>("rocToAd");
        QTest::newRow("era three digits") << "113/03/15" << 0 << "2024/03/15" << "2024/03/15";
        QTest::newRow("era two digits, rest as typed") << "99/1/2" << 0 << "2010/1/2" << "";
        QTest::newRow("two digits in the three-digit mask") << " 99/12/31" << 0 << "2010/12/31" << "2010/12/31";
        QTest::newRow("Gregorian") << "2024/03/15" << 1 << "2024/03/15" << "2024/03/15";
        // A mask with nothing typed gives empty text from both conversions.
        QTest::newRow("blank") << "   /  /  " << 0 << "" << "";
    }
    void displayAndEntryTextToGregorian()
    {
        QFETCH(QString, text);
        QFETCH(int, convention);
        QFETCH(QString, displayToAd);
        QFETCH(QString, rocToAd);
        QCOMPARE(DisplayToAd(text, convention), displayToAd);
        QCOMPARE(RocToAdText(text), rocToAd);
    }

    // With the separator cleared, the same helpers take and return plain digits: era 1130315 maps
    // to 20240315.
    void noSeparator()
    {
        Settings.DateSep.clear();
        QCOMPARE(DisplayToAd("1130315", 0), QString("20240315"));
        QCOMPARE(RocToAdText("1130315"), QString("20240315"));
        QCOMPARE(DateToAdStr("20240315"), QString("20240315"));
        QVERIFY(IsValidDateText("20240315"));
    }

    // Year text with two or three digits is an era year and is converted before the month length
    // is found. 113 is 2024, with 29 February days, and 99 is 2010, with 28.
    void daysInMonth_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("days");
        QTest::newRow("leap") << "2024" << "02" << "29";
        QTest::newRow("common") << "2023" << "02" << "28";
        QTest::newRow("century counts as leap") << "2100" << "02" << "29";
        QTest::newRow("era leap") << "113" << "02" << "29";
        QTest::newRow("era 99 is 2010") << "99" << "02" << "28";
        QTest::newRow("long") << "2023" << "12" << "31";
        QTest::newRow("short") << "2023" << "04" << "30";
        QTest::newRow("unpadded month") << "2023" << "1" << "30";
    }
    void daysInMonth()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, days);
        QCOMPARE(CalcDaysInMonth(year, month), days);
    }

    // Empty and all-zero text pass as valid. Under convention 0, six and seven digits are read as
    // era dates and eight as Gregorian. Under convention 1, seven-digit era text fails. Five
    // digits fail.
    void validDateText_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << 1 << "" << true;
        QTest::newRow("all zero") << 1 << "0000/00/00" << true;
        QTest::newRow("all zero era") << 0 << "000000" << true;
        QTest::newRow("leap day") << 1 << "20240229" << true;
        QTest::newRow("no leap day") << 1 << "20230229" << false;
        QTest::newRow("century leap day") << 1 << "2100/02/29" << true;
        QTest::newRow("31 April") << 1 << "2023/04/31" << false;
        QTest::newRow("month 13") << 1 << "20231301" << false;
        QTest::newRow("month 0") << 1 << "20230001" << false;
        QTest::newRow("day 0") << 1 << "20230100" << false;
        QTest::newRow("year 0") << 1 << "00000101" << false;
        QTest::newRow("era text in Gregorian") << 1 << "1130229" << false;
        QTest::newRow("seven digits") << 0 << "1130229" << true;
        QTest::newRow("six digits") << 0 << "990228" << true;
        // 990229 would be 29 February 2010, which does not exist.
        QTest::newRow("2010 no leap") << 0 << "990229" << false;
        QTest::newRow("eight digits in era") << 0 << "20240229" << true;
        // The blank left by the three-digit mask is taken as a zero, so the text reads as era 099.
        QTest::newRow("blanks read as zeros") << 0 << " 99/02/28" << true;
        QTest::newRow("five digits") << 0 << "12345" << false;
    }
    void validDateText()
    {
        QFETCH(int, convention);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        Settings.DateValue = convention;
        QCOMPARE(IsValidDateText(text), valid);
    }

    // Settings.DateValue stays 1 here, yet era input steps as era text, so the output form follows
    // the input's length. Crossing between era 99 and 100 changes the length from six to seven
    // digits and back.
    void dayStepping_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("prev");
        QTest::addColumn<QString>("next");
        QTest::newRow("mid month") << "20240315" << "20240314" << "20240316";
        QTest::newRow("1 March leap") << "20240301" << "20240229" << "20240302";
        QTest::newRow("1 March common") << "20230301" << "20230228" << "20230302";
        QTest::newRow("end of February") << "20230228" << "20230227" << "20230301";
        QTest::newRow("leap day") << "20240229" << "20240228" << "20240301";
        QTest::newRow("year start") << "20240101" << "20231231" << "20240102";
        QTest::newRow("year end") << "20231231" << "20231230" << "20240101";
        QTest::newRow("30-day month") << "20240430" << "20240429" << "20240501";
        QTest::newRow("era 100 to 99") << "1000101" << "991231" << "1000102";
        QTest::newRow("era 99 to 100") << "991231" << "991230" << "1000101";
    }
    void dayStepping()
    {
        QFETCH(QString, from);
        QFETCH(QString, prev);
        QFETCH(QString, next);
        QCOMPARE(PrevDayStr(from), prev);
        QCOMPARE(NextDayStr(from), next);
    }

    // An empty date steps to today itself, not to a neighbour, in the compact form of the current
    // convention. That is eight Gregorian digits, or seven era digits once DateValue is 0.
    void emptyStepsToToday()
    {
        QCOMPARE(PrevDayStr(""), QString("20240315"));
        Settings.DateValue = 0;
        QCOMPARE(NextDayStr(""), QString("1130315"));
    }

    // DateKeyFilter returns the typed character to accept it and a null QChar to reject it. value
    // holds the digits already typed, without separators, and caret indexes the masked text. In
    // the ten-character Gregorian mask, positions 5 and 6 are the month digits and 8 and 9 the day
    // digits; in the nine-character era mask, 4 starts the month.
    void keyFilter_data()
    {
        QTest::addColumn<int>("convention");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("passing");
        // Each row lists which of the digits 0-9 pass.
        QTest::newRow("month first") << 1 << 10 << 5 << "2024" << "01";
        // A month starting with 0 cannot be 00, and one starting with 1 stops at 12.
        QTest::newRow("month second after 0") << 1 << 10 << 6 << "20240" << "123456789";
        QTest::newRow("month second after 1") << 1 << 10 << 6 << "20241" << "012";
        QTest::newRow("day first in February") << 1 << 10 << 8 << "202402" << "012";
        QTest::newRow("day first in March") << 1 << 10 << 8 << "202403" << "0123";
        QTest::newRow("day second after 0") << 1 << 10 << 9 << "2024030" << "123456789";
        // After a day digit 3 the month length decides: April allows only 30, May allows 30 and
        // 31.
        QTest::newRow("day second after 3, April") << 1 << 10 << 9 << "2024043" << "0";
        QTest::newRow("day second after 3, May") << 1 << 10 << 9 << "2024053" << "01";
        // The leap rule uses the year already typed: 2023 has no 29 February, so 9 is refused
        // after 2.
        QTest::newRow("29 February 2023") << 1 << 10 << 9 << "2023022" << "012345678";
        QTest::newRow("29 February 2100") << 1 << 10 << 9 << "2100022" << "0123456789";
        QTest::newRow("year place is free") << 1 << 10 << 2 << "20" << "0123456789";
        // Position 0 of the era mask refuses 0, so a three-digit era year never starts with a
        // zero.
        QTest::newRow("era first year digit") << 0 << 9 << 0 << "" << "123456789";
        QTest::newRow("era month first") << 0 << 9 << 4 << "113" << "01";
        QTest::newRow("era 113 leap") << 0 << 9 << 8 << "113022" << "0123456789";
        QTest::newRow("era 112 no leap") << 0 << 9 << 8 << "112022" << "012345678";
        QTest::newRow("two-digit month second") << 0 << 8 << 4 << "991" << "012";
        QTest::newRow("two-digit day first") << 0 << 8 << 6 << "9902" << "012";
        QTest::newRow("two-digit 2010 no leap") << 0 << 8 << 7 << "99022" << "012345678";
        // The rules apply only when the length matches the convention's mask, ten for Gregorian
        // and nine or eight for era. Any other pairing lets every digit through.
        QTest::newRow("no separator: no rule") << 1 << 8 << 4 << "2024" << "0123456789";
        QTest::newRow("length of the other convention") << 0 << 10 << 5 << "2024" << "0123456789";
    }
    void keyFilter()
    {
        QFETCH(int, convention);
        QFETCH(int, length);
        QFETCH(int, caret);
        QFETCH(QString, value);
        QFETCH(QString, passing);
        Settings.DateValue = convention;
        QString passed;
        // Each digit is tried on its own against the same typed value, so a row describes one
        // keystroke, not a sequence.
        for (char16_t d = u'0'; d <= u'9'; ++d)
            if (!DateKeyFilter(convention, length, caret, QChar(d), value).isNull())
                passed += QChar(d);
        QCOMPARE(passed, passing);
        // Backspace must pass at every position so the user can always delete.
        QCOMPARE(DateKeyFilter(convention, length, caret, QChar(u'\b'), value), QChar(u'\b'));
    }
};

QTEST_GUILESS_MAIN(TestDateRoutines)
#include "tst_DateRoutines.moc"
