/*
 * Gives StoreAccess a registry key under the current user to work on. One open call yields two
 * closures that share the key, and StoreShowUpdate opens the store anew for its single write. The
 * overload without a path builds it from AppIdentity at call time, so the identity must be set
 * first.
 */
#include "online/updatestore.h"

#include <windows.h>

#include <memory>

#include "base/handle.h"
#include "base/registry.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "settings/identity.h"

namespace dw {

std::wstring UpdateStoreKeyPath(const std::string& company, const std::string& product) {
    return L"Software\\" + Widen(company) + L"\\" + Widen(product) + L"\\Settings";
}

StoreAccess OpenUpdateStore(const std::wstring& keyPath) {
    // Captured by both closures and their copies, so the key object lives until the last of them
    // is gone, well past this function's return.
    auto key = std::make_shared<UniqueKey>();
    const LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key->put(), nullptr);
    if (rc != ERROR_SUCCESS) throw Win32Error(rc, "RegCreateKeyEx");
    StoreAccess store;
    store.read = [key](const std::string& name) -> std::optional<std::string> {
        // Only Win32Error becomes nullopt; other exceptions still reach the caller.
        try {
            RegistryString value = ReadRegistryString(key->get(), Widen(name));
            if (value.kind != RegistryString::Kind::String) return std::nullopt;
            return std::move(value.text);
        } catch (const Win32Error&) {
            return std::nullopt;  // an unreadable value reads as its default
        }
    };
    store.write = [key](const std::string& name, const std::string& value) {
        WriteRegistryString(key->get(), Widen(name), value);
    };
    return store;
}

StoreAccess OpenUpdateStore() { return OpenUpdateStore(UpdateStoreKeyPath(AppCompany(), AppProduct())); }

void StoreShowUpdate(int value) { OpenUpdateStore().write(storevalue::ShowUpdate, std::to_string(value)); }

}  // namespace dw
