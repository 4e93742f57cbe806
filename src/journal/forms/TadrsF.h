#pragma once
#include <QString>

// The address dialog's result: set when the user handed an address over with "帶入".
extern bool AddressTaken;
extern QString AddressResult;

// Opens the modal address dialog; afterwards AddressTaken tells whether AddressResult holds an address.
void ShowAddressForm();
