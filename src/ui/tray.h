// An icon in the notification area with a hint, a click handler and a popup menu.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

namespace ui {

class Form;
class Menu;

class TrayIcon {
public:
    // `owner`'s window receives the icon's callback messages; its window procedure must pass
    // messages to HandleMessage first. Nothing is shown before the window exists. `icon` makes
    // the picture when the icon first shows (it is not owned).
    TrayIcon(Form& owner, UINT id, std::function<HICON()> icon);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void SetHint(const std::string& hint);
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    void SetPopupMenu(Menu* menu) { menu_ = menu; }

    // Serves the icon's messages; true when the message was the icon's.
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

    std::function<void()> OnClick;

    static constexpr UINT kCallbackMessage = WM_APP + 1;

private:
    void Add();
    NOTIFYICONDATAW Data(UINT flags) const;

    Form& owner_;
    UINT id_;
    std::function<HICON()> makeIcon_;
    HICON icon_ = nullptr;
    std::wstring hint_;
    bool visible_ = false;
    Menu* menu_ = nullptr;
    UINT taskbarCreated_;
};

}  // namespace ui
