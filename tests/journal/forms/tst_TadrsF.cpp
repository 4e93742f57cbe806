#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "journal/forms/TadrsF.h"
#include "platform/Errors.h"
#include "platform/ui/FieldConventions.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"
#include "support/OdbcFixture.h"
#include "support/ShippedAddressDatabase.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

QString u(const char *text) { return QString::fromUtf8(text); }

// A program folder with a copy of the shipped address database behind the address data source.
struct AddressFolder {
    explicit AddressFolder(bool withDatabase = true)
    {
        Settings.ProgramDir = folder.path();
        if (withDatabase) {
            const QString file = copyShippedAddressDatabase(folder.path());
            odbc.addDataSource(Settings.AdrsDsn, file);
        }
    }
    ~AddressFolder()
    {
        AddressTaken = false;
        AddressResult.clear();
    }
    // The rows the dialog left behind, read through a connection of the test's own.
    QStringList rows(const QString &sql)
    {
        Database db;
        db.open(Settings.AdrsDsn);
        return queryRows(db, sql);
    }

    TestProgramFolder folder;
    OdbcFixture odbc;
    MessageRecorder boxes;
};

// Shows the dialog as the payer window does and lets `act` work it.
void runDialog(const std::function<void(TadrsF &)> &act)
{
    onNextModal("adrsF", [act](QWidget *w) { act(*qobject_cast<TadrsF *>(w)); });
    ShowAddressForm();
    QVERIFY(!adrsF); // freed when closed
}

