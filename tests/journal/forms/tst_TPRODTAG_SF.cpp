#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "platform/ui/TDBGrid.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "journal/TagList.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

const QChar D = TagList::Delimiter;
QString list(const QStringList &names) { return names.isEmpty() ? QString() : D + names.join(D) + D; }

// Tags in creation order and one journal row being edited, whose tag list the picker works on.
struct Tags {
    explicit Tags(const QStringList &names, const QString &entryTags = {})
    {
        f.create();
        for (int i = 0; i < names.size(); ++i)
            db().execute("insert into inpaytag (tagnm, indexs) values (:nm, :ix)", {{"nm", names[i]}, {"ix", i + 1}});
        db().execute("insert into inpay (indexs, subjno, stab) values (1, 'A1', :stab)", {{"stab", entryTags}});
        f.dm().QyInPay.open();
        f.dm().QyInPay.edit();
    }
    ~Tags() { TagPickerMode.clear(); }
    Database &db() { return f.dm().DB1; }
    QString entryTags() { return f.dm().QyInPay.fieldByName("stab").asString(); }

    DataModuleFixture f;
};

void clickCheck(TPRODTAG_SF *p, int row, int column = 0)
{
    TDBGrid *g = p->DBGPRODTAG;
    const QModelIndex at = g->model()->index(row, column);
    g->scrollTo(at);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
}

// Opens the picker in `mode` and runs `act` on it.
void runPicker(const QString &mode, const std::function<void(TPRODTAG_SF *)> &act)
{
    TagPickerMode = mode;
    onNextModal("PRODTAG_SF", [act](QWidget *w) { act(qobject_cast<TPRODTAG_SF *>(w)); });
    ShowTagPicker();
    QVERIFY(!PRODTAG_SF); // freed when closed
}

} // namespace

class TestTPRODTAG_SF : public QObject {
    Q_OBJECT
private slots:
    void entryTagsArePreCheckedAndWrittenInCreationOrder()
    {
        Tags t({"A", "B", "C"}, list({"A", "C"}));
        QStringList before, after;
        runPicker("inpay", [&](TPRODTAG_SF *p) {
            QCOMPARE(p->windowTitle(), QString::fromUtf8("TAG選擇"));
            QCOMPARE(p->DBGPRODTAG->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("選擇"));
            before = p->CheckedTags();
            QTest::keyClick(p->DBGPRODTAG, Qt::Key_Space); // keys never toggle
            clickCheck(p, 1, 1);                          // nor does a click on the name
            clickCheck(p, 1);
            after = p->CheckedTags();
            p->SBtnENter->click();
        });
        QCOMPARE(before, QStringList({"A", "C"}));
        QCOMPARE(after, QStringList({"A", "C", "B"}));
        QCOMPARE(t.entryTags(), list({"A", "B", "C"}));
        QVERIFY(t.f.boxes.boxes().isEmpty());
    }

