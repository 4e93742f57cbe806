#include "Tsetrepcol.h"

#include "core/forms/CashGB.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "reports/ReportColumnWidths.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRunState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

QPointer<Tsetrepcol> setrepcol;

namespace {
// The grid has a fixed width; columns wider than it in total scroll sideways, which is why the
// scroll bar's height is reserved below.
constexpr int GridWidth = 718;
} // namespace

Tsetrepcol::Tsetrepcol(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("setrepcol"));
    FormLifetime::setPlace(this, FormLifetime::Place::DesktopCentre);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    // Read first: a damaged file leaves no half-built dialog behind.
    m_layout = std::make_unique<ReportColumnWidths>(reportLayoutPath(ReportIniName));
    const QStringList titles = m_layout->titles();

    // One column per title; an empty title list gives a grid with no columns.
    StringGrid1 = new QTableWidget(1, int(titles.size()), this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(titles);
    StringGrid1->verticalHeader()->hide();
    // The cells only show numbers; widths change by dragging column edges, not by typing.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView *header = StringGrid1->horizontalHeader();
    // Zero-width columns are allowed, matching the floor of 0 in setColumnWidths.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Header clicks are off, so a press on a header does not select its column.
    header->setSectionsClickable(false);
    for (int c = 0; c < StringGrid1->columnCount(); ++c) {
        auto *cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGrid1->setItem(0, c, cell);
    }
    // The height covers the header, the one row, both frame edges and a horizontal scroll bar, so
    // the row stays visible when the bar appears.
    StringGrid1->setFixedSize(GridWidth, header->sizeHint().height() + StringGrid1->rowHeight(0)
                                             + 2 * StringGrid1->frameWidth() + StringGrid1->horizontalScrollBar()->sizeHint().height());
    // A drag of a column edge ends with the button released over the header.
    header->viewport()->installEventFilter(this);
    StringGrid1->viewport()->installEventFilter(this);

    auto makeButton = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Not auto-default, so Enter does not press one of these buttons by itself.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 32);
        return b;
    };
    BitBtn1 = makeButton("BitBtn1");
    BitBtn3 = makeButton("BitBtn3");
    BitBtn2 = makeButton("BitBtn2");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addWidget(StringGrid1);
    main->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, guard([this] { BitBtn1Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guard([this] { GetINIValue(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guard([this] { BitBtn2Click(); }));

    // Opens on the stored user widths, as the middle button would reload them.
    GetINIValue();
}

Tsetrepcol::~Tsetrepcol() = default;

QList<int> Tsetrepcol::columnWidths() const
{
    QList<int> widths;
    for (int c = 0; c < StringGrid1->columnCount(); ++c)
        widths << StringGrid1->columnWidth(c);
    return widths;
}

void Tsetrepcol::setColumnWidths(const QList<int> &widths)
{
    for (int c = 0; c < StringGrid1->columnCount() && c < widths.size(); ++c)
        StringGrid1->setColumnWidth(c, std::max(widths[c], 0));
}

void Tsetrepcol::GetINIValue()
{
    setColumnWidths(m_layout->userWidths());
    ShowColWidth();
}

void Tsetrepcol::BitBtn1Click()
{
    setColumnWidths(m_layout->defaultWidths());
    ShowColWidth();
}

void Tsetrepcol::ShowColWidth()
{
    // Every column has its cell, made in the constructor, so item never returns null here.
    for (int c = 0; c < StringGrid1->columnCount(); ++c)
        StringGrid1->item(0, c)->setText(QString::number(StringGrid1->columnWidth(c)));
}

void Tsetrepcol::CalLastWidth()
{
    // The current widths pass through fitColumnWidths, and its answer replaces them in the grid.
    setColumnWidths(fitColumnWidths(columnWidths()));
    ShowColWidth();
}

void Tsetrepcol::BitBtn2Click()
{
    // Saves exactly the widths the grid holds, then closes as accepted.
    m_layout->saveUserWidths(columnWidths());
    accept();
}

bool Tsetrepcol::eventFilter(QObject *watched, QEvent *event)
{
    // Any release over either viewport, not only one that ends a drag, refreshes and refits the
    // widths.
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == StringGrid1->viewport() || watched == StringGrid1->horizontalHeader()->viewport())) {
        guarded([this] {
            ShowColWidth();
            CalLastWidth();
        });
    }
    // Passed on, so the release still reaches the grid and its header.
    return QDialog::eventFilter(watched, event);
}

void ShowColumnWidthDialog()
{
    // Captions are set on every run, because the dialog is created anew and freed afterwards.
    FormLifetime::execFreed(setrepcol, factoryFrame(), [](Tsetrepcol &f) {
        f.setWindowTitle(QStringLiteral("報表明細欄寬設定"));
        f.BitBtn1->setText(QStringLiteral("系統預設值"));
        f.BitBtn3->setText(QStringLiteral("上一次設定值"));
        f.BitBtn2->setText(QStringLiteral("儲存"));
    });
}
