#pragma once
#include "ReportRun.h"

class QPainter;
class QPaintDevice;

namespace report {

// Paints one page of the render model. The painter's coordinates must be in points with the paper's
// top-left corner at 0,0 (see pointScale).
void paintReportPage(QPainter &painter, const RenderPage &page);

// The scale from points to the device's own units.
qreal pointScale(const QPaintDevice &device);

// Writes the whole report as PDF: into a temporary file beside `fileName`, renamed over it when complete,
// so that an existing file is replaced only by a whole new one; a symbolic link at `fileName` is
// replaced, never followed. False with `error` set when the file cannot be written.
bool writeReportPdf(ReportRun &run, const QString &fileName, QString *error = nullptr);

} // namespace report
