// DLLs planted beside the program. A portable copy unpacked into a Downloads folder sits beside
// whatever a web page dropped there; none of it may load: not at start-up, not in the update check
// (WinHTTP and its TLS stack), not in any dialog (the rich edit of the language dialog, the
// save-file dialog, the pictures). Each planted DLL leaves a mark when it is loaded
// (fixtures/planteddll.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../online/testservice.h"
#include "about/aboutids.h"
#include "app/mainids.h"
#include "driver.h"
#include "engine/editformids.h"
#include "online/feedbackids.h"
#include "online/newversionids.h"
#include "i18n/translationids.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::Narrow;

// System DLLs the program or the system's own DLLs load for it, and a few that programs often
// load by name: none of them is the program's to bring.
const wchar_t* const kPlanted[] = {
    L"version.dll",  L"winhttp.dll",  L"msftedit.dll", L"riched20.dll", L"schannel.dll", L"shcore.dll",
    L"comctl32.dll", L"uxtheme.dll",  L"dwmapi.dll",   L"secur32.dll",  L"crypt32.dll",  L"bcrypt.dll",
    L"ncrypt.dll",   L"iphlpapi.dll", L"dnsapi.dll",   L"ws2_32.dll",   L"ole32.dll",    L"oleaut32.dll",
    L"shell32.dll",  L"shlwapi.dll",  L"comdlg32.dll", L"propsys.dll",  L"userenv.dll",  L"winmm.dll",
    L"imm32.dll",    L"msimg32.dll",  L"windowscodecs.dll", L"jsproxy.dll", L"netapi32.dll", L"wldap32.dll",
};

std::string PlantedBytes() {
    const std::optional<std::string> bytes = ReadFileBytes(support::BesideTests(L"planteddll.dll"));
    if (!bytes) support::Fail("the planted DLL fixture is missing");
    return *bytes;
}

HWND OpenDialog(const AppProcess& app, int command, const wchar_t* className) {
    app.PostCommand(command);
    return FindTopWindow(app.Pid(), className, L"", kWindowTimeoutMs);
}

bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

// Start-up, the update check over HTTPS to its end (the popup announces the answer), every dialog
// opened and closed, then the program closed.
void ExerciseTheProgram(AppProcess& app) {
    ASSERT_TRUE(WaitFor([] { return test::ServiceRequestCount() > 0; }, 10000)) << "no update check";
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND popup = FirstTopWindow([&](HWND w) {
                return WindowPid(w) == app.Pid() && ClassName(w) == newversionids::kClass;
            });
            return popup && IsWindowVisible(popup);
        },
        10000))
        << "no update popup";

    for (auto [command, className] : {std::pair{int(mainids::Language1), translationids::kClass},
                                      std::pair{int(mainids::SendFeedback1), feedbackids::kClass},
                                      std::pair{int(mainids::About1), aboutids::kClass}}) {
        HWND dialog = OpenDialog(app, command, className);
        ASSERT_NE(dialog, nullptr) << Narrow(className) << " did not open";
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return Gone(dialog); }, 5000)) << Narrow(className) << " did not close";
    }
    // The file location dialog of the first row (selected at start-up) and its save-file dialog.
    HWND edit = OpenDialog(app, mainids::ChangeFileLocation1, editformids::kClass);
    ASSERT_NE(edit, nullptr) << "no file location dialog";
    PostClick(GetDlgItem(edit, editformids::Button1));
    HWND save = FindOwnedDialog(edit, kWindowTimeoutMs);
    ASSERT_NE(save, nullptr) << "Browse opened no save-file dialog";
    ASSERT_TRUE(PressButton(save, IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return Gone(save); }, 5000));
    ASSERT_TRUE(PressButton(edit, editformids::BitBtn2));
    ASSERT_TRUE(WaitFor([&] { return Gone(edit); }, 5000));
    EXPECT_TRUE(app.Close()) << "the program did not end when closed";
}

TEST(DllPlanting, NoPlantedDllLoadsThroughStartTheUpdateCheckAndTheDialogs) {
    test::ForgetServiceRequests();
    AppProcess::Options options;
    options.buildCopy = L"loopback";  // talks to the test service over HTTPS
    const std::string bytes = PlantedBytes();
    for (const wchar_t* name : kPlanted) options.files.emplace_back(name, bytes);
    AppProcess app(options);
    ExerciseTheProgram(app);
    app.Close();

    // Whatever happened above: which planted DLLs were loaded.
    std::vector<std::string> loaded;
    for (const wchar_t* name : kPlanted)
        if (support::FileExists(app.Folder() + name + L".loaded")) loaded.push_back(Narrow(name));
    EXPECT_TRUE(loaded.empty()) << "planted DLLs that were loaded: " << testing::PrintToString(loaded);
}

}  // namespace
}  // namespace dw::e2e
