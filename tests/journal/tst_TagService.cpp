#include "journal/TagService.h"
#include "core/TDaM1.h"
#include "journal/TagList.h"
#include "platform/Errors.h"
#include "support/DataModuleFixture.h"
#include "support/DatabaseFixture.h"
#include "support/JournalRows.h"
#include "support/UnwritableFile.h"

#include <QTest>
#include <memory>

namespace {

// Tags A, B, AB and C, and journal rows whose lists mix them; one name is part of another's, and the
// last row holds a small-letter "a" that no tag owns.
const QStringList Lists = {"/A/", "/A/B/", "/AB/", "/B/AB/C/", "/A/AB/C/", "", "/a/"};

// A list of exactly the widest width, ending in A.
QString fullList()
{
    QStringList members(125, "Z");
    members[0] = "ZZ";
    members << "A";
    const QString list = TagList::build(members);
    if (list.size() != TagList::MaxWidth)
        qFatal("fullList");
    return list;
}

struct Tags {
    Tags()
    {
        f.create();
        addTaggedRows(db(), Lists);
        dm().Qyinpaytag.open();
        dm().QyInPay.open();
    }
    TDaM1 &dm() { return f.dm(); }
    Database &db() { return dm().DB1; }
    Dataset &tags() { return dm().Qyinpaytag; }
    QStringList lists() { return shownJournalTagLists(db()); }
    QStringList names() { return queryRows(db(), "select tagnm from inpaytag order by indexs"); }
    // The names the tag dataset shows, in its order.
    QStringList shown()
    {
        QStringList out;
        for (int r = 0; r < tags().recordCount(); ++r)
            out << tags().fieldByName("tagnm").valueAt(r).toString().trimmed();
        return out;
    }
    void editTag(const QString &name)
    {
        QVERIFY(tags().locate("tagnm", name));
        dm().ResetEditState();
        tags().edit();
    }
    bool transactionOpen() { return db().inTransaction(); }

    DataModuleFixture f;
};

} // namespace

