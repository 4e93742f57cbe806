#pragma once
#include <QDialog>
#include <QPointer>

class Dataset;
class DatasetModel;
class TDBGrid;

// The subject picker: all subjects by code. A choice leaves the data module's QySubjId on the chosen
// row. While a subject is being typed in QySubjId, the picker lists the stored subjects from a query
// of its own instead, so that the typed row is neither re-read away nor moved from; PickedCode holds
// the choice either way.
class TSubjId_SF : public QDialog {
    Q_OBJECT
public:
    explicit TSubjId_SF(QWidget *parent = nullptr);

    TDBGrid *DBGrid1;
    // A subject was chosen at the last showing, and its code.
    bool Picked = false;
    QString PickedCode;

    void choose();
    // Whatever the grid lists now.
    Dataset &listed() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // At each showing: the list the grid shows, as the shared dataset stands now.
    void chooseList();
    void showModel(DatasetModel *model);

    DatasetModel *m_shared;
    Dataset *m_stored;
    DatasetModel *m_storedModel;
};

extern QPointer<TSubjId_SF> SubjId_SF;

// Shows the kept subject picker modally; closed without a choice, it ends the calling action silently.
// The choice is SubjId_SF->PickedCode.
void ShowSubjIdPicker();
