// UpdateStore: the update check's own small state in the user's registry,
// HKEY_CURRENT_USER\Software\<AppCompany>\<AppProduct>, values (REG_SZ) in its sub-key "Settings".
#pragma once

#include <string>

#include "online/updatecheck.h"

namespace dw {

// "Software\<company>\<product>\Settings", below HKEY_CURRENT_USER.
std::wstring UpdateStoreKeyPath(const std::string& company, const std::string& product);

// Opens the key below HKEY_CURRENT_USER, creating it when missing; throws Win32Error when it
// cannot. Reads give nullopt for a missing value, one that is not a string, or a failed read;
// writes store REG_SZ and throw Win32Error on failure.
StoreAccess OpenUpdateStore(const std::wstring& keyPath);

// The program's own store, from the identity strings.
StoreAccess OpenUpdateStore();

// Stores the notification choice (1 on, 0 off) for the next run; throws Win32Error.
void StoreShowUpdate(int value);

}  // namespace dw
