/*
 * A two-page address dialog built from fixed-geometry controls over its own read-uncommitted
 * connection DD1, with an AddressBook on top of it. On the quick page, a city change refills the
 * district list and a district change refills the street list. Every change rebuilds the address
 * text in Ed6, and BtnAdd hands the fitted text over in AddressResult. On the maintenance page,
 * three Sections cascade the same way. Their buttons are enabled by AddressBook::maintenanceReady
 * and act on the table the section's city chose. The m_filling counter keeps the text changes made
 * by filling code from starting the change handlers.
 */
#include "TadrsF.h"

#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/forms/CashGB.h"
#include "journal/AddressBook.h"
#include "platform/Errors.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>

// Both results are reset by ShowAddressForm and again at each programmatic showing. They are set
// together only by BtnAddClick.
bool AddressTaken = false;
QString AddressResult;
QPointer<TadrsF> adrsF;

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QRect &at, Qt::Alignment align = Qt::AlignRight)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// Only an editable box takes typed text. A maxLength of 0 leaves its line edit unlimited, and
// non-editable boxes ignore maxLength.
QComboBox *makeCombo(QWidget *parent, const char *name, const QRect &at, bool typing, int maxLength = 0)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(at);
    c->setEditable(typing);
    if (typing) {
        // What the user types stays text; the lists come from the address database only.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        if (maxLength > 0)
            c->lineEdit()->setMaxLength(maxLength);
    }
    return c;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QRect &at, int digits = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    // A positive digits value limits the edit to that many characters, all 0 to 9. The pattern
    // also accepts an empty text.
    if (digits > 0) {
        e->setMaxLength(digits);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    }
    return e;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QRect &at)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    // With autoDefault off, a focused button does not become the dialog's default, so Enter is
    // left to the dialog's key filter.
    b->setAutoDefault(false);
    return b;
}

QFrame *makePanel(QWidget *parent, const QRect &at)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(at);
    return f;
}

// Handlers that fill boxes change their texts; those changes are not the user's and start nothing.
class Filling {
public:
    // This is a counter, not a flag, so nesting works. For example, cityChanged raises m_filling
    // to 1, its inner fill calls raise it to 2 and back to 1, and handlers stay quiet until the
    // outer scope ends at 0.
    explicit Filling(int &depth) : m_depth(depth) { ++m_depth; }
    ~Filling() { --m_depth; }

private:
    int &m_depth;
};

// For an editable box, this is also text the user typed that matches no item.
QString text(const QComboBox *box) { return box->currentText(); }

} // namespace

