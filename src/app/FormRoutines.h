#pragma once

// Installs every routine through which a lower layer calls up into a window or the main window: the
// form routines, the data module's tag rename and tag name rule, the journal's entry dialog, the
// reports' column-width dialog, the status line that tells failed reads, the login and the print-out. The program runs it once at start-up; a test
// that needs the program's own runs it too. The README lists them.
void installFormRoutines();