class TestTagService : public QObject {
    Q_OBJECT
private slots:
    void renameAndDeleteChangeWholeMembersOnly_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("newName"); // empty: the tag is deleted
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("rename A") << "A" << "X"
                                  << QStringList{"/X/", "/X/B/", "/AB/", "/B/AB/C/", "/X/AB/C/", "", "/a/"}
                                  << QStringList{"X", "B", "AB", "C"};
        QTest::newRow("rename AB to a wider name")
            << "AB" << "台北" << QStringList{"/A/", "/A/B/", "/台北/", "/B/台北/C/", "/A/台北/C/", "", "/a/"}
            << QStringList{"A", "B", "台北", "C"};
        QTest::newRow("rename B, blanks around the new name")
            << "B" << "  Y " << QStringList{"/A/", "/A/Y/", "/AB/", "/Y/AB/C/", "/A/AB/C/", "", "/a/"}
            << QStringList{"A", "Y", "AB", "C"};
        QTest::newRow("delete A") << "A" << "" << QStringList{"", "/B/", "/AB/", "/B/AB/C/", "/AB/C/", "", "/a/"}
                                  << QStringList{"B", "AB", "C"};
        QTest::newRow("delete AB") << "AB" << "" << QStringList{"/A/", "/A/B/", "", "/B/C/", "/A/C/", "", "/a/"}
                                   << QStringList{"A", "B", "C"};
        QTest::newRow("delete C") << "C" << "" << QStringList{"/A/", "/A/B/", "/AB/", "/B/AB/", "/A/AB/", "", "/a/"}
                                  << QStringList{"A", "B", "AB"};
    }
    void renameAndDeleteChangeWholeMembersOnly()
    {
        QFETCH(QString, tag);
        QFETCH(QString, newName);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, names);
        Tags t;
        t.dm().QyInPay.moveTo(3);
        QList<std::pair<qint64, qint64>> steps;
        {
            // One row per statement, so that progress is reported row by row.
            TagService service(t.dm(), [&](qint64 done, qint64 total) { steps.append({done, total}); }, 1);
            if (newName.isEmpty()) {
                QVERIFY(t.tags().locate("tagnm", tag));
                service.deleteTag();
            } else {
                t.editTag(tag);
                QCOMPARE(service.saveTag(newName), TagService::Save::Saved);
            }
        }
        QCOMPARE(t.lists(), lists);
        QCOMPARE(t.names(), names);
        QVERIFY(!t.transactionOpen());
        qint64 changed = 0;
        for (int i = 0; i < lists.size(); ++i)
            changed += lists[i] != Lists[i];
        QCOMPARE(steps.size(), changed + 1);
        QCOMPARE(steps.first(), std::make_pair(qint64(0), changed));
        QCOMPARE(steps.last(), std::make_pair(changed, changed));
        // The journal shows the stored lists again.
        Dataset &pay = t.dm().QyInPay;
        if (!newName.isEmpty())
            QCOMPARE(pay.fieldByName("mno").asString(), QString("m4"));
        QCOMPARE(shownTagList(pay.fieldByName("stab").asString()), lists[pay.currentRow()]);
    }

    void refusedSaveChangesNothingAndKeepsTheEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome"); // -1: refused with a warning
        QTest::newRow("name of another tag") << "AB" << int(TagService::Save::NameTaken);
        QTest::newRow("name cleared") << "  " << -1;
        QTest::newRow("a list would outgrow its column") << "A12" << -1;
    }
    void refusedSaveChangesNothingAndKeepsTheEdit()
    {
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        Tags t;
        const QString full = fullList();
        t.db().execute("update inpay set stab = :stab where mno = 'm6'", {{"stab", full}});
        const QStringList before = t.lists();
        TagService service(t.dm());
        t.editTag("A");
        if (outcome < 0) {
            try {
                service.saveTag(typed);
                QFAIL("saved");
            } catch (const AppError &e) {
                QCOMPARE(e.kind(), AppError::Kind::Warning);
            }
        } else {
            QCOMPARE(int(service.saveTag(typed)), outcome);
        }
        QVERIFY(t.tags().isEditing());
        t.tags().cancel();
        QCOMPARE(t.lists(), before);
        QCOMPARE(t.names(), QStringList({"A", "B", "AB", "C"}));
        QVERIFY(!t.transactionOpen());
    }

    // However the text reached the save (typed, pasted, committed by the grid): the typed keys' rules,
    // and no character that would break a list.
    void savedNamesKeepTheNameRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("small letters, blanks, commas, a line end") << " x y,z\r\n" << "XYZ";
        QTest::newRow("full-width blank and comma")
            << QString::fromUtf8("午　餐，a") << QString::fromUtf8("午餐A");
        QTest::newRow("the delimiter") << QString("A") + TagList::Delimiter + "B" << QString();
        QTest::newRow("a control character inside") << "A\tB" << QString();
    }
    void savedNamesKeepTheNameRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Tags t;
        TagService service(t.dm());
        t.editTag("C");
        if (stored.isEmpty()) {
            try {
                service.saveTag(text);
                QFAIL("saved");
            } catch (const AppError &e) {
                QCOMPARE(e.kind(), AppError::Kind::Warning);
            }
            QVERIFY(t.tags().isEditing());
            // Posted another way, by the grid leaving the row, it is refused all the same.
            t.tags().fieldByName("tagnm").setValue(text);
            QVERIFY_THROWS_EXCEPTION(AppError, t.tags().moveTo(0));
            QVERIFY(t.tags().isEditing());
            t.tags().cancel();
            QCOMPARE(t.names(), QStringList({"A", "B", "AB", "C"}));
            QCOMPARE(t.lists(), Lists);
        } else {
            QCOMPARE(service.saveTag(text), TagService::Save::Saved);
            QCOMPARE(t.names(), QStringList({"A", "B", "AB", stored}));
            QCOMPARE(t.lists()[3], "/B/AB/" + stored + "/");
        }
        QVERIFY(!t.transactionOpen());
    }

    void listAtTheLimitStillTakesASameWidthRename()
    {
        Tags t;
        t.db().execute("update inpay set stab = :stab where mno = 'm6'", {{"stab", fullList()}});
        TagService service(t.dm());
        t.editTag("A");
        QCOMPARE(service.saveTag("Q"), TagService::Save::Saved);
        QVERIFY(t.lists()[5].endsWith("/Z/Q/"));
    }

    // Whether the database undoes the failing statement alone, ends the whole transaction itself
    // (RAISE(ROLLBACK), as a full disk does) or the file stops taking writes before the commit, nothing
    // of the rename or delete stays. A failed rename waits as typed, renaming from the name its edit
    // began with; a failed delete leaves the tag it was to delete current. The retry is done once.
    void failedRenameOrDeleteRollsEverythingBack_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("raise");
        for (const char *raise : {"abort", "rollback", "io"}) {
            QTest::addRow("rename, %s", raise) << true << raise;
            QTest::addRow("delete, %s", raise) << false << raise;
        }
    }
    void failedRenameOrDeleteRollsEverythingBack()
    {
        QFETCH(bool, rename);
        QFETCH(QString, raise);
        Tags t;
        std::unique_ptr<UnwritableFile> unwritable;
        if (raise == "io") {
            unwritable = std::make_unique<UnwritableFile>(t.f.folder.file("db1.mdb"));
        } else {
            // The fifth row refuses every change, after earlier rows have been written.
            t.db().execute(QString("create trigger refuse before update of stab on inpay when old.mno = 'm5' "
                                   "begin select raise(%1, 'row is locked'); end").arg(raise));
        }
        const QStringList before = t.lists();
        TagService service(t.dm(), {}, 1);
        if (rename)
            t.editTag("A");
        else
            QVERIFY(t.tags().locate("tagnm", "A"));
        const auto act = [&] {
            if (rename)
                service.saveTag("X");
            else
                service.deleteTag();
        };
        bool failed = false;
        try {
            act();
        } catch (const AppError &e) {
            failed = e.message().contains(raise == "io" ? "disk I/O error" : "row is locked");
        }
        QVERIFY(failed);
        QVERIFY(!t.transactionOpen());
        if (rename) {
            QCOMPARE(t.tags().state(), Dataset::State::Edit);
            QVERIFY(t.dm().edit.ownedBy(t.tags()));
            QCOMPARE(t.dm().edit.OldTagName.trimmed(), QString("A"));
        } else {
            QVERIFY(!t.tags().isEditing());
            QVERIFY(!t.dm().edit.EditOwner);
        }
        unwritable.reset();
        QCOMPARE(t.lists(), before);
        QCOMPARE(t.names(), QStringList({"A", "B", "AB", "C"}));
        QTRY_COMPARE(t.shown(), QStringList({rename ? "X" : "A", "B", "AB", "C"}));
        QCOMPARE(t.tags().fieldByName("tagnm").asString().trimmed(), QString(rename ? "X" : "A")); // the row it stands on

        if (raise != "io")
            t.db().execute("drop trigger refuse");
        act();
        QVERIFY(!t.transactionOpen());
        t.db().reconnect(); // only what was committed
        QCOMPARE(t.names(), rename ? QStringList({"X", "B", "AB", "C"}) : QStringList({"B", "AB", "C"}));
        QVERIFY(!t.lists().join(u' ').contains("/A/"));
        if (rename)
            QVERIFY(t.lists().join(u' ').contains("/X/"));
    }

    // A tag row renamed with no tag service alive (a grid's own post) still carries the rename into
    // the journal, in the row's transaction.
    void renameWithoutAServiceReachesTheJournal()
    {
        Tags t;
        t.editTag("A");
        t.tags().fieldByName("tagnm").setValue("X");
        t.tags().post();
        QCOMPARE(t.lists(), QStringList({"/X/", "/X/B/", "/AB/", "/B/AB/C/", "/X/AB/C/", "", "/a/"}));
        QCOMPARE(t.names(), QStringList({"X", "B", "AB", "C"}));
        QVERIFY(!t.transactionOpen());
    }

    void newTagWithoutNameIsDropped()
    {
        Tags t;
        TagService service(t.dm());
        t.dm().ResetEditState();
        t.tags().append();
        t.tags().post();
        t.tags().edit();
        QCOMPARE(service.saveTag(" "), TagService::Save::Dropped);
        QVERIFY(!t.transactionOpen());
        service.deleteTag(); // the placeholder: no list is touched
        QCOMPARE(t.names(), QStringList({"A", "B", "AB", "C"}));
        QCOMPARE(t.lists(), Lists);
    }
};

QTEST_MAIN(TestTagService)
#include "tst_TagService.moc"
