#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <optional>

class Dataset;
class QPushButton;
class TDBGrid;
class TagCheckModel;

// Where the tag picker writes its list: "inpay" = the journal row's stab (QyInPay, being entered or
// edited), "RepPrint" = the report criteria's tag field (handed back by PickReportTags). Any other
// value: nothing is written.
extern QString TagPickerMode;

// The tag picker: all tags in creation order with a check column; OK writes the checked tags as a tag
// list to the place TagPickerMode names. Freed when closed.
class TPRODTAG_SF : public QDialog {
    Q_OBJECT
public:
    explicit TPRODTAG_SF(QWidget *parent = nullptr);

    TDBGrid *DBGPRODTAG;
    QPushButton *SBtnENter;
    QPushButton *SBtnNO;

    // Names of the checked tags, as the database gives them.
    const QStringList &CheckedTags() const { return m_checked; }
    // The list confirmed in mode "RepPrint".
    const QString &reportTags() const { return m_reportTags; }
    // A click on a cell: only the check column toggles its row's tag.
    void toggleRow(int row, int column);

    void SBtnENterClick();
    void SBtnNOClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void preCheck();

    Dataset &m_tags;
    TagCheckModel *m_model;
    QStringList m_checked;
    QString m_reportTags;
};

extern QPointer<TPRODTAG_SF> PRODTAG_SF;

// Shows a new tag picker modally; it writes its result itself (see TagPickerMode) and is freed after.
void ShowTagPicker();
// The picker for the report criteria (mode "RepPrint"): the confirmed list, or nothing when cancelled.
std::optional<QString> PickReportTags();
