/*
 * Edits the report settings in a non-modal window: the report printer, row lines and shading, and
 * the input method. FormShow refills every control from Settings on each requested show. It does
 * so under signal blockers, so the refill does not count as a change. From then on each user
 * change goes straight to its setter. The button, Alt+E and a right-click on the bare form or the
 * printer group all close the window through FieldConventions::closeForm. Enter never acts on a
 * control here; it only moves the focus on.
 */
#include "TPrintSetF.h"

#include "core/ProgramSettings.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "platform/Printers.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "reports/ReportPrintSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>

QPointer<TPrintSetF> PrintSetF;

TPrintSetF::TPrintSetF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrintSetF"));
    FormLifetime::setPlace(this, FormLifetime::Place::DesktopCentre);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 330);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    GroupBoxPrinter = new QGroupBox(this);
    GroupBoxPrinter->setObjectName(QStringLiteral("GroupBoxPrinter"));
    GroupBoxPrinter->setGeometry(10, 8, 400, 100);
    GroupBoxAll = new QGroupBox(GroupBoxPrinter);
    GroupBoxAll->setObjectName(QStringLiteral("GroupBoxAll"));
    GroupBoxAll->setGeometry(10, 24, 380, 64);
    LaAll = new QLabel(GroupBoxAll);
    LaAll->setObjectName(QStringLiteral("LaAll"));
    LaAll->setGeometry(10, 28, 70, 24);
    CBPRINT4 = new QComboBox(GroupBoxAll);
    CBPRINT4->setObjectName(QStringLiteral("CBPRINT4"));
    CBPRINT4->setGeometry(82, 26, 288, 26);
    // Editable with NoInsert: a typed name is used as text but never added to the list.
    CBPRINT4->setEditable(true);
    CBPRINT4->setInsertPolicy(QComboBox::NoInsert);

    GroupBoxLine = new QGroupBox(this);
    GroupBoxLine->setObjectName(QStringLiteral("GroupBoxLine"));
    GroupBoxLine->setGeometry(10, 114, 400, 60);
    CHB_Data_U = new QCheckBox(GroupBoxLine);
    CHB_Data_U->setObjectName(QStringLiteral("CHB_Data_U"));
    CHB_Data_U->setGeometry(20, 26, 170, 24);
    CHB_Data_P = new QCheckBox(GroupBoxLine);
    CHB_Data_P->setObjectName(QStringLiteral("CHB_Data_P"));
    CHB_Data_P->setGeometry(210, 26, 170, 24);

    GroupBox5 = new QGroupBox(QStringLiteral("輸入法設定(只在XP有效)"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setGeometry(10, 180, 400, 64);
    UseIme = new QComboBox(GroupBox5);
    UseIme->setObjectName(QStringLiteral("UseIme"));
    UseIme->setGeometry(20, 26, 360, 26);

    SBtnCLOSE = makeSpeedButton(this, "SBtnCLOSE", QStyle::SP_DialogCloseButton, QRect(320, 254, 80, 60),
                                QStringLiteral("[Alt]+[E]"));

    // clicked fires only for user clicks, so the setChecked calls in FormShow do not write the
    // settings.
    connect(CHB_Data_U, &QCheckBox::clicked, this, guard([this] { CHB_Data_UClick(); }));
    connect(CHB_Data_P, &QCheckBox::clicked, this, guard([this] { CHB_Data_PClick(); }));
    // Typing and choosing from the list both change the text.
    connect(CBPRINT4, &QComboBox::editTextChanged, this, guard([this] { CBPRINT4Change(); }));
    // Blocked during FormShow, so only the user's own choice reaches UseImeChange.
    connect(UseIme, &QComboBox::currentIndexChanged, this, guard([this] { UseImeChange(); }));
    connect(SBtnCLOSE, &QToolButton::clicked, this, [this] { SBtnCLOSEClick(); });

    // The form sees keys before its controls.
    installEventFilter(this);
    // The line editor is watched as well, because keys typed in the editable box reach the editor,
    // not the box.
    for (QWidget *w : {static_cast<QWidget *>(CBPRINT4), static_cast<QWidget *>(CBPRINT4->lineEdit()),
                       static_cast<QWidget *>(CHB_Data_U), static_cast<QWidget *>(CHB_Data_P),
                       static_cast<QWidget *>(UseIme)})
        w->installEventFilter(this);
}

void TPrintSetF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show, such as restoring the window, keeps the controls as they are.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TPrintSetF::FormShow()
{
    // Only the value 1 counts as on; any other stored value shows unchecked.
    CHB_Data_P->setChecked(Settings.DataP == 1);
    CHB_Data_U->setChecked(Settings.DataU == 1);
    {
        // Blocked so that clearing and refilling do not fire editTextChanged and write a printer
        // setting.
        const QSignalBlocker quiet(CBPRINT4);
        CBPRINT4->clear();
        CBPRINT4->addItems(systemPrinterNames());
        // A stored index past the list, for example 3 with two printers, selects nothing, and the
        // text is then emptied.
        CBPRINT4->setCurrentIndex(Settings.Print4PrinterIndex < CBPRINT4->count() ? Settings.Print4PrinterIndex : -1);
        if (CBPRINT4->currentIndex() < 0)
            CBPRINT4->setEditText(QString());
    }
    {
        const QSignalBlocker quiet(UseIme);
        UseIme->clear();
        FillImeList(UseIme);
        // The first name matching the stored one, ignoring case, is chosen; no match leaves
        // nothing selected and the stored name untouched.
        int chosen = -1;
        for (int i = 0; i < UseIme->count() && chosen < 0; ++i)
            if (UseIme->itemText(i).compare(Settings.ImeName, Qt::CaseInsensitive) == 0)
                chosen = i;
        UseIme->setCurrentIndex(chosen);
    }
}

void TPrintSetF::CHB_Data_UClick() { setReportRowLines(CHB_Data_U->isChecked()); }

void TPrintSetF::CHB_Data_PClick() { setReportRowShading(CHB_Data_P->isChecked()); }

// reportPrinterIndex gets the whole list, the current index and the text, and from them works out
// the index stored with the name.
void TPrintSetF::CBPRINT4Change()
{
    QStringList printers;
    for (int i = 0; i < CBPRINT4->count(); ++i)
        printers << CBPRINT4->itemText(i);
    const QString text = CBPRINT4->currentText();
    setReportPrinter(reportPrinterIndex(printers, CBPRINT4->currentIndex(), text), text);
}

void TPrintSetF::UseImeChange()
{
    // Index -1, as with an empty list, writes nothing.
    if (UseIme->currentIndex() >= 0)
        setInputMethodName(UseIme->currentText());
}

void TPrintSetF::SBtnCLOSEClick() { FieldConventions::closeForm(this); }

void TPrintSetF::mousePressEvent(QMouseEvent *event)
{
    // Presses that no control takes reach the form; only its bare background and the printer group
    // close it.
    QWidget *under = childAt(event->position().toPoint());
    // Right button only; any other press goes on as usual.
    if (event->button() == Qt::RightButton && (!under || under == GroupBoxPrinter)) {
        SBtnCLOSEClick();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool TPrintSetF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Alt+E with no other modifier closes, from the form or any watched control.
    if (key->key() == Qt::Key_E && onlyAlt(key)) {
        SBtnCLOSEClick();
        return true;
    }
    // Enter and keypad Enter are always consumed here; they never toggle a box or pick a list
    // entry.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The printer box's editor is part of the box.
        QWidget *field = watched == CBPRINT4->lineEdit() ? CBPRINT4 : qobject_cast<QWidget *>(watched);
        // A null or non-widget source, or the form itself, only swallows the key.
        if (field && field != this)
            FieldConventions::focusNextField(field);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TPrintSetF *ShowPrintSetForm()
{
    return FormLifetime::showMdiChild(PrintSetF, factoryArea(), [](TPrintSetF &f) {
        f.setWindowTitle(uiText(Txt::ReportSetup));
        f.GroupBoxPrinter->setTitle(uiText(Txt::PlainReportSetup));
        f.GroupBoxAll->setTitle(uiText(Txt::FullSheet));
        f.LaAll->setText(uiText(Txt::Printer) + uiText(Txt::LabelJoiner));
        f.GroupBoxLine->setTitle(uiText(Txt::ReportRowSeparation));
        f.CHB_Data_U->setText(uiText(Txt::SeparateRowsByLines));
        f.CHB_Data_P->setText(uiText(Txt::SeparateRowsByShading));
        setButtonCaption(f.SBtnCLOSE, uiText(Txt::ButtonExit));
        f.SBtnCLOSE->setToolTip(QStringLiteral("[Alt]+[E]"));
    });
}