    // The first paint already shows every check box: the entry's own tags ticked, the others empty.
    // Told by the picture of the grid as it is drawn, before anything is clicked, for both callers.
    void checkBoxesAreDrawnFromTheFirstPaint_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::newRow("entry dialog") << "inpay" << QList<bool>{true, false, true};
        QTest::newRow("report criteria") << "RepPrint" << QList<bool>{false, false, false};
    }
    void checkBoxesAreDrawnFromTheFirstPaint()
    {
        QFETCH(QString, mode);
        QFETCH(QList<bool>, ticked);
        Tags t({"A", "B", "C", "D"}, list({"B", "D"}));
        // Per check cell of rows B, C, D (A holds the highlighted row): pixels of a box's frame (anything
        // not white) and of a tick (dark).
        QList<int> drawn, dark;
        runPicker(mode, [&](TPRODTAG_SF *p) {
            QVERIFY(QTest::qWaitForWindowExposed(p));
            TDBGrid *g = p->DBGPRODTAG;
            const QImage shown = g->viewport()->grab().toImage();
            for (int row = 1; row <= 3; ++row) {
                const QRect cell = g->visualRect(g->model()->index(row, 0)).adjusted(1, 1, -2, -2) & shown.rect();
                int frame = 0, tick = 0;
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        frame += qGray(shown.pixel(x, y)) < 235;
                        tick += qGray(shown.pixel(x, y)) < 100;
                    }
                drawn << frame;
                dark << tick;
            }
            p->SBtnNO->click();
        });
        QCOMPARE(drawn.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(drawn[i] > 20, qPrintable(QStringLiteral("row %1 shows no check box").arg(i + 1)));
            QVERIFY2(ticked[i] == (dark[i] > 4), qPrintable(QStringLiteral("row %1: %2 dark pixels").arg(i + 1).arg(dark[i])));
        }
    }

    void reportTagsStartUncheckedAndFollowCreationOrder()
    {
        Tags t({"A", "B", "C"});
        RepTagFilter = list({"B"});
        onNextModal("PRODTAG_SF", [](QWidget *w) {
            auto *p = qobject_cast<TPRODTAG_SF *>(w);
            QVERIFY(p->CheckedTags().isEmpty());
            clickCheck(p, 2);
            clickCheck(p, 0);
            QTest::keyClick(p->DBGPRODTAG, Qt::Key_Y, Qt::AltModifier);
        });
        QCOMPARE(PickReportTags(), std::optional<QString>(list({"A", "C"})));
        QCOMPARE(TagPickerMode, QString("RepPrint"));
        // The criteria dialog takes the list into its filter only on its own OK.
        QCOMPARE(RepTagFilter, list({"B"}));
        QCOMPARE(t.entryTags(), QString()); // the journal row is not the report's business
        onNextModal("PRODTAG_SF", [](QWidget *w) { qobject_cast<TPRODTAG_SF *>(w)->SBtnNO->click(); });
        QCOMPARE(PickReportTags(), std::nullopt);
        RepTagFilter.clear();
    }

    // Tags that cannot be read show the mark, unchecked, and are told once.
    void unreadableTagsShowTheMark()
    {
        QStringList names;
        for (int i = 1; i <= 300; ++i)
            names << QStringLiteral("T%1").arg(i);
        Tags t(names); // no tags of the entry to look up: only the first page is read
        ReadFailureRecorder told;
        runPicker("inpay", [&](TPRODTAG_SF *p) {
            const QAbstractItemModel *m = p->DBGPRODTAG->model();
            QCOMPARE(m->index(1, 1).data().toString(), QString("T2"));
            t.db().execute("alter table inpaytag rename to gone");
            for (int row : {150, 151, 299}) {
                QCOMPARE(m->index(row, 1).data().toString(), ReadFailure::Mark);
                QCOMPARE(m->index(row, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
            }
            t.db().execute("alter table gone rename to inpaytag");
            p->SBtnNO->click();
        });
        QCOMPARE(told.told().size(), 1);
        QVERIFY(t.f.boxes.boxes().isEmpty());
    }

    void nothingCheckedWritesTheEmptyList()
    {
        Tags t({"A", "B"}, list({"A"}));
        runPicker("inpay", [](TPRODTAG_SF *p) {
            clickCheck(p, 0); // uncheck A
            QTest::keyClick(p->DBGPRODTAG, Qt::Key_Return);
        });
        QCOMPARE(t.entryTags(), QString());
    }

    void cancelLeavesTheFieldAlone_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("cancel button") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("Alt+N") << 2;
        QTest::newRow("Alt+C in the grid") << 3;
        QTest::newRow("close box") << 4;
    }
    void cancelLeavesTheFieldAlone()
    {
        QFETCH(int, how);
        Tags t({"A", "B"}, list({"A"}));
        runPicker("inpay", [how](TPRODTAG_SF *p) {
            clickCheck(p, 1);
            switch (how) {
            case 0: p->SBtnNO->click(); break;
            case 1: QTest::keyClick(p->DBGPRODTAG, Qt::Key_Escape); break;
            case 2: QTest::keyClick(p->DBGPRODTAG, Qt::Key_N, Qt::AltModifier); break;
            case 3: QTest::keyClick(p->DBGPRODTAG, Qt::Key_C, Qt::AltModifier); break;
            case 4: p->close(); break;
            }
        });
        QCOMPARE(t.entryTags(), list({"A"}));
    }

    void doubleClickConfirmsWithItsFirstClick()
    {
        Tags t({"A", "B"});
        runPicker("inpay", [](TPRODTAG_SF *p) {
            // As the window system delivers it: a whole click, then the second press as a double click.
            clickCheck(p, 1);
            QWidget *port = p->DBGPRODTAG->viewport();
            const QPointF at = p->DBGPRODTAG->visualRect(p->DBGPRODTAG->model()->index(1, 0)).center();
            QMouseEvent dbl(QEvent::MouseButtonDblClick, at, port->mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &dbl);
        });
        QCOMPARE(t.entryTags(), list({"B"}));
    }

    // Eleven names of ten CJK characters (20 bytes each) and two short ones: 254 bytes in all, or 255
    // with one more letter, while far under 254 counted in characters.
    void widthLimitCountsBytes_data()
    {
        QTest::addColumn<QString>("lastTag");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("254 bytes") << QString::fromUtf8("五個中文字") << true;
        QTest::newRow("255 bytes") << QString::fromUtf8("五個中文字X") << false;
    }
    void widthLimitCountsBytes()
    {
        QFETCH(QString, lastTag);
        QFETCH(bool, accepted);
        QStringList names;
        for (int i = 0; i < 11; ++i)
            names << QString(10, QChar(0x4E00 + i));
        names << QString::fromUtf8("另外五個字") << lastTag;
        Tags t(names, QString());
        bool stayedOpen = false;
        runPicker("inpay", [&](TPRODTAG_SF *p) {
            for (int row = 0; row < names.size(); ++row)
                p->toggleRow(row, 0);
            p->SBtnENter->click();
            stayedOpen = p->isVisible();
            QCOMPARE(p->CheckedTags().size(), names.size());
            p->reject();
        });
        QCOMPARE(stayedOpen, !accepted);
        if (accepted) {
            QCOMPARE(t.entryTags(), list(names));
            QVERIFY(t.f.boxes.boxes().isEmpty());
        } else {
            QCOMPARE(t.entryTags(), QString());
            QCOMPARE(t.f.boxes.texts(), QStringList({QString::fromUtf8("超過TAG最大長度")}));
            QCOMPARE(t.f.boxes.boxes()[0].kind, MessageBox::Kind::Plain);
        }
    }

    void emptyTagTableWritesTheEmptyList()
    {
        Tags t({}, list({"gone"}));
        runPicker("inpay", [](TPRODTAG_SF *p) {
            p->toggleRow(0, 0);
            p->SBtnENter->click();
        });
        QCOMPARE(t.entryTags(), QString());
    }
};

QTEST_MAIN(TestTPRODTAG_SF)
#include "tst_TPRODTAG_SF.moc"
