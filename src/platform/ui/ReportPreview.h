#pragma once
#include "platform/report/ReportRun.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QTimer;
class QToolButton;

// Prints a pass of the report on the printer: the printer takes the report's page, and the render
// model, which carries its margins, is painted from the paper's corner. A progress window shows the
// pages printed and can stop the print-out (not a failure). False when the printer cannot be started.
bool printReport(report::ReportRun &run, QPrinter &printer);
bool printReport(const report::ReportDefinition &definition, QPrinter &printer);
// What a print-out that could not start tells: the printer it was sent to, or that there is none.
QString printFailedText(const QString &printerName);

// The preview's button texts (also their tool tips).
struct ReportPreviewTexts {
    QString print = QStringLiteral("列印");
    QString firstPage = QStringLiteral("第一頁");
    QString previousPage = QStringLiteral("上一頁");
    QString nextPage = QStringLiteral("下一頁");
    QString lastPage = QStringLiteral("最後一頁");
    QString save = QStringLiteral("存檔");
    QString zoomFit = QStringLiteral("整頁顯示");
    QString zoom100 = QStringLiteral("100%顯示");
    QString zoomWidth = QStringLiteral("依頁寬顯示");
    QString close = QStringLiteral("關閉");
};

// The screen preview of a report: one page at a time, fitted to the window, at its size or to its
// width; printing and saving as PDF each make a pass of their own. Pages are laid out as they are
// needed, the rest while the window waits, and the page count follows.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    using Texts = ReportPreviewTexts;
    enum class Zoom { FitPage, Actual, FitWidth };

    // `printer` is the report printer (may be null: printing is then not offered); it must outlive
    // the preview.
    explicit ReportPreview(report::ReportDefinition definition, QPrinter *printer = nullptr,
                           QWidget *parent = nullptr, const Texts &texts = Texts());
    ~ReportPreview() override;

    int currentPage() const;   // 0-based
    int knownPageCount() const; // pages laid out so far; the whole count once complete
    bool pageCountComplete() const;
    Zoom zoom() const;
    qreal zoomFactor() const;  // screen pixels per point
    const report::RenderPage &shownPage() const;

    void showPage(int index);
    void setZoom(Zoom zoom);
    void printToPrinter();
    void saveAsPdf();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void continuePagination();
    void updateState();
    void applyZoom();

    report::ReportDefinition definition_;
    std::unique_ptr<report::ReportRun> run_;
    QPrinter *printer_;
    report::RenderPage page_;
    int current_ = 0;
    Zoom zoom_ = Zoom::FitPage;
    qreal factor_ = 1;
    QScrollArea *scroll_;
    class PageView;
    PageView *view_;
    QLabel *pageLabel_;
    QToolButton *first_, *previous_, *next_, *last_, *fitPage_, *actual_, *fitWidth_, *print_, *save_, *close_;
    QTimer *paginator_;
};
