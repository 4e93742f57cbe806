/*
 * Builds a fixed-size about dialog: two centred labels, a raised horizontal line and one button
 * that closes it. ShowAboutForm fills in all the texts and runs the dialog modally over the active
 * window through FormLifetime::execFreed, which also frees it when it closes.
 */
#include "TaboutF.h"

#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

// Tracks the dialog while it exists.
QPointer<TaboutF> aboutF;

TaboutF::TaboutF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutF"));
    setFixedSize(306, 221);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(16);
    setFont(f);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 30, 274, 24);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 74, 274, 24);
    for (QLabel *l : {Label1, Label2})
        l->setAlignment(Qt::AlignCenter);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Raised);
    Bevel1->setGeometry(10, 128, 286, 4);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(115, 160, 75, 30);
    // close() ends the modal run that ShowAboutForm starts.
    connect(Button1, &QPushButton::clicked, this, guard([this] { Button1Click(); }));
}

void TaboutF::Button1Click() { close(); }

void ShowAboutForm()
{
    FormLifetime::execFreed(aboutF, QApplication::activeWindow(), [](TaboutF &form) {
        // The texts are set here, not in the constructor, so a new dialog has no text until
        // ShowAboutForm fills it.
        form.setWindowTitle(QStringLiteral("關於"));
        form.Label1->setText(QStringLiteral("沃斯科技"));
        form.Label2->setText(QStringLiteral("瑞禾[乙型版]－流水帳記帳管理系統"));
        form.Button1->setText(QStringLiteral("離開"));
    });
}
