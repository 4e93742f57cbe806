#pragma once
#include "UiTextIds.h"

#include <QList>
#include <QString>

#include <functional>

// The numbered user-interface texts. Texts keep their "\r" breaks as stored; a two-line button caption
// ("新增\rAlt+A") goes to setButtonCaption whole.

// The text of a number, looked up at every call; an empty string for a number that holds no text.
QString uiText(int number);
// The text as a label, hint or message shows it: "\r" breaks become line breaks.
QString uiTextShown(int number);
// The caption of a label beside an edit field: the field's text followed by the joiner ":".
QString uiLabelCaption(int number);

// Display labels of the shared datasets' fields, given once while the data module starts.
struct FieldLabel {
    const char *dataset;
    const char *field;
    int text;
};
using FieldLabelSetter = std::function<void(const QString &dataset, const QString &field, const QString &label)>;

// Every entry of the data module's labels, in dataset order.
const QList<FieldLabel> &daM1FieldLabels();
// Hands each label to the setter, which finds the dataset's field and sets its display label.
void SetDaM1FieldLabels(const FieldLabelSetter &setLabel);
// The two labels the payer picker gives its own dataset (QyEmpl_S) when it is created.
const QList<FieldLabel> &emplPickerFieldLabels();
void SetEmplPickerFieldLabels(const FieldLabelSetter &setLabel);
