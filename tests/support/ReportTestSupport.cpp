/*
 * Helpers for report tests: they set global report state, answer the output choice and preview
 * dialogs through onNextModal, and measure rendered text. Settings, the desktop opener, the print
 * job and the tag filter are process globals, so endReportTest undoes what the setup helpers and a
 * report run change. The layout helpers rebuild where text is painted from measureText and
 * layoutDevice, so tests can compare positions and find overlaps.
 */
#include "ReportTestSupport.h"

#include "DataModuleFixture.h"
#include "ModalDriver.h"
#include "SourceTree.h"
#include "app/TMainF.h"
#include "core/MoneyRoutines.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "platform/DesktopOpen.h"
#include "platform/ui/ReportPreview.h"
#include "platform/report/ReportText.h"
#include "reports/ExcelLayer.h"
#include "reports/PrintChoice.h"
#include "reports/ReportLayoutAdapter.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/TPrintF.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace report;

void useReportSettings(int decimals)
{
    Settings.DateValue = 1;
    Settings.DateSep = QStringLiteral("/");
    // SetMoneyFormat is called after Decimals changes, so money formatting picks up the new count.
    Settings.Decimals = decimals;
    SetMoneyFormat();
}

void recordDesktopOpens(QStringList &opened)
{
    opened.clear();
    // The opener appends each path and returns true, so every open succeeds for the code under
    // test. `opened` must outlive the opener, which lasts until endReportTest or another setOpener
    // replaces it.
    DesktopOpen::setOpener([&opened](const QString &p) { return opened << p, true; });
}

void endReportTest()
{
    ExcelQuit(false);
    setReportPrintJob({});
    DesktopOpen::setOpener({});
    RepTagFilter.clear();
}

void useShippedLayoutFile(const QString &name)
{
    const QString target = QDir(Settings.ProgramDir).filePath(name);
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy does not overwrite, so a file already in the program folder stays as it is; the
    // copy's result is not checked.
    QFile::copy(sourceFile(QStringLiteral("dist/") + name), target);
}

void chooseReportOutput(int choice)
{
    // Registered before the report run shows PrintF. ChoiceNone presses cancel, and any value
    // other than screen, Excel or Word selects the printer.
    onNextModal("PrintF", [choice](QWidget *w) {
        auto &f = *qobject_cast<TPrintF *>(w);
        if (choice == ChoiceNone) {
            f.SBtnPrintCancel->click();
            return;
        }
        QRadioButton *b = choice == ChoiceScreen ? f.RBtScreen : choice == ChoiceExcel ? f.RBtExcel
                        : choice == ChoiceWord   ? f.RBtWord
                                                 : f.RBtToPrint;
        b->setChecked(true);
        f.SBtnEnter->click();
    });
}

void previewNextReport(std::function<void(ReportPreview &)> look)
{
    onNextModal("PrintF", [look = std::move(look)](QWidget *w) {
        auto &f = *qobject_cast<TPrintF *>(w);
        // The preview driver is set up inside the PrintF act, before Enter is clicked, so it is
        // already waiting when the preview opens. The preview is closed after `look`, so the
        // driver's close check passes.
        onNextModal("ReportPreview", [look](QWidget *p) {
            auto &preview = *qobject_cast<ReportPreview *>(p);
            look(preview);
            preview.close();
        });
        f.RBtScreen->setChecked(true);
        f.SBtnEnter->click();
    });
}

int textLeftPixels(ReportDefinition &def, const QString &item)
{
    const ReportItem *i = findReportItem(def, item);
    if (!i)
        return -1;
    // The item's own font is used only when fontSet is true, and the advance is the whole text on
    // one line. With a rect from 100 to 200 and an advance of 40, right alignment gives 160 and
    // centring gives 130, before conversion to pixels.
    const qreal advance = QFontMetricsF(i->fontSet ? i->font : def.font, layoutDevice()).horizontalAdvance(i->text);
    if (i->alignment & Qt::AlignRight)
        return reportPixels(i->rect.right() - advance);
    if (i->alignment & Qt::AlignHCenter)
        return reportPixels(i->rect.center().x() - advance / 2);
    return reportPixels(i->rect.left());
}

QStringList bandTexts(const RenderBand &band)
{
    QStringList texts;
    for (const RenderItem &i : band.items)
        if (i.kind == ReportItem::Kind::Text)
            texts << i.text;
    return texts;
}

QStringList bandLines(const RenderPage &page, BandKind kind)
{
    QStringList lines;
    for (const RenderBand &b : page.bands)
        if (b.kind == kind)
            lines << bandTexts(b).join(u'|');
    return lines;
}

std::unique_ptr<TMainF> openMainWindow(DataModuleFixture &fx)
{
    auto main = std::make_unique<TMainF>();
    main->FormCreate();
    main->show();
    fx.boxes.clear();
    // Boxes shown while the window starts are forgotten, so a test sees only its own.
    return main;
}

void triggerMenuItem(TMainF &main, const QString &item)
{
    auto *action = main.findChild<QAction *>(item);
    // When the action is missing, QVERIFY2 records the failure and returns from this helper only;
    // the caller keeps running.
    QVERIFY2(action, qPrintable(item));
    action->trigger();
}

QRectF paintedTextBox(const RenderItem &item)
{
    const TextStyle style{item.font, item.colour, item.alignment, item.wordWrap, item.richText};
    const TextMeasure m = measureText(item.text, style, item.rect.width());
    qreal left = item.rect.left();
    if (item.alignment & Qt::AlignRight)
        left = item.rect.right() - m.width;
    else if (item.alignment & Qt::AlignHCenter)
        left = item.rect.center().x() - m.width / 2;
    qreal top = item.rect.top();
    const qreal spare = item.rect.height() - m.height;
    // The text moves down only when it is shorter than its cell: in a cell 20 high, text 12 high
    // moves 4 when centred and 8 when bottom-aligned. Overflowing text stays at the top.
    if (spare > 0 && (item.alignment & Qt::AlignVCenter))
        top += spare / 2;
    else if (spare > 0 && (item.alignment & Qt::AlignBottom))
        top += spare;
    // The height is cut at the item's bottom, so text overflowing below the cell does not count
    // toward overlaps.
    return QRectF(left, top, m.width, std::min(m.height, item.rect.bottom() - top));
}

QString strayText(const RenderPage &page)
{
    QList<std::pair<QString, QRectF>> painted;
    for (const RenderBand &b : page.bands) {
        // Page header and footer items are skipped, both for the cell check and as partners in the
        // overlap check.
        if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter)
            continue;
        for (const RenderItem &i : b.items) {
            if (i.kind != ReportItem::Kind::Text || i.text.isEmpty())
                continue;
            const QRectF box = paintedTextBox(i);
            // Half a pixel of slack on each side absorbs rounding in the measured width.
            if (box.left() < i.rect.left() - 0.5 || box.right() > i.rect.right() + 0.5)
                return i.text + QStringLiteral(": outside its cell");
            // Each text is compared with every earlier text on the page, across bands, ignoring
            // overlaps of half a pixel or less either way; the first clash is returned.
            for (const auto &[text, other] : painted) {
                const QRectF both = box.intersected(other);
                if (both.width() > 0.5 && both.height() > 0.5)
                    return i.text + QStringLiteral(" over ") + text;
            }
            painted.append({i.text, box});
        }
    }
    return {};
}
