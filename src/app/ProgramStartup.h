#pragma once
#include <QString>
#include <functional>

class QApplication;

// The steps that start-up calls, in its order. The program passes its real routines; a step that is
// empty is skipped.
struct StartupSteps {
    // Connects and prepares the database and fills the settings; throws AppError to end start-up.
    std::function<void()> createDataModule;
    std::function<bool()> dbVersionMismatch;
    // True when the database refuses writes: the user is told, and the program goes on.
    std::function<bool()> databaseReadOnly;
    // A warning on what the program cannot do with this database; empty when none. The program goes on.
    std::function<QString()> startWarning;
    std::function<void()> checkNewVersion;
    // Asks the update question; true when its Yes started the updater (the program then ends).
    std::function<bool()> askForUpdate;
    // Creates the main window, whose creation shows the login; true after a successful login.
    std::function<bool()> createMainWindow;
    // Runs the message loop and returns its exit code.
    std::function<int()> runMessageLoop;
};

// Fills the version check and the update question with the program's own.
void useVersionCheck(StartupSteps &steps);

// Gives every window of the program its icon (an open book with coins), the splash included: a window
// of its own, a dialog or an MDI child's frame shows it instead of the toolkit's.
void installProgramIcon();

// The program's entry once the application object exists. Returns the process exit code.
int ProgramStartup(QApplication &app, const StartupSteps &steps);

// The texts start-up shows itself.
extern const char *const AlreadyRunningText;
extern const char *const ForeignDatabaseText;
extern const char *const ReadOnlyDatabaseText;
