// Linked into every test program as an object of its own, so that it runs without being called: before
// main() each program gets private folders for everything that would otherwise be the user's (so that
// programs running at once cannot meet there), and any message box or dialog that no test answers fails
// the running test instead of waiting for a hand that never comes. Like the program, each starts with
// the routines from the engine to the windows installed; a test puts its stand-ins in their place.
#include "ModalDriver.h"
#include "app/FormRoutines.h"
#include "OdbcFixture.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void setFolder(const char *variable, const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(variable, QFile::encodeName(path));
}

// Removed with the application object, while Qt can still remove it.
QTemporaryDir *privateRoot = nullptr;

void usePrivateFolders()
{
    privateRoot = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/cash-test-XXXXXX"));
    if (!privateRoot->isValid())
        qFatal("Cannot create the test program's private folder: %s", qPrintable(privateRoot->errorString()));
    const QDir dir(privateRoot->path());
    setFolder("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")));
    setFolder("HOME", dir.filePath(QStringLiteral("home")));
    setFolder("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")));
    setFolder("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")));
    setFolder("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")));

    // The data sources of a program without an OdbcFixture: the SQLite driver and none of the user's.
    const QString odbc = dir.filePath(QStringLiteral("odbc"));
    setFolder("ODBCSYSINI", odbc);
    QFile inst(QDir(odbc).filePath(QStringLiteral("odbcinst.ini")));
    if (inst.open(QIODevice::WriteOnly))
        inst.write(QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nSetup=%1\n")
                       .arg(OdbcFixture::sqliteDriverPath())
                       .toUtf8());
    const QString ini = QDir(odbc).filePath(QStringLiteral("odbc.ini"));
    QFile(ini).open(QIODevice::WriteOnly);
    qputenv("ODBCINI", QFile::encodeName(ini));
}

// The button Esc would give: a box nobody expected takes its way out.
QMessageBox::StandardButton escapeButton(const MessageBox::Box &box)
{
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Close})
        if (box.buttons.testFlag(b))
            return b;
    if (box.defaultButton != QMessageBox::NoButton)
        return box.defaultButton;
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (box.buttons.testFlag(static_cast<QMessageBox::StandardButton>(b)))
            return static_cast<QMessageBox::StandardButton>(b);
    return QMessageBox::Ok;
}

void failUnansweredBoxes()
{
    // A MessageRecorder puts this back when it ends.
    MessageBox::setSink([](const MessageBox::Box &box) {
        failRunningTest(QStringLiteral("A message box that no test answers: %1").arg(box.text));
        return escapeButton(box);
    });
}

[[maybe_unused]] const bool prepared = [] {
    usePrivateFolders();
    failUnansweredBoxes();
    return true;
}();

void startWithApplication()
{
    failUnansweredDialogs();
    installFormRoutines();
    qAddPostRoutine([] {
        delete privateRoot;
        privateRoot = nullptr;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWithApplication)
