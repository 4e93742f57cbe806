#pragma once
#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;

// The about box: the maker's and the product's names.
class TaboutF : public QDialog {
    Q_OBJECT
public:
    explicit TaboutF(QWidget *parent = nullptr);

    QLabel *Label1, *Label2;
    QPushButton *Button1;
    QFrame *Bevel1;

    void Button1Click();
};

extern QPointer<TaboutF> aboutF;

// Creates the about box with its texts, shows it modally and frees it when it closes.
void ShowAboutForm();
