#include "TadrsF.h"

bool AddressTaken = false;
QString AddressResult;

void ShowAddressForm()
{
    AddressTaken = false;
    AddressResult.clear();
}
