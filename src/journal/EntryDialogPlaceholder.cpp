// Stands in for the journal entry dialog until it is merged; removed then.
void ShowInpayEditDialog() {}
