/*
 * Shows two standard system dialogs and waits for the user's answer. The message box takes no
 * button texts, so a hook on the calling thread catches the moment the box is activated, writes
 * the captions and removes itself. The hook finds its data through a per-thread pointer that is
 * set only while a box is awaited. The save dialog needs no hook: its options are turned into the
 * wide, NUL-separated form the common dialog takes.
 */
#include "ui/dialogs.h"

#include <commdlg.h>

#include "base/winstr.h"
#include "ui/app.h"

namespace ui {
namespace {

struct CaptionHook {
    HHOOK hook = nullptr;
    std::wstring caption;
    std::vector<std::wstring> buttons;
};
// A hook procedure gets no user pointer, so the state reaches it through here. It points into the
// stack frame of MessageDialogWithCaptions and must be null again before that returns.
thread_local CaptionHook* gHook = nullptr;

bool IsPushButton(HWND child) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (_wcsicmp(cls, L"Button") != 0) return false;
    LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsDialogBox(HWND window) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    return wcscmp(cls, L"#32770") == 0;
}

LRESULT CALLBACK HookProc(int code, WPARAM wp, LPARAM lp) {
    CaptionHook* state = gHook;
    // Only the message box is renamed: another window activated first (a tooltip, a window of
    // a timer handler) is left alone and the hook waits on.
    if (code == HCBT_ACTIVATE && state && IsDialogBox(reinterpret_cast<HWND>(wp))) {
        HWND dialog = reinterpret_cast<HWND>(wp);
        SetWindowTextW(dialog, state->caption.c_str());
        size_t k = 0;
        // Only push buttons use up a caption; the icon and the text are children too. With two
        // captions on a box of three buttons, the third keeps the system's text.
        for (HWND child = GetWindow(dialog, GW_CHILD); child && k < state->buttons.size();
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (IsPushButton(child)) SetWindowTextW(child, state->buttons[k++].c_str());
        }
        // One activation is enough: with the hook gone, a later one cannot rename anything.
        UnhookWindowsHookEx(state->hook);
        gHook = nullptr;
        return 0;
    }
    return state ? CallNextHookEx(state->hook, code, wp, lp) : 0;
}

UINT IconOf(DialogType type) {
    switch (type) {
    case DialogType::Warning: return MB_ICONWARNING;
    case DialogType::Error: return MB_ICONERROR;
    case DialogType::Information: return MB_ICONINFORMATION;
    case DialogType::Confirmation: return MB_ICONQUESTION;
    case DialogType::Custom: return 0;
    }
    return 0;
}

}  // namespace

int MessageDialogWithCaptions(HWND owner, const std::string& message, DialogType type, DialogButtons buttons,
                              const std::string& caption, const std::vector<std::string>& buttonCaptions) {
    CaptionHook state;
    state.caption = dw::Widen(caption);
    for (const auto& b : buttonCaptions) state.buttons.push_back(dw::Widen(b));
    state.hook = SetWindowsHookExW(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
    gHook = state.hook ? &state : nullptr;
    int result = MessageBox(owner, message, caption, buttons | IconOf(type));
    if (gHook) {  // the dialog never activated
        UnhookWindowsHookEx(state.hook);
        gHook = nullptr;
    }
    return result;
}

std::string SaveFileDialog(HWND owner, const SaveDialogOptions& options) {
    // "Name|pattern|Name|pattern" becomes the NUL-separated list the dialog expects.
    std::wstring filter = dw::Widen(options.filter);
    for (auto& c : filter)
        if (c == L'|') c = L'\0';
    filter.push_back(L'\0');
    // The list ends with an empty string, so a second NUL follows the one that closes the last
    // pattern.
    filter.push_back(L'\0');
    std::wstring folder = dw::Widen(options.initialFolder);
    std::wstring extension = dw::Widen(options.defaultExtension);
    std::vector<wchar_t> file(32768, L'\0');
    std::wstring name = dw::Widen(options.fileName);
    // A name that would leave no room for its terminating NUL is not preset; the field then starts
    // empty.
    if (name.size() < file.size()) std::copy(name.begin(), name.end(), file.begin());

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (options.overwritePrompt ? OFN_OVERWRITEPROMPT : 0u);
    if (!GetSaveFileNameW(&ofn)) return {};
    return dw::Narrow(file.data());
}

}  // namespace ui
