/*
 * Printing, PDF saving and the preview dialog for a report definition. The preview owns one
 * ReportRun that is paginated lazily: showPage() paginates only as far as the page it is asked
 * for, and a zero-interval timer carries on in 30 ms slices until the run is complete.
 * updateState() keeps the page label and the paging buttons in step with the pages known so far.
 * The zoom is a mode that applyZoom() turns into a factor from the paper size and the viewport;
 * PageView paints the shown page at that factor. Printing and saving each build a fresh ReportRun
 * from the definition.
 */
#include "ReportPreview.h"

#include "platform/report/ReportPaint.h"
#include "platform/ui/MessageBox.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace report;

// Returns false only when the painter cannot begin on the printer or fails to end; a cancelled
// print returns true.
bool printReport(ReportRun &run, QPrinter &printer)
{
    // The layout carries the full-page mode: set apart, a page layout set after it would undo it and
    // the margins would come twice.
    QPageLayout layout = run.definition().page;
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The painter is scaled once, by the factor pointScale() gives for this printer, so every page
    // is painted at the same scale.
    const qreal scale = pointScale(printer);
    painter.scale(scale, scale);
    const int pages = run.pageCount();
    // A long print-out shows how far it is and can be stopped; the rest of the program waits meanwhile.
    QProgressDialog progress(QStringLiteral("列印中…"), QStringLiteral("取消"), 0, pages);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("列印"));
    progress.setWindowModality(Qt::ApplicationModal);
    // The dialog appears only when printing lasts longer than half a second.
    progress.setMinimumDuration(500);
    for (int n = 0; n < pages; ++n) {
        // On an application-modal progress dialog, setValue() processes pending events; that is
        // how a click on Cancel gets through before wasCanceled() is checked.
        progress.setValue(n);
        if (progress.wasCanceled()) {
            // Stopped by the user: nothing failed.
            printer.abort();
            painter.end();
            return true;
        }
        // The first page draws on the page begin() opened, so no blank leading sheet comes out.
        if (n > 0)
            printer.newPage();
        paintReportPage(painter, run.page(n));
    }
    progress.setValue(pages);
    return painter.end();
}

QString printFailedText(const QString &printerName)
{
    // An empty printer name means no printer was available, and the text says so instead of naming
    // one.
    return QStringLiteral("無法列印：%1").arg(printerName.isEmpty() ? QStringLiteral("沒有可用的印表機。") : printerName);
}

// A fresh run each time, so printing shares no pagination state with any preview.
bool printReport(const ReportDefinition &definition, QPrinter &printer)
{
    ReportRun run(definition);
    return printReport(run, printer);
}

// The page on white paper with a thin border, at the preview's zoom.
class ReportPreview::PageView : public QWidget {
public:
    explicit PageView(ReportPreview *preview) : QWidget(preview), preview_(preview) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        // Shrinking by one pixel keeps the right and bottom border lines inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The page is painted in paper units, and this scale is what makes the widget's size match
        // applyZoom()'s.
        const qreal s = preview_->zoomFactor();
        p.scale(s, s);
        paintReportPage(p, preview_->shownPage());
    }

private:
    ReportPreview *preview_;
};

namespace {

// The window frame around the client area: the main window's own frame when it shows one all round,
// else room for borders and a title bar.
QMargins frameAround(const QWidget *parent)
{
    // The frame is measured only on a visible main window, and used only if all four sides are
    // positive. For example, a frame at (100,70) with the client area at (105,100) gives left 5
    // and top 30.
    if (parent && parent->window()->isVisible()) {
        const QWidget *main = parent->window();
        const QRect frame = main->frameGeometry(), client = main->geometry();
        const QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
        if (m.left() > 0 && m.top() > 0 && m.right() > 0 && m.bottom() > 0)
            return m;
    }
    return {5, 35, 5, 5};
}

QRect freeArea(const QWidget *parent)
{
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // An invalid rectangle when no screen is found; every caller checks isValid() before using it.
    return screen ? screen->availableGeometry() : QRect();
}

QToolButton *button(QWidget *parent, QLayout *row, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Clicking a button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    row->addWidget(b);
    return b;
}

} // namespace

