#pragma once
#include <QWidget>

#include <functional>

// Drives a modal window that the code under test shows with exec(): `act` runs once the next modal
// window is on screen (the event loop of exec() is turning). `act` must close it; a window still open
// two seconds later is rejected so that a failing test cannot hang.
void onNextModal(std::function<void(QWidget *modal)> act);
