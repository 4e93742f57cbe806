#pragma once
#include <QString>
#include <QWidget>

#include <functional>

// Drives a modal dialog that the code under test shows with exec(): `act` runs once the dialog whose
// object name is `objectName` is the active modal window (the event loop of exec() is turning). Other
// modal windows are left alone, so a driver set up inside another dialog's `act` waits for its own.
// `act` must close the dialog: one still open two seconds later fails the test and is rejected. A dialog
// that has not come up within ten seconds fails the test, and a driver left over when its test function
// ends is dropped, so that it cannot drive a later test's dialog.
void onNextModal(const QString &objectName, std::function<void(QWidget *modal)> act);

// Fails the running test when a dialog that no driver waits for stays the active modal window for a few
// seconds, and rejects it, so that the test goes on instead of hanging. Every test program starts it.
void failUnansweredDialogs();

// Records a failure of the running test from outside its own code (a timer, a message box); outside any
// test function only a warning is written.
void failRunningTest(const QString &message);
