#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

class ColumnChooser;
class Dataset;
class QLabel;
class QListWidget;
class QToolButton;

// The column chooser: the fields not chosen on the left, the chosen ones in printing order on the right.
// Kept between uses; while it is shown it works on the lists of the chooser it was given.
class TFieldChooseF : public QDialog {
    Q_OBJECT
public:
    explicit TFieldChooseF(QWidget *parent = nullptr);

    QLabel *PaNoChoose, *PaChoosed;
    QListWidget *ListBL, *ListBR;
    QToolButton *BBtnChoose, *BBtndrop, *BBtnAllChoose, *BBtnClear, *SBtnCLOSE, *SBtnUpMove, *SBtnDownMove;

    // The lists to show and change (null: none); the dialog shows them at once.
    void setChooser(ColumnChooser *chooser);

    void BBtnChooseClick();
    void BBtndropClick();
    void BBtnAllChooseClick();
    void BBtnClearClick();
    void SBtnUpMoveClick();
    void SBtnDownMoveClick();
    void SBtnCLOSEClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLists();
    void moveCurrent(bool up);

    ColumnChooser *m_chooser = nullptr;
};

extern QPointer<TFieldChooseF> FieldChooseF;

// Creates the kept dialog with its texts on the first call; does not show it.
TFieldChooseF *PrepareFieldChooser();

// The column chooser over the fields of a dataset, stored as column choices under the list key: fields
// without a row get one, the dialog is shown modally, and however it is closed its lists are saved.
void ChooseFields(Dataset &dataSet, const QString &key);