ReportPreview::ReportPreview(ReportDefinition definition, QPrinter *printer, QWidget *parent, const Texts &texts)
    : QDialog(parent), definition_(std::move(definition)), printer_(printer)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    fitPage_ = button(bar, row, "fitPageButton", texts.zoomFit);
    actual_ = button(bar, row, "zoom100Button", texts.zoom100);
    fitWidth_ = button(bar, row, "fitWidthButton", texts.zoomWidth);
    first_ = button(bar, row, "firstPageButton", texts.firstPage);
    previous_ = button(bar, row, "previousPageButton", texts.previousPage);
    next_ = button(bar, row, "nextPageButton", texts.nextPage);
    last_ = button(bar, row, "lastPageButton", texts.lastPage);
    print_ = button(bar, row, "printButton", texts.print);
    save_ = button(bar, row, "saveButton", texts.save);
    close_ = button(bar, row, "closeButton", texts.close);
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    row->addWidget(pageLabel_);
    row->addStretch(1);
    outer->addWidget(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(this);
    scroll_->setWidget(view_);
    outer->addWidget(scroll_, 1);

    // Only the zoom buttons are checkable. A click on the checked one unchecks it, and
    // updateState() checks it again, so exactly one always shows the current mode.
    for (QToolButton *b : {fitPage_, actual_, fitWidth_})
        b->setCheckable(true);
    connect(fitPage_, &QToolButton::clicked, this, [this] { setZoom(Zoom::FitPage); });
    connect(actual_, &QToolButton::clicked, this, [this] { setZoom(Zoom::Actual); });
    connect(fitWidth_, &QToolButton::clicked, this, [this] { setZoom(Zoom::FitWidth); });
    connect(first_, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QToolButton::clicked, this, [this] { showPage(current_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { showPage(current_ + 1); });
    // The last page's index is known only once every page is paginated, so this may take a while
    // on a long report.
    connect(last_, &QToolButton::clicked, this, [this] {
        run_->paginateAll();
        showPage(run_->pageCount() - 1);
    });
    connect(print_, &QToolButton::clicked, this, &ReportPreview::printToPrinter);
    connect(save_, &QToolButton::clicked, this, &ReportPreview::saveAsPdf);
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    // The paging keys act as the page buttons (a disabled one does nothing), wherever the focus is; the
    // page's scroll area would take PgUp and PgDn for itself.
    const std::pair<QToolButton *, Qt::Key> pagingKeys[] = {
        {first_, Qt::Key_Home}, {previous_, Qt::Key_PageUp}, {next_, Qt::Key_PageDown}, {last_, Qt::Key_End}};
    for (const auto &[button, key] : pagingKeys) {
        auto *shortcut = new QShortcut(this);
        // Ctrl with the key works too, e.g. Ctrl+End for the last page.
        shortcut->setKeys({QKeySequence(key), QKeySequence(Qt::CTRL | key)});
        // The shortcut works while the focus is anywhere inside the dialog, including the scroll
        // area.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
    print_->setEnabled(printer_ != nullptr);

    paginator_ = new QTimer(this);
    // An interval of zero fires whenever the event loop is idle, so pagination runs between user
    // events.
    paginator_->setInterval(0);
    connect(paginator_, &QTimer::timeout, this, &ReportPreview::continuePagination);

    run_ = std::make_unique<ReportRun>(definition_);
    // The design size, as far as the screen's free area takes it with the frame: a page fitted to the
    // window shows whole, and its scroll bars stay on screen.
    const QRect area = freeArea(parent);
    const QMargins frame = frameAround(parent);
    // For example, a free area of 1366x728 with the fallback frame 5/35/5/5 leaves 1356x688, so
    // the dialog gets 900x688; on a 1920x1040 area it keeps 900x1000.
    resize(area.isValid() ? QSize(900, 1000).boundedTo(area.marginsRemoved(frame).size()) : QSize(900, 1000));
    // The first page is paginated before setZoom(), which needs the run's page size.
    showPage(0);
    if (!run_->isComplete())
        paginator_->start();
    // The viewport is not laid out yet here; resizeEvent() applies the fit again once it is.
    setZoom(Zoom::FitPage);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::currentPage() const { return current_; }
int ReportPreview::knownPageCount() const { return run_->pagesReady(); }
bool ReportPreview::pageCountComplete() const { return run_->isComplete(); }
ReportPreview::Zoom ReportPreview::zoom() const { return zoom_; }
qreal ReportPreview::zoomFactor() const { return factor_; }
const RenderPage &ReportPreview::shownPage() const { return page_; }

void ReportPreview::showPage(int index)
{
    // Paginates up to the asked page, then clamps to the pages that exist. If 3 pages are ready
    // and the run is complete, index 5 becomes 2, and -1 becomes 0. With no pages ready, max(0,
    // -1) keeps the index at 0.
    run_->paginateTo(index + 1);
    index = std::clamp(index, 0, std::max(0, run_->pagesReady() - 1));
    current_ = index;
    page_ = run_->page(index);
    updateState();
    view_->update();
}

void ReportPreview::continuePagination()
{
    // Short slices keep the window answering; texts that show the page count are redrawn at the end.
    if (run_->paginateFor(std::chrono::milliseconds(30))) {
        paginator_->stop();
        // Once pagination is done, the shown page is fetched again so that texts showing the page
        // count are redrawn with the final total.
        page_ = run_->page(current_);
        view_->update();
    }
    updateState();
}

void ReportPreview::updateState()
{
    const int known = run_->pagesReady();
    // A "+" marks a count still growing, e.g. "2 / 14+" while pages beyond 14 are unknown.
    pageLabel_->setText(run_->isComplete() ? QStringLiteral("%1 / %2").arg(current_ + 1).arg(known)
                                           : QStringLiteral("%1 / %2+").arg(current_ + 1).arg(known));
    first_->setEnabled(current_ > 0);
    previous_->setEnabled(current_ > 0);
    // While pagination is incomplete, Next and Last stay enabled even on the last known page.
    const bool more = current_ + 1 < known || !run_->isComplete();
    next_->setEnabled(more);
    last_->setEnabled(more);
    fitPage_->setChecked(zoom_ == Zoom::FitPage);
    actual_->setChecked(zoom_ == Zoom::Actual);
    fitWidth_->setChecked(zoom_ == Zoom::FitWidth);
}

void ReportPreview::setZoom(Zoom zoom)
{
    zoom_ = zoom;
    applyZoom();
    updateState();
}

void ReportPreview::applyZoom()
{
    const QSizeF paper = run_->pageSize();
    // Paper size is treated as points, 72 to the inch: at 96 dpi, actual size is 96 / 72 ≈ 1.33.
    const qreal actual = logicalDpiX() / 72.0;
    // Keeps 8 pixels of dark background around a fitted page.
    const QSize room = scroll_->maximumViewportSize() - QSize(8, 8);
    const qreal bar = scroll_->verticalScrollBar()->sizeHint().width();
    switch (zoom_) {
    case Zoom::Actual: factor_ = actual; break;
    // The smaller ratio wins: a room of 792x1100 and an A4 page of 595x842 give min(1.331, 1.306)
    // = 1.306.
    case Zoom::FitPage: factor_ = std::min(room.width() / paper.width(), room.height() / paper.height()); break;
    // The vertical scroll bar's width is set aside, since a page fitted to the width is usually
    // taller than the room and scrolls.
    case Zoom::FitWidth: factor_ = (room.width() - bar) / paper.width(); break;
    }
    // A tiny or negative room never yields a zero or negative page size.
    factor_ = std::max(factor_, 0.05);
    view_->resize(qRound(paper.width() * factor_), qRound(paper.height() * factor_));
    view_->update();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event); // centred on its parent
    // A show coming from the window system, such as a restore, does not move the window again.
    if (event->spontaneous())
        return;
    // Then moved into the screen's free area, frame and all.
    const QRect area = freeArea(parentWidget());
    if (!area.isValid())
        return;
    QRect frame = geometry().marginsAdded(frameAround(parentWidget()));
    // The right and bottom edges are pulled in first, then left and top, so a dialog larger than
    // the free area keeps its top-left corner on screen.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    move(frame.topLeft());
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Actual size does not depend on the window, so only the fitted modes follow a resize.
    if (zoom_ != Zoom::Actual)
        applyZoom();
}

void ReportPreview::printToPrinter()
{
    // With no printer, the print button is disabled and this does nothing.
    if (!printer_)
        return;
    // The preview's own pass first runs to its end, so that what the print pass counts (the shading
    // turns) starts after the preview's last row.
    run_->paginateAll();
    // The run is complete now, so the slice timer has nothing left to do.
    paginator_->stop();
    updateState();
    if (!printReport(definition_, *printer_))
        MessageBox::error(printFailedText(printer_->printerName()));
}

void ReportPreview::saveAsPdf()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("reportSaveDialog"));
    // Uses Qt's own file dialog rather than the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // A cancelled dialog or no chosen file saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A fresh run, so the PDF is paginated from the start, independent of the preview's run.
    ReportRun run(definition_);
    QString error;
    if (!writeReportPdf(run, dialog.selectedFiles().first(), &error))
        MessageBox::error(error);
}
