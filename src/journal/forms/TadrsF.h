#pragma once
#include "platform/db/Database.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class AddressBook;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The address dialog's result: set when the user handed an address over with "帶入".
extern bool AddressTaken;
extern QString AddressResult;

// The address dialog: page one assembles a postal address from city, district, street and the house
// number digits; page two adds, deletes and renames districts and streets of the address database. It
// works on a connection of its own, open while the dialog lives.
class TadrsF : public QDialog {
    Q_OBJECT
public:
    explicit TadrsF(QWidget *parent = nullptr, const QString &productCode = QString());
    ~TadrsF() override;

    QTabWidget *PC1;
    QWidget *TabQuick, *TabMaint;

    // Quick entry.
    QLabel *LaCity, *LaBlock, *LaVillage, *LaStreet;
    QComboBox *CB_city, *CB_Block, *CB_Address;
    QLineEdit *ED, *Ed1, *Ed2, *Ed3, *Ed4, *Ed5, *Ed6;
    QLabel *LaLane, *LaAlley, *LaNumber, *LaFloor, *LaSub;
    QPushButton *BtnAdd, *BtnCancel;

    // Maintenance: add, delete and rename sections.
    QLabel *LaCity1, *LaBlock1, *LaStreet1, *LaZip, *LaCity2, *LaBlock2, *LaStreet2, *LaCity3, *LaBlock3,
        *LaStreet3, *LaBefore, *LaAfter;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6, *ComboBox7, *ComboBox8,
        *ComboBox9;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2, *Button3;

    // The address text of page one, rebuilt into Ed6.
    void FinallAdrs();
    void BtnAddClick();
    void UpdateMaintButtons();

    Database DD1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // One city, district and street box with the table its city chose.
    struct Section {
        QComboBox *city, *district, *street;
        QString table;
    };
    void buildQuickPage();
    void buildMaintPage();
    void cityChanged(Section &s);
    void districtChanged(Section &s);
    void maintPageShown();
    void fill(QComboBox *box, const QStringList &items);
    void addClick();
    void deleteClick();
    void renameClick();
    void hideStreetControls();

    QString m_productCode;
    std::unique_ptr<AddressBook> m_book;
    Section m_quick{}, m_add{}, m_delete{}, m_rename{};
    int m_filling = 0;
};

extern QPointer<TadrsF> adrsF;

// Opens the modal address dialog; afterwards AddressTaken tells whether AddressResult holds an address.
// Without the address database it warns and opens nothing.
void ShowAddressForm();