void choose(QComboBox *box, const QString &item)
{
    const int at = box->findText(item);
    QVERIFY2(at >= 0, qPrintable(box->objectName() + ": no " + item));
    box->setCurrentIndex(at);
    emit box->activated(at);
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Types as the keyboard would; characters beyond Latin-1 arrive as key events with their text only.
void type(QWidget *field, const QString &text)
{
    field->setFocus();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

class TestTadrsF : public QObject {
    Q_OBJECT
private slots:
    // City, district and street from the lists, the number parts typed, the text handed over as shown,
    // hand edits included.
    void composesAndHandsOver()
    {
        AddressFolder a;
        AddressTaken = true;
        AddressResult = "stale";
        QString shown, captions;
        runDialog([&](TadrsF &f) {
            QVERIFY(!AddressTaken && AddressResult.isEmpty());
            QCOMPARE(f.windowTitle(), u("地址輸入"));
            captions = f.LaCity->text() + f.LaBlock->text() + f.LaVillage->text() + f.LaStreet->text();
            QCOMPARE(QApplication::focusWidget(), f.CB_city);
            choose(f.CB_city, u("台北市"));
            QCOMPARE(items(f.CB_Block).size(), 12);
            QVERIFY(items(f.CB_Block).contains(u("大安區")));
            QVERIFY(f.CB_Block->currentText().isEmpty());
            choose(f.CB_Block, u("大安區"));
            QCOMPARE(items(f.CB_Address), QStringList({u("仁愛路四段"), u("忠孝東路四段"), u("敦化南路一段")}));
            choose(f.CB_Address, u("仁愛路四段"));
            type(f.Ed1, "5");
            type(f.Ed3, "12");
            type(f.Ed4, "3");
            type(f.Ed5, "1");
            shown = f.Ed6->text();
            f.Ed6->setFocus(); // entering selects the whole text: go to its end to add to it
            f.Ed6->end(false);
            type(f.Ed6, u("後棟"));
            f.BtnAdd->click();
        });
        QCOMPARE(captions, u("縣/市:鄉/鎮/市/區:村:路/街:"));
        QCOMPARE(shown, u("台北市大安區仁愛路四段5巷12號3樓之1"));
        QVERIFY(AddressTaken);
        QCOMPARE(AddressResult, u("台北市大安區仁愛路四段5巷12號3樓之1後棟"));
        QVERIFY(a.boxes.boxes().isEmpty());
    }

    void emptyFieldsHandOverTheEmptyText()
    {
        AddressFolder a;
        AddressResult = "stale";
        runDialog([](TadrsF &f) { f.BtnAdd->click(); });
        QVERIFY(AddressTaken);
        QCOMPARE(AddressResult, QString());
    }

    // A new city empties district and street; the village and number parts stay in the text. The
    // county sharing the city's table lists only its own districts.
    void changingTheCityKeepsTheOtherParts()
    {
        AddressFolder a;
        runDialog([](TadrsF &f) {
            choose(f.CB_city, u("台北市"));
            choose(f.CB_Block, u("大安區"));
            choose(f.CB_Address, u("仁愛路四段"));
            type(f.ED, u("大同"));
            type(f.Ed3, "12");
            choose(f.CB_city, u("台北縣"));
            QCOMPARE(items(f.CB_Block).size(), 29);
            QVERIFY(items(f.CB_Block).contains(u("板橋區")) && !items(f.CB_Block).contains(u("大安區")));
            QCOMPARE(f.CB_Block->currentText(), QString());
            QCOMPARE(f.CB_Address->count(), 0);
            QCOMPARE(f.CB_Address->currentText(), QString());
            QCOMPARE(f.Ed6->text(), u("台北縣大同村12號"));
            // A typed city that is not in the list keeps the table: nothing of it is listed.
            f.CB_city->setEditText(u("台北"));
            QCOMPARE(f.CB_Block->count(), 0);
            QCOMPARE(f.Ed6->text(), u("台北大同村12號"));
            f.BtnCancel->click();
        });
    }

    void streetsOfNoDistrict()
    {
        AddressFolder a;
        runDialog([](TadrsF &f) {
            choose(f.CB_city, u("嘉義市"));
            QCOMPARE(items(f.CB_Block), QStringList({"", u("東區"), u("西區")}));
            choose(f.CB_Block, "");
            QCOMPARE(items(f.CB_Address), QStringList({u("中山路"), u("垂楊路")}));
            choose(f.CB_Block, u("東區"));
            QCOMPARE(items(f.CB_Address), QStringList({u("民族路")}));
            f.BtnCancel->click();
        });
    }

    // Number fields take digits only; Backspace works. Enter moves on without pressing a button.
    void keys()
    {
        AddressFolder a;
        QStringList typed;
        runDialog([&](TadrsF &f) {
            for (QLineEdit *e : {f.Ed1, f.Ed2, f.Ed3, f.Ed4, f.Ed5, f.Edit1}) {
                type(e, u("1a 2２-34567"));
                QTest::keyClick(e, Qt::Key_Backspace);
                typed << e->text();
            }
            f.CB_city->setFocus();
            QTest::keyClick(f.CB_city, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), f.CB_Block);
            QCOMPARE(f.CB_Block->palette().color(QPalette::Base), FieldConventions::focusColour());
            f.BtnAdd->setFocus();
            QTest::keyClick(f.BtnAdd, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), f.BtnCancel);
            QVERIFY(f.isVisible());
            QTest::keyClick(f.BtnCancel, Qt::Key_Escape, Qt::ShiftModifier); // not a plain Esc
            QVERIFY(f.isVisible());
            f.BtnCancel->click();
        });
        QCOMPARE(typed, QStringList({"1234", "1234", "1234", "12", "12", "1234"}));
        QVERIFY(!AddressTaken);
    }

    void leavingHandsNothingOver_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("離開") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void leavingHandsNothingOver()
    {
        QFETCH(int, how);
        AddressFolder a;
        AddressResult = "stale";
        runDialog([how](TadrsF &f) {
            choose(f.CB_city, u("基隆市"));
            QTest::keyClick(f.CB_city, Qt::Key_Tab);
            switch (how) {
            case 0: f.BtnCancel->click(); break;
            case 1: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
            case 2: f.close(); break;
            }
        });
        QVERIFY(!AddressTaken);
        QCOMPARE(AddressResult, QString());
    }

    void missingDatabaseFileWarns()
    {
        AddressFolder a(false);
        AddressTaken = true;
        ShowAddressForm(); // no dialog may come up: an unanswered one fails the test
        QVERIFY(!AddressTaken);
        QCOMPARE(a.boxes.texts(), QStringList({u("找不到commondb.mdb檔")}));
        QCOMPARE(a.boxes.boxes().first().kind, MessageBox::Kind::Warning);
        QVERIFY(!adrsF);
    }

    // The file is there but its data source is not: the failure reaches the caller's error box.
    void missingDataSourceFails()
    {
        AddressFolder a(false);
        copyShippedAddressDatabase(a.folder.path());
        QVERIFY_THROWS_EXCEPTION(AppError, ShowAddressForm());
        QVERIFY(!adrsF);
        QVERIFY(!AddressTaken);
    }

    // The start could not define the address data source: told, and not opened on what it named before.
    void addressDataSourceTheStartCouldNotDefineIsTold()
    {
        AddressFolder a;
        TDaM1 dm;
        dm.AddressDsnFailure = u("地址資料來源 vosk3cashcomdb 無法設定：磁碟已滿");
        try {
            ShowAddressForm();
            QFAIL("the dialog opened");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), dm.AddressDsnFailure);
        }
        QVERIFY(!adrsF);
        QVERIFY(!AddressTaken);
    }

    // Add a street to a new district, delete it again, rename a street; the buttons follow the boxes.
    void maintenance()
    {
        AddressFolder a;
        QStringList afterAdd, renamedList;
        runDialog([&](TadrsF &f) {
            f.PC1->setCurrentIndex(1);
            QCOMPARE(f.PC1->tabText(1), u("地址新增"));
            QVERIFY(!f.Button1->isEnabled() && !f.Button2->isEnabled() && !f.Button3->isEnabled());

            choose(f.ComboBox1, u("基隆市"));
            QCOMPARE(items(f.ComboBox2).size(), 7);
            type(f.ComboBox2, u("七堵區"));
            type(f.ComboBox3, u("百福路"));
            QVERIFY(f.Button1->isEnabled());
            type(f.Edit1, "206");
            f.Button1->click();
            afterAdd = a.rows("select AddrZip, AddrStreet, AddrLNo from CL where AddrState = '七堵區' and AddrStreet is not null");

            choose(f.ComboBox4, u("基隆市"));
            choose(f.ComboBox5, u("七堵區"));
            QCOMPARE(items(f.ComboBox6), QStringList({u("百福路")}));
            QVERIFY(!f.Button2->isEnabled());
            choose(f.ComboBox6, u("百福路"));
            QVERIFY(f.Button2->isEnabled());
            f.Button2->click();

            choose(f.ComboBox7, u("台北市"));
            choose(f.ComboBox8, u("大安區"));
            choose(f.ComboBox9, u("仁愛路四段"));
            type(f.Edit2, "x");
            type(f.Edit3, "y");
            choose(f.ComboBox7, u("台北縣")); // a new city starts the section over
            QVERIFY(f.Edit2->text().isEmpty() && f.Edit3->text().isEmpty() && !f.Button3->isEnabled());
            choose(f.ComboBox7, u("台北市"));
            choose(f.ComboBox8, u("大安區"));
            choose(f.ComboBox9, u("仁愛路四段"));
            type(f.Edit3, u("仁愛路三段"));
            f.Button3->click();

            // Back on page one the lists come from the changed tables.
            f.PC1->setCurrentIndex(0);
            choose(f.CB_city, u("台北市"));
            choose(f.CB_Block, u("大安區"));
            renamedList = items(f.CB_Address);

            // Page two starts over each time it is shown.
            f.PC1->setCurrentIndex(1);
            QVERIFY(f.ComboBox1->currentText().isEmpty() && f.ComboBox2->count() == 0 && f.ComboBox8->count() == 0);
            QVERIFY(!f.Button1->isEnabled() && !f.Button3->isEnabled());
            f.BtnCancel->click();
        });
        QCOMPARE(afterAdd, QStringList({u("206|百福路|全")}));
        QCOMPARE(a.rows("select count(*) from CL"), QStringList({"11"}));
        QCOMPARE(renamedList, QStringList({u("仁愛路三段"), u("忠孝東路四段"), u("敦化南路一段")}));
        QVERIFY(a.boxes.boxes().isEmpty());
    }

    // The simplified-Chinese build keeps districts only: no street control, no street in the text.
    void buildWithoutStreets()
    {
        AddressFolder a;
        TadrsF f(nullptr, "2735");
        f.show();
        for (QWidget *w : std::initializer_list<QWidget *>{f.LaStreet, f.CB_Address, f.LaStreet1, f.ComboBox3,
                                                           f.LaStreet2, f.ComboBox6, f.LaStreet3, f.ComboBox9, f.Edit3})
            QVERIFY2(!w->isVisible() && !w->isEnabled(), qPrintable(w->objectName()));
        choose(f.CB_city, u("台北市"));
        QCOMPARE(items(f.CB_Block), QStringList({u("中正区"), u("大安区")}));
        choose(f.CB_Block, u("大安区"));
        type(f.Ed3, "8");
        QCOMPARE(f.Ed6->text(), u("台北市大安区8號"));

        f.PC1->setCurrentIndex(1);
        choose(f.ComboBox1, u("台北市"));
        type(f.ComboBox2, u("信义区"));
        QVERIFY(f.Button1->isEnabled());
        f.Button1->click();
        f.reject();
        QCOMPARE(a.rows("select AddrZip, AddrState from cnarea where AddrCity = '台北市' order by AddrZip"),
                 QStringList({u("NULL|信义区"), u("100|中正区"), u("106|大安区")}));
    }
};

QTEST_MAIN(TestTadrsF)
#include "tst_TadrsF.moc"
