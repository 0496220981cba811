// The application object: instance handle, title, the message loop and the standard error box.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

namespace ui {

class Application {
public:
    static HINSTANCE Instance();
    static void SetTitle(const std::string& title);
    static const std::string& Title();

    // Runs the message loop until Terminate().
    static int Run();
    // Ends the message loop (the process then ends normally).
    static void Terminate();
    static bool Terminated();
    // Serves every pending message once, then returns.
    static void ProcessMessages();

    // The mouse cursor over every window of the program (a system cursor such as IDC_APPSTARTING),
    // in place of what each window shows; nullptr gives every window its own cursor back. Takes
    // effect at once when the mouse is over one of the program's windows.
    static void SetCursor(const wchar_t* systemCursor);
    static const wchar_t* Cursor();

    // Right to left: the language of the interface is written from right to left. Forms made from
    // then on are mirrored (Form::MirrorLayout mirrors one that exists already), popup menus open
    // mirrored and message boxes are laid out and read from right to left.
    static void SetRightToLeft(bool rightToLeft);
    static bool RightToLeft();

    // The standard error box: the exception's message, error icon, OK, captioned with the title.
    static void ShowException(const std::exception& e);
    static void ShowUnknownException();

    // Runs a window's handler: whatever escapes it is shown in the standard error box and the
    // program goes on (the answer is 0 then).
    template <typename Handler>
    static LRESULT Guarded(Handler&& handler) {
        try {
            return handler();
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            ShowUnknownException();
        }
        return 0;
    }
};

inline void ProcessMessages() { Application::ProcessMessages(); }

// Shows a message box owned by `owner` (texts in UTF-8) and returns the pressed button's code.
// Right to left (Application::RightToLeft) the box is mirrored and its text reads right to left.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);
// The MB_* flags that lay a message box out for the interface's direction (none left to right).
UINT MessageBoxDirection();

}  // namespace ui
