#include "platform/FileLock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestFileLock : public QObject {
    Q_OBJECT
private slots:
    void secondHolderIsRefused()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("db1.ldb");
        FileLock a, b;
        QCOMPARE(a.lock(f), FileLock::Result::Locked);
        QCOMPARE(b.lock(f), FileLock::Result::HeldElsewhere);
        a.unlock();
        QCOMPARE(b.lock(f), FileLock::Result::Locked);
    }

    void guardIsPerName()
    {
        const QString name = QStringLiteral("guard-test-%1").arg(QCoreApplication::applicationPid());
        InstanceGuard first, second, other, empty1, empty2;
        QVERIFY(first.acquire(name));
        QVERIFY(!second.acquire(name));
        QVERIFY(other.acquire(name + "x"));
        QVERIFY(empty1.acquire(QString()));
        QVERIFY(empty2.acquire(QString()));
    }

    void nameCannotChoosePath()
    {
        const QString f = InstanceGuard::lockFileFor(QStringLiteral("../../etc/passwd"));
        QVERIFY(!f.contains(".."));
        QVERIFY(f.contains("cash-instance-"));
    }

    void lockOfKilledProcessIsReleased()
    {
        const QString name = QStringLiteral("killed-%1").arg(QCoreApplication::applicationPid());
        const QString f = InstanceGuard::lockFileFor(name);
        QProcess holder;
        // The shell takes the lock on its own descriptor and becomes sleep: one process holds it.
        holder.start("sh", {"-c", "exec 9>\"$0\"; flock -x -n 9 || exit 1; exec sleep 30", f});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!InstanceGuard().acquire(name), 5000);
        ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        holder.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(InstanceGuard().acquire(name), 5000);
    }
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_FileLock.moc"
