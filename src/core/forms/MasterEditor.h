#pragma once
#include "core/TDaM1.h"

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

// The insert / edit / post / cancel / delete flow of a master table kept row after row in a grid (the
// subjects, tags and users windows). A new row is stored at once as a placeholder with an empty code
// and then typed in; the save leaves no placeholder behind. The window keeps its grid, its columns and
// its keys; this flow keeps whether a row is being edited and whether it is a new one, and the pending
// edit around the buttons, which it enables. Whether the row is new is this window's own: the shared
// InsertingFlag, which it sets for the date fields and the entry dialog, is cleared by other windows.
class MasterEditor : public QObject {
public:
    // What the window's grid does for the flow; a step left unset is not needed by that grid.
    struct Grid {
        QAbstractItemView *view = nullptr;
        std::function<void()> selectCodeColumn;
        // An existing row is edited from its name column on.
        std::function<void()> selectNameColumn;
        std::function<void()> openEditor;
        std::function<void()> closeEditor;
        // Writes the open cell editor's text to the row; false when the row refused it.
        std::function<bool()> commitEditor;
        // Runs after the buttons are set, for what else follows the edit.
        std::function<void()> onButtons;
    };

    struct Buttons {
        QAbstractButton *insert, *remove, *edit, *post, *cancel;
    };

    enum class TakenCodeAtSave { KeepRowOpen, StartAfresh };
    enum class FailedSave { KeepEditing, EndEditWhenRowClosed };

    struct Config {
        Dataset *table = nullptr;
        // The code: empty marks a placeholder row.
        QString codeField;
        // The uniqueness rule, asked when the code column of a new row is left; unset, the save alone
        // checks it.
        std::function<bool(const QString &code)> codeTaken;
        // Posts and commits the row being entered or edited, or drops it (Dropped) when it has no code;
        // CodeTaken, with nothing written, when another row holds its code.
        std::function<TDaM1::RowSave(bool inserting)> save;
        // Deletes the current row, and what goes with it, in one transaction.
        std::function<void()> remove;
        // What a rename carries: the name the row had when its edit began, which the save carries into
        // the rows that name it; forgotten before a new row. Null when a rename carries nothing.
        QString *renamedFrom = nullptr;
        // While true no button works (a long walk runs).
        std::function<bool()> busy;

        // --- where the windows differ on purpose ---
        // Delete and edit need the table browsing; otherwise only open.
        bool rowToolsOnlyWhileBrowsing = true;
        // The save takes what the cell editor holds from the row (otherwise the save reads the editor).
        bool commitBeforeSave = true;
        // Cancel first writes the cell editor's text to the row (otherwise it throws the text away).
        bool commitBeforeCancel = true;
        // Cancelling a new row whose code was typed asks before the row goes.
        bool askBeforeDroppingNewRow = true;
        TakenCodeAtSave takenCodeAtSave = TakenCodeAtSave::KeepRowOpen;
        // A failed save keeps the row being edited, or ends the edit when the failure left no row open.
        FailedSave failedSave = FailedSave::KeepEditing;
        // Any row left without a code by its save is deleted; otherwise only a row the save dropped.
        bool dropBlankRowAfterSave = true;
        // Text put before the delete question (Txt number; 0 for none).
        int deleteNotice = 0;
        // A delete also ends the pending edit.
        bool resetAfterDelete = false;
        // Closing during an edit runs the cancel; the window then closes when the cancel went through,
        // or stays open whatever the answer.
        bool closeAfterCancel = false;
    };

    MasterEditor(QWidget *window, Config config, Grid grid, Buttons buttons);

    // A row is being inserted or edited in the grid.
    bool editing() const { return m_editing; }
    // The row being edited is a new one: its code is checked as a new code.
    bool inserting() const { return m_inserting; }
    // The current row's code, trimmed.
    QString code() const;
    // An existing row is being edited: its stored code is not changed through the grid.
    bool storedCodeLocked() const;

    void updateButtons();
    void insert();
    void edit();
    void post();
    void cancel();
    // The current row is deleted; `ask` asks first when it has a code.
    void remove(bool ask);

    // Saves the row being edited and, when it was new, starts the next one; true when it started one.
    bool postAndGoOn();
    // Leaving the code column of a new row: refuses an empty code or one another row holds.
    void checkNewCode();
    // "編號不能空白" and back to the code column; throws SilentAbort.
    [[noreturn]] void refuseEmptyCode();
    // "編號不可重複": the row is dropped and a fresh one started; throws SilentAbort.
    [[noreturn]] void refuseTakenCode();

    // The window is being closed: false keeps it open.
    bool mayClose();

private:
    Dataset &table() const { return *m_config.table; }
    static void run(const std::function<void()> &step);
    void endEdit();
    // The table was closed while a row was typed here (another window re-opened it, a reconnect):
    // the typed row went with it. Ends the edit, with the placeholder of a new row; `tell` says that
    // nothing was stored. False when no row was dropped.
    bool endDroppedEdit(bool tell);
    // This window's own mark of a new row, and the shared one the date fields and entry dialog read.
    void setInserting(bool on);

    QWidget *m_window;
    Config m_config;
    Grid m_grid;
    Buttons m_buttons;
    bool m_editing = false;
    bool m_inserting = false;
    bool m_rowDropped = false;
    bool m_tableWasEditing = false;
};
