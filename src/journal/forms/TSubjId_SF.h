#pragma once
#include <QDialog>
#include <QPointer>

class TDBGrid;

// The subject picker: all subjects by code. A choice leaves the data module's QySubjId on the chosen
// row, whose subjno the caller reads.
class TSubjId_SF : public QDialog {
    Q_OBJECT
public:
    explicit TSubjId_SF(QWidget *parent = nullptr);

    TDBGrid *DBGrid1;
    // A subject was chosen at the last showing.
    bool Picked = false;

    void choose();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern QPointer<TSubjId_SF> SubjId_SF;

// Shows the kept subject picker modally; closed without a choice, it ends the calling action silently.
void ShowSubjIdPicker();
