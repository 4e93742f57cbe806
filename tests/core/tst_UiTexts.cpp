/*
 * Checks the table of interface texts looked up by number through uiText: the exact stored texts
 * with their breaks and blanks, the bounds and size of the table, and a one-to-one match between
 * the Txt name list and the table. It also checks the helpers built on the table and the callbacks
 * that give each data set field its label. A last group covers the caption and warning chosen for
 * the date dialog from a report number and a tag flag.
 */
#include "core/forms/CashGB.h"
#include "core/UiTexts.h"

#include <QMap>
#include <QTest>

class TestUiTexts : public QObject {
    Q_OBJECT
private slots:
    void textsAsStored_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << 64560 << QString("更新");
        QTest::newRow("last") << 64783 << QString("收付款人編號");
        // Texts come back exactly as stored: a carriage return stays a carriage return, and
        // leading, inner, full-width and trailing blanks are all kept.
        QTest::newRow("button keeps its break") << 64647 << QString("新增\rAlt+A");
        QTest::newRow("line feed") << 64609 << QString("對不起，本程式正在執行中\n無法再執行!");
        QTest::newRow("double break") << 64602 << QString("本[備份功能]需於主機上執行，\r\r工作站上無法做備份處理");
        QTest::newRow("leading blank") << 64601 << QString(" 請選擇所要之欄位");
        QTest::newRow("inner blanks") << 64698 << QString("密    碼");
        QTest::newRow("full-width blanks") << 64738 << QString("頁\u3000\u3000次:");
        QTest::newRow("trailing blanks") << 64776 << QString("瑞禾-乙型版 流水帳記帳管理系統  ");
        QTest::newRow("hint") << 64639 << QString("請 快 點兩下 \r或 按 [F1] 快速鍵\r來開啟【收付款人選擇】視窗");
        QTest::newRow("range start") << 64712 << QString("收支明細表TAG");
        QTest::newRow("range end") << 64716 << QString("收支匯總表(依收付款人)TAG");
        QTest::newRow("first user name") << 64774 << QString("柯瑞");
        QTest::newRow("first user number") << 64775 << QString("VOSK");
        QTest::newRow("joiner") << 64669 << QString(":");
        // A number inside the table's range that has no entry gives an empty text, the same as
        // numbers outside the range.
        QTest::newRow("gap") << 64563 << QString();
        QTest::newRow("below the table") << 64559 << QString();
        QTest::newRow("above the table") << 64784 << QString();
    }

    void textsAsStored()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(uiText(number), text);
    }

    void everyNumberOfTheTableHoldsItsText()
    {
        // A dropped or mistyped entry shows up as a number that lost its text or gained one.
        QList<int> numbers;
        // The scan runs wider than the table on both sides, so a stray entry just outside
        // 64560..64783 would also be counted.
        for (int n = 64500; n < 64800; ++n)
            if (!uiText(n).isEmpty())
                numbers << n;
        // 198 texts over the 224 numbers from 64560 to 64783 means some numbers inside the range
        // are gaps, such as 64563.
        QCOMPARE(numbers.size(), 198);
        QCOMPARE(numbers.first(), 64560);
        QCOMPARE(numbers.last(), 64783);
    }

    void everyNameHoldsATextAndEveryTextHasOneName()
    {
        // A name whose number lost its text, two names for one number, or a text nobody named.
        QMap<int, QString> named;
        // In the first loop, each name's number must have a text and no number may be named twice;
        // in the second loop, every number with a text must have a name.
        for (const auto &[number, name] : Txt::AllTextIds) {
            QVERIFY2(!uiText(number).isEmpty(), name);
            QVERIFY2(!named.contains(number), qPrintable(named.value(number) + " and " + name));
            named.insert(number, QString::fromLatin1(name));
        }
        for (int n = 64500; n < 64800; ++n)
            if (!uiText(n).isEmpty())
                QVERIFY2(named.contains(n), qPrintable(QString::number(n)));
    }

    void shownAndComposedTexts()
    {
        QCOMPARE(uiTextShown(64579), QString("不同資料庫版本\n程式即將關閉"));
        QCOMPARE(uiTextShown(64603), QString("設定完後,請離開本系統後再進入\n\n才會連接至所設定之 資料庫"));
        // A gap number also stays empty through uiTextShown.
        QCOMPARE(uiTextShown(64563), QString());
        QCOMPARE(uiLabelCaption(64747), QString("科目編號:"));
        QCOMPARE(dateRangeFromCaption(), QString("日期區間  從:"));
    }

    void fieldLabels()
    {
        QMap<QString, QString> labels;
        int calls = 0;
        // The callback runs once per field, and 34 calls giving 34 distinct keys means no data set
        // and field pair is labelled twice.
        SetDaM1FieldLabels([&](const QString &ds, const QString &field, const QString &label) {
            labels[ds + '.' + field] = label;
            ++calls;
        });
        QCOMPARE(calls, 34);
        QCOMPARE(labels.size(), 34);
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        QCOMPARE(labels["QyEmpl.lin_k"], QString("部    門"));
        QCOMPARE(labels["QyEmpl.memo1"], QString("備    注"));
        QCOMPARE(labels["QyInPay.stab"], QString("TAG"));
        QCOMPARE(labels["Qyinpaytag.tagnm"], QString("TAG"));
        QCOMPARE(labels["QyUser.user_pass"], QString("密    碼"));
        QCOMPARE(labels["QySubjId.subjnm"], QString("科目名稱"));

        QStringList picker;
        SetEmplPickerFieldLabels([&](const QString &ds, const QString &field, const QString &label) {
            picker << ds + '.' + field + '=' + label;
        });
        // The picker gets exactly these two labels, in this order.
        QCOMPARE(picker, QStringList({"QyEmpl_S.busno=收付款人編號", "QyEmpl_S.busnm=收付款人姓名"}));
    }

    void dateDialogTexts_data()
    {
        QTest::addColumn<int>("reportNo");
        QTest::addColumn<bool>("tag");
        QTest::addColumn<QString>("caption"); // "-" keeps the design caption
        QTest::addColumn<QString>("warning"); // "-" keeps the design text
        QTest::newRow("1") << 1 << false << "收支明細表" << "";
        QTest::newRow("5, also report 6") << 5 << false << "收支匯總表(依收付款人)" << "";
        QTest::newRow("purge") << 6 << false << "檔案資料刪除" << "注意:刪除收支檔案,一經確定即刪除";
        QTest::newRow("tag 2") << 2 << true << "收支明細表(依科目)TAG" << "";
        QTest::newRow("tag 5") << 5 << true << "收支匯總表(依收付款人)TAG" << "";
        // With the tag flag there is no caption for report 6, so the design caption stays. The
        // warning depends on the report number alone and still appears.
        QTest::newRow("tag never gets 6") << 6 << true << "-" << "注意:刪除收支檔案,一經確定即刪除";
        QTest::newRow("0") << 0 << false << "-" << "-";
        QTest::newRow("7") << 7 << true << "-" << "-";
    }

    void dateDialogTexts()
    {
        QFETCH(int, reportNo);
        QFETCH(bool, tag);
        QFETCH(QString, caption);
        QFETCH(QString, warning);
        // An empty optional stands for "keep the design text" and value_or turns it into "-". An
        // empty string is a present value, distinct from having no value.
        QCOMPARE(dateDialogCaption(reportNo, tag).value_or("-"), caption);
        QCOMPARE(dateDialogWarning(reportNo).value_or("-"), warning);
    }
};

QTEST_GUILESS_MAIN(TestUiTexts)
#include "tst_UiTexts.moc"
