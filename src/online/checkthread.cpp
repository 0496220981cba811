#include "online/checkthread.h"

#include <windows.h>

#include <memory>
#include <system_error>

#include "base/winerror.h"
#include "base/winstr.h"
#include "online/clientinfo.h"
#include "online/postform.h"
#include "online/updatestore.h"
#include "settings/identity.h"
#include "settings/servicehost.h"

namespace dw {

void TChecker::Execute() {
    CheckFinished.store(false, std::memory_order_release);
    try {
        CheckForUpdate(RealCheckEnvironment());
    } catch (...) {
        // Only building the environment can get here; the hand-off happens all the same.
        CheckFinished.store(true, std::memory_order_release);
    }
}

void StartUpdateCheck() {
    try {
        Thread::Start(std::make_unique<TChecker>());
    } catch (const std::system_error&) {
        CheckFinished.store(true, std::memory_order_release);
    }
}

CheckEnvironment RealCheckEnvironment() {
    CheckEnvironment env;
    env.appFullName = AppFullName();
    env.appVersion = AppVersion();
    env.host = ServiceHost();
    env.machineGuid = GetMachineGuid;
    env.openStore = [] { return OpenUpdateStore(); };
    env.today = TodayText;
    env.localeCode = GetLocaleCode;
    env.osDescription = OSDescription;
    env.post = PostForm;
    return env;
}

std::string TodayText() {
    wchar_t buffer[128] = {};
    const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buffer, 128, nullptr);
    if (n <= 0) ThrowLastError("GetDateFormatEx");
    return Narrow(std::wstring(buffer, n - 1));
}

}  // namespace dw
