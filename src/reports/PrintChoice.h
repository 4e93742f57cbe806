#pragma once

// Where a report's output goes, as the output choice dialog left it.
enum PrintChoiceValue : int { ChoiceNone = 0, ChoiceScreen = 1, ChoiceExcel = 2, ChoiceWord = 3, ChoicePrinter = 4 };

// 0 cancelled (also before the first choice), 1 screen preview, 2 Excel, 3 Word, 4 direct print.
extern int PrintChoice;
// 1 after OK, -1 after cancel, 0 before the first use.
extern int PrintDlgResult;
