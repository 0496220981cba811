/*
 * Runs the update check on its own thread and passes the result back through a hand-off shared by
 * starter and worker. StartUpdateCheck moves the environment into the TChecker, whose Execute puts
 * the result.
 */
#include "online/checkthread.h"

#include <windows.h>

#include <system_error>

#include "base/winerror.h"
#include "base/winstr.h"
#include "online/clientinfo.h"
#include "online/postform.h"
#include "online/updatestore.h"
#include "settings/identity.h"
#include "settings/servicehost.h"

namespace dw {

TChecker::TChecker(CheckEnvironment env, std::shared_ptr<CheckHandOff> handOff)
    : env_(std::move(env)), handOff_(std::move(handOff)) {}

void TChecker::Execute() { handOff_->Put(CheckForUpdate(env_)); }

std::shared_ptr<CheckHandOff> StartUpdateCheck(CheckEnvironment env) {
    auto handOff = std::make_shared<CheckHandOff>();
    try {
        // The hand-off is copied, not moved, because the catch block and the return still need it.
        Thread::Start(std::make_unique<TChecker>(std::move(env), handOff));
    } catch (const std::system_error&) {
        handOff->Put(CheckResult());
    }
    return handOff;
}

CheckEnvironment RealCheckEnvironment() {
    CheckEnvironment env;
    env.appFullName = AppFullName();
    env.appVersion = AppVersion();
    env.host = ServiceHost();
    env.machineGuid = GetMachineGuid;
    // The key path is worked out now, on the calling thread; the store is opened only when this
    // function is called.
    env.openStore = [keyPath = UpdateStoreKeyPath(AppCompany(), AppProduct())] { return OpenUpdateStore(keyPath); };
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
    // The returned length counts the terminating null, hence n - 1.
    return Narrow(std::wstring(buffer, n - 1));
}

}  // namespace dw
