#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QPushButton;
class QTableWidget;
class ReportColumnWidths;

// The widths of a report's detail columns, from the layout file that ReportIniName names: the titles
// head the grid's columns, whose edges the user drags; the row below shows each width. Only saving
// writes the file. Creating it throws AppError when the layout file is missing or damaged.
class Tsetrepcol : public QDialog {
    Q_OBJECT
public:
    explicit Tsetrepcol(QWidget *parent = nullptr);
    ~Tsetrepcol() override;

    QTableWidget *StringGrid1;
    QPushButton *BitBtn1, *BitBtn3, *BitBtn2;

    // The grid's column widths in pixels, column 1 of the file first.
    QList<int> columnWidths() const;

    void GetINIValue();
    void BitBtn1Click();
    void BitBtn2Click();
    void ShowColWidth();
    void CalLastWidth();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setColumnWidths(const QList<int> &widths);

    std::unique_ptr<ReportColumnWidths> m_layout;
};

extern QPointer<Tsetrepcol> setrepcol;

// Creates the dialog on the current report's layout file, shows it modally and frees it.
void ShowColumnWidthDialog();
