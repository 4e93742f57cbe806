#pragma once
#include <QString>

class Dataset;

// The column chooser over the fields of a dataset, stored as column choices under the list key.
void ChooseFields(Dataset &dataSet, const QString &key);
