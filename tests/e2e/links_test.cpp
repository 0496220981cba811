// The links of the about box (the host name) and of the language dialog ("Contribute to
// Translation"), clicked with the real mouse: what they hand to the browser, and when.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "about/aboutids.h"
#include "app/mainids.h"
#include "driver.h"
#include "i18n/translationids.h"
#include "support.h"

#ifndef DW_SERVICE_HOST
#error "DW_SERVICE_HOST must name the host that dvwake.exe was built with"
#endif

namespace dw::e2e {
namespace {

constexpr DWORD kBrowserMs = 5000;  // an address reaching the browser
constexpr DWORD kNothingMoreMs = 1500;  // how long an address that must not come is waited for

// An open dialog with a link, and a point of the dialog off the link where a press begins.
struct LinkDialog {
    HWND window = nullptr;
    HWND link = nullptr;
    POINT elsewhere{};
};

struct LinkCase {
    const char* name;
    std::function<LinkDialog(const AppProcess&)> open;
    std::string address;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

LinkDialog OpenAboutBox(const AppProcess& app) {
    app.PostCommand(mainids::About2);
    LinkDialog dialog;
    dialog.window = FindTopWindow(app.Pid(), aboutids::kClass, L"", kWindowTimeoutMs);
    if (!dialog.window) return dialog;
    dialog.link = FindControl(dialog.window, aboutids::Label5);
    // Everything else in the box keeps the mouse once pressed (it drags the box, or it is a
    // button): the press begins on the OK button.
    dialog.elsewhere = CentreOf(FindControl(dialog.window, aboutids::BitBtn1));
    return dialog;
}

LinkDialog OpenLanguageDialog(const AppProcess& app) {
    app.PostCommand(mainids::Language2);
    LinkDialog dialog;
    dialog.window = FindTopWindow(app.Pid(), translationids::kClass, L"", kWindowTimeoutMs);
    if (!dialog.window) return dialog;
    std::vector<HWND> links = ChildrenOfClass(dialog.window, L"DwLink");
    if (links.size() != 1) return dialog;
    dialog.link = links.front();
    // The dialog's own surface beside the link, in the bottom strip: it does not keep the mouse.
    RECT r{};
    GetWindowRect(dialog.link, &r);
    dialog.elsewhere = POINT{r.right + 30, (r.top + r.bottom) / 2};
    return dialog;
}

class LinkClickTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkClickTest, OpensOncePerClickAndOnlyForAPressThatBeganOverIt) {
    BrowserRecorder browser;
    AppProcess app;
    const LinkDialog dialog = GetParam().open(app);
    ASSERT_TRUE(dialog.window && dialog.link) << "no dialog with its link";
    ASSERT_TRUE(BringToFront(dialog.window));
    const POINT link = CentreOf(dialog.link);

    // Pressed elsewhere, released over the link; then pressed on the link, released elsewhere.
    ASSERT_TRUE(MoveCursor(dialog.elsewhere));
    MouseInput({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(MoveCursor(link));
    MouseInput({MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTUP});
    MouseInput({MOUSEEVENTF_LEFTDOWN});
    ASSERT_TRUE(MoveCursor(dialog.elsewhere));
    MouseInput({MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTUP});

    // One click, behind them in the same input queue: one address, this click's.
    const std::string once = GetParam().address + "\n";
    ASSERT_TRUE(ClickWithMouse(dialog.link));
    EXPECT_TRUE(WaitFor([&] { return !browser.Calls().empty(); }, kBrowserMs)) << "nothing reached the browser";
    EXPECT_FALSE(WaitFor([&] { return browser.Calls() != once; }, kNothingMoreMs)) << browser.Calls();

    // A quick double-click is two clicks.
    const std::string thrice = once + once + once;
    ASSERT_TRUE(ClickWithMouse(dialog.link, 2));
    EXPECT_TRUE(WaitFor([&] { return browser.Calls().size() >= thrice.size(); }, kBrowserMs)) << browser.Calls();
    EXPECT_FALSE(WaitFor([&] { return browser.Calls() != thrice; }, kNothingMoreMs)) << browser.Calls();
    EXPECT_TRUE(IsWindowVisible(dialog.window)) << "the dialog closed";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, LinkClickTest,
    testing::Values(LinkCase{"AboutBoxHost", OpenAboutBox, "http://" DW_SERVICE_HOST "/"},
                    LinkCase{"LanguageDialogTranslation", OpenLanguageDialog, "https://" DW_SERVICE_HOST "/translation/"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dw::e2e