TadrsF::TadrsF(QWidget *parent, const QString &productCode)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_productCode(productCode.isEmpty() ? ProductCode : productCode)
{
    setObjectName(QStringLiteral("adrsF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setFixedSize(489, 313);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(16);
    setFont(f);

    PC1 = new QTabWidget(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    PC1->setGeometry(0, 0, 489, 313);
    TabQuick = new QWidget;
    TabQuick->setObjectName(QStringLiteral("TabQuick"));
    TabMaint = new QWidget;
    TabMaint->setObjectName(QStringLiteral("TabMaint"));
    PC1->addTab(TabQuick, QString());
    PC1->addTab(TabMaint, QString());
    buildQuickPage();
    buildMaintPage();

    // The isolation is set before opening, and the AddressBook is made only once DD1 is open. done
    // closes the connection again.
    DD1.setIsolation(Database::Isolation::ReadUncommitted);
    DD1.open(Settings.AdrsDsn);
    m_book = std::make_unique<AddressBook>(DD1, m_productCode);

    // Every box change connected through this is dropped while m_filling is nonzero, and otherwise
    // runs through guarded.
    auto onChange = [this](QComboBox *box, auto handler) {
        connect(box, &QComboBox::currentTextChanged, this, [this, handler] {
            if (!m_filling)
                guarded(handler);
        });
    };
    onChange(CB_city, [this] { cityChanged(m_quick); });
    onChange(CB_Block, [this] { districtChanged(m_quick); });
    onChange(CB_Address, [this] { FinallAdrs(); });
    // Any change to the village or house-number edits rebuilds the composed address.
    for (QLineEdit *e : {ED, Ed1, Ed2, Ed3, Ed4, Ed5})
        connect(e, &QLineEdit::textChanged, this, [this] { FinallAdrs(); });
    // Picking the empty district (the streets of no district) changes no text: the pick itself counts.
    connect(CB_Block, &QComboBox::activated, this, guard([this] { districtChanged(m_quick); }));
    // Each maintenance section cascades like the quick page. A change of street text only rechecks
    // the three buttons.
    for (Section *s : {&m_add, &m_delete, &m_rename}) {
        connect(s->district, &QComboBox::activated, this, guard([this, s] { districtChanged(*s); }));
        onChange(s->city, [this, s] { cityChanged(*s); });
        onChange(s->district, [this, s] { districtChanged(*s); });
        onChange(s->street, [this] { UpdateMaintButtons(); });
    }
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateMaintButtons(); });
    // Index 1 is the maintenance tab, and entering it clears every section.
    connect(PC1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            guarded([this] { maintPageShown(); });
    });
    connect(BtnAdd, &QPushButton::clicked, this, guard([this] { BtnAddClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(Button1, &QPushButton::clicked, this, guard([this] { addClick(); }));
    connect(Button2, &QPushButton::clicked, this, guard([this] { deleteClick(); }));
    connect(Button3, &QPushButton::clicked, this, guard([this] { renameClick(); }));

    // These inputs get the field conventions. The buttons and Ed6's rename-page counterparts Edit1
    // to Edit3 are not in the list.
    for (QWidget *w : std::initializer_list<QWidget *>{CB_city, CB_Block, ED, CB_Address, Ed1, Ed2, Ed3, Ed4, Ed5,
                                                       Ed6, ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5,
                                                       ComboBox6, ComboBox7, ComboBox8, ComboBox9})
        FieldConventions::installField(w);
    // Installed after the field conventions, so that the dialog sees every control's keys first.
    for (QWidget *w : findChildren<QWidget *>())
        if (!qobject_cast<QComboBox *>(w->parentWidget()))
            w->installEventFilter(this);
    // This sets the button states for the empty maintenance boxes before the first showing.
    UpdateMaintButtons();
}

TadrsF::~TadrsF() = default;

void TadrsF::buildQuickPage()
{
    QWidget *p = TabQuick;
    LaCity = makeLabel(p, "LaCity", QRect(4, 16, 96, 26));
    CB_city = makeCombo(p, "CB_city", QRect(102, 16, 120, 26), true, 14);
    LaBlock = makeLabel(p, "LaBlock", QRect(228, 16, 100, 26));
    CB_Block = makeCombo(p, "CB_Block", QRect(330, 16, 140, 26), true, 14);
    LaVillage = makeLabel(p, "LaVillage", QRect(4, 54, 96, 26));
    ED = makeEdit(p, "ED", QRect(102, 54, 120, 26));
    LaStreet = makeLabel(p, "LaStreet", QRect(228, 54, 100, 26));
    CB_Address = makeCombo(p, "CB_Address", QRect(330, 54, 140, 26), true, 30);
    CB_Address->setMaxVisibleItems(18);

    Ed1 = makeEdit(p, "Ed1", QRect(20, 96, 56, 26), 5);
    LaLane = makeLabel(p, "LaLane", QRect(78, 96, 20, 26), Qt::AlignLeft);
    Ed2 = makeEdit(p, "Ed2", QRect(106, 96, 56, 26), 5);
    LaAlley = makeLabel(p, "LaAlley", QRect(164, 96, 20, 26), Qt::AlignLeft);
    Ed3 = makeEdit(p, "Ed3", QRect(192, 96, 56, 26), 5);
    LaNumber = makeLabel(p, "LaNumber", QRect(250, 96, 20, 26), Qt::AlignLeft);
    Ed4 = makeEdit(p, "Ed4", QRect(278, 96, 40, 26), 3);
    LaFloor = makeLabel(p, "LaFloor", QRect(320, 96, 20, 26), Qt::AlignLeft);
    LaSub = makeLabel(p, "LaSub", QRect(346, 96, 20, 26));
    Ed5 = makeEdit(p, "Ed5", QRect(368, 96, 40, 26), 3);

    Ed6 = makeEdit(p, "Ed6", QRect(20, 140, 450, 28));
    // The composed address is capped at AddressBook::AddressWidth characters.
    Ed6->setMaxLength(AddressBook::AddressWidth);

    BtnAdd = makeButton(p, "BtnAdd", QRect(130, 196, 100, 40));
    BtnCancel = makeButton(p, "BtnCancel", QRect(258, 196, 100, 40));
    // The table stays empty until the first city change chooses one.
    m_quick = {CB_city, CB_Block, CB_Address, {}};
}

void TadrsF::buildMaintPage()
{
    QWidget *p = TabMaint;
    // Add: city, district; street, postal code.
    makePanel(p, QRect(2, 2, 479, 70));
    LaCity1 = makeLabel(p, "LaCity1", QRect(4, 6, 50, 26));
    ComboBox1 = makeCombo(p, "ComboBox1", QRect(56, 6, 100, 26), false);
    LaBlock1 = makeLabel(p, "LaBlock1", QRect(158, 6, 98, 26));
    ComboBox2 = makeCombo(p, "ComboBox2", QRect(258, 6, 130, 26), true, 14);
    LaStreet1 = makeLabel(p, "LaStreet1", QRect(4, 40, 50, 26));
    ComboBox3 = makeCombo(p, "ComboBox3", QRect(56, 40, 200, 26), true, 30);
    LaZip = makeLabel(p, "LaZip", QRect(258, 40, 78, 26));
    Edit1 = makeEdit(p, "Edit1", QRect(338, 40, 50, 26), 5);
    Button1 = makeButton(p, "Button1", QRect(394, 8, 82, 56));

    // Delete: city, district; street.
    makePanel(p, QRect(2, 76, 479, 70));
    LaCity2 = makeLabel(p, "LaCity2", QRect(4, 80, 50, 26));
    ComboBox4 = makeCombo(p, "ComboBox4", QRect(56, 80, 100, 26), false);
    LaBlock2 = makeLabel(p, "LaBlock2", QRect(158, 80, 98, 26));
    ComboBox5 = makeCombo(p, "ComboBox5", QRect(258, 80, 130, 26), false);
    LaStreet2 = makeLabel(p, "LaStreet2", QRect(4, 114, 50, 26));
    ComboBox6 = makeCombo(p, "ComboBox6", QRect(56, 114, 200, 26), false);
    Button2 = makeButton(p, "Button2", QRect(394, 82, 82, 56));

    // Rename: the address before on the left, the new names on the right.
    makePanel(p, QRect(2, 150, 479, 128));
    LaBefore = makeLabel(p, "LaBefore", QRect(102, 152, 130, 22), Qt::AlignLeft);
    LaBefore->setText(QStringLiteral("修改前地址"));
    LaAfter = makeLabel(p, "LaAfter", QRect(262, 152, 126, 22), Qt::AlignLeft);
    LaAfter->setText(QStringLiteral("修改後地址"));
    LaCity3 = makeLabel(p, "LaCity3", QRect(4, 178, 96, 26));
    ComboBox7 = makeCombo(p, "ComboBox7", QRect(102, 178, 150, 26), false);
    LaBlock3 = makeLabel(p, "LaBlock3", QRect(4, 212, 96, 26));
    ComboBox8 = makeCombo(p, "ComboBox8", QRect(102, 212, 150, 26), false);
    Edit2 = makeEdit(p, "Edit2", QRect(262, 212, 126, 26));
    Edit2->setMaxLength(14);
    LaStreet3 = makeLabel(p, "LaStreet3", QRect(4, 246, 96, 26));
    ComboBox9 = makeCombo(p, "ComboBox9", QRect(102, 246, 150, 26), false);
    Edit3 = makeEdit(p, "Edit3", QRect(262, 246, 126, 26));
    Edit3->setMaxLength(30);
    Button3 = makeButton(p, "Button3", QRect(394, 180, 82, 56));

    m_add = {ComboBox1, ComboBox2, ComboBox3, {}};
    m_delete = {ComboBox4, ComboBox5, ComboBox6, {}};
    m_rename = {ComboBox7, ComboBox8, ComboBox9, {}};
    // All four city boxes get the same city list with nothing selected. The Filling guard keeps
    // this from running cityChanged.
    const Filling quiet(m_filling);
    for (QComboBox *city : {CB_city, ComboBox1, ComboBox4, ComboBox7}) {
        city->addItems(AddressBook::cities());
        city->setCurrentIndex(-1);
    }
    // CB_city is the only editable city box, so only its typed text also needs clearing.
    CB_city->setEditText(QString());
}

void TadrsF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    AddressTaken = false;
    AddressResult.clear();
    // For a product without streets, every street control on both pages is hidden and disabled at
    // each showing.
    if (!AddressBook::hasStreets(m_productCode))
        hideStreetControls();
    CB_city->setFocus(Qt::OtherFocusReason);
}

void TadrsF::hideStreetControls()
{
    for (QWidget *w : std::initializer_list<QWidget *>{LaStreet, CB_Address, LaStreet1, ComboBox3, LaStreet2,
                                                       ComboBox6, LaStreet3, ComboBox9, Edit3}) {
        w->hide();
        w->setEnabled(false);
    }
}

// Clearing and adding items change the current text. Filling keeps those changes from reaching the
// handlers, and index -1 leaves no item chosen.
void TadrsF::fill(QComboBox *box, const QStringList &items)
{
    const Filling quiet(m_filling);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(QString());
}

void TadrsF::cityChanged(Section &s)
{
    {
        const Filling quiet(m_filling);
        // The district and street lists are always emptied first, so a city that yields no table
        // leaves both empty.
        fill(s.district, {});
        fill(s.street, {});
        if (&s == &m_rename) {
            Edit2->clear();
            Edit3->clear();
        }
        const QString city = text(s.city).trimmed();
        // The section's current table is passed along with the product code and the trimmed city.
        s.table = AddressBook::tableForCity(m_productCode, city, s.table);
        // A typed city before any city of the list was chosen has no table: its district list stays empty.
        if (!s.table.isEmpty())
            fill(s.district, m_book->districts(s.table, city));
    }
    // The follow-up runs outside the Filling scope. On the quick page it rebuilds Ed6; on a
    // maintenance page it rechecks the buttons.
    if (&s == &m_quick)
        FinallAdrs();
    else
        UpdateMaintButtons();
}

void TadrsF::districtChanged(Section &s)
{
    const bool quick = &s == &m_quick;
    // Only maintenance sections lose their street list up front. On the quick page, a city outside
    // the list leaves the old streets in place.
    if (!quick)
        fill(s.street, {});
    const QString city = text(s.city).trimmed();
    // Streets are fetched only for a city from the list and a product that has streets. The table
    // is looked up again from the current city first.
    if (AddressBook::cities().contains(city) && AddressBook::hasStreets(m_productCode)) {
        s.table = AddressBook::tableForCity(m_productCode, city, s.table);
        fill(s.street, m_book->streets(s.table, city, text(s.district)));
    }
    if (quick)
        FinallAdrs();
    else
        UpdateMaintButtons();
}

void TadrsF::FinallAdrs()
{
    const bool streets = AddressBook::hasStreets(m_productCode);
    // Without streets, the street box's text is left out even if it still holds some.
    Ed6->setText(AddressBook::compose({text(CB_city), text(CB_Block), ED->text(),
                                       streets ? text(CB_Address) : QString(), Ed1->text(), Ed2->text(),
                                       Ed3->text(), Ed4->text(), Ed5->text()}));
}

void TadrsF::BtnAddClick()
{
    // The text is passed through AddressBook::fitted before it is handed over.
    AddressResult = AddressBook::fitted(Ed6->text());
    accept();
    // AddressTaken is set after accept, still within this click handler.
    AddressTaken = true;
}

void TadrsF::UpdateMaintButtons()
{
    // Each button depends only on its own section's city, district and street texts.
    Button1->setEnabled(AddressBook::maintenanceReady(m_productCode, text(ComboBox1), text(ComboBox2), text(ComboBox3)));
    Button2->setEnabled(AddressBook::maintenanceReady(m_productCode, text(ComboBox4), text(ComboBox5), text(ComboBox6)));
    Button3->setEnabled(AddressBook::maintenanceReady(m_productCode, text(ComboBox7), text(ComboBox8), text(ComboBox9)));
}

void TadrsF::maintPageShown()
{
    {
        const Filling quiet(m_filling);
        // Cities are deselected and lists emptied quietly, so none of the cascades run. The
        // buttons are rechecked once, afterwards.
        for (Section *s : {&m_add, &m_delete, &m_rename}) {
            s->city->setCurrentIndex(-1);
            fill(s->district, {});
            fill(s->street, {});
        }
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
    }
    UpdateMaintButtons();
}

void TadrsF::addClick()
{
    // The section's table is the one chosen at its last city or district change. The texts are
    // passed as they stand.
    m_book->add(m_add.table, Edit1->text(), text(ComboBox1), text(ComboBox2), text(ComboBox3));
}

void TadrsF::deleteClick()
{
    m_book->remove(m_delete.table, text(ComboBox4), text(ComboBox5), text(ComboBox6));
}

void TadrsF::renameClick()
{
    m_book->rename(m_rename.table, text(ComboBox7), text(ComboBox8), text(ComboBox9), Edit2->text(), Edit3->text());
}

bool TadrsF::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on widgets are handled here; everything else goes to QDialog.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (plainEnter(key)) {
        FieldConventions::focusNextField(static_cast<QWidget *>(watched));
        return true;
    }
    // Esc closes only with no modifier besides the keypad one. For example, Shift+Esc passes on to
    // QDialog.
    if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TadrsF::done(int result)
{
    // Accept and reject both end here, so the connection is closed whichever way the dialog ends,
    // before the base class finishes.
    DD1.close();
    QDialog::done(result);
}

namespace {
// This appends a colon to the UTF-8 caption.
QString fieldLabel(const char *caption) { return QString::fromUtf8(caption) + u':'; }
} // namespace

void ShowAddressForm()
{
    // The results are cleared before the checks, so an early return or a throw leaves no earlier
    // address behind.
    AddressTaken = false;
    AddressResult.clear();
    if (!QFileInfo::exists(AddressBook::databaseFile(Settings.ProgramDir))) {
        MessageBox::warning(QStringLiteral("找不到commondb.mdb檔"));
        return;
    }
    // A recorded address-connection failure is raised as an AppError instead of opening the
    // dialog.
    if (DaM1 && !DaM1->AddressDsnFailure.isEmpty())
        throw AppError(DaM1->AddressDsnFailure);
    // The window title, tab texts and every caption are set in this setup callback, not in the
    // constructor.
    FormLifetime::execFreed(adrsF, factoryFrame(), [](TadrsF &f) {
        f.setWindowTitle(QStringLiteral("地址輸入"));
        f.PC1->setTabText(0, QStringLiteral("快速輸入"));
        f.PC1->setTabText(1, QStringLiteral("地址新增"));
        for (QLabel *l : {f.LaCity, f.LaCity1, f.LaCity2, f.LaCity3})
            l->setText(fieldLabel("縣/市"));
        for (QLabel *l : {f.LaBlock, f.LaBlock1, f.LaBlock2, f.LaBlock3})
            l->setText(fieldLabel("鄉/鎮/市/區"));
        for (QLabel *l : {f.LaStreet, f.LaStreet1, f.LaStreet2, f.LaStreet3})
            l->setText(fieldLabel("路/街"));
        f.LaVillage->setText(fieldLabel("村"));
        f.LaZip->setText(fieldLabel("郵遞區號"));
        f.LaLane->setText(QStringLiteral("巷"));
        f.LaAlley->setText(QStringLiteral("弄"));
        f.LaNumber->setText(QStringLiteral("號"));
        f.LaFloor->setText(QStringLiteral("樓"));
        f.LaSub->setText(QStringLiteral("之"));
        f.BtnAdd->setText(QStringLiteral("帶入"));
        f.BtnCancel->setText(QStringLiteral("離開"));
        f.Button1->setText(QStringLiteral("新增地址"));
        f.Button2->setText(QStringLiteral("刪除地址"));
        f.Button3->setText(QStringLiteral("修改地址"));
    });
}
