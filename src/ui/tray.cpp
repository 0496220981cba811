#include "ui/tray.h"

#include <shellapi.h>

#include <utility>

#include "base/winstr.h"
#include "ui/form.h"
#include "ui/menu.h"

namespace ui {

TrayIcon::TrayIcon(Form& owner, UINT id, std::function<HICON()> icon)
    : owner_(owner), id_(id), makeIcon_(std::move(icon)), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {}

// Removes the icon only while the owner's window still exists, as SetVisible returns early without
// one.
TrayIcon::~TrayIcon() { SetVisible(false); }

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = owner_.Handle();
    nid.uID = id_;
    nid.uFlags = flags;
    nid.uCallbackMessage = kCallbackMessage;
    nid.hIcon = icon_;
    // The zeroed structure supplies the terminator when a long hint is cut.
    wcsncpy(nid.szTip, hint_.c_str(), std::size(nid.szTip) - 1);
    return nid;
}

void TrayIcon::Add() {
    // Made on first use: most runs never show the icon, and start-up need not decode it.
    if (!icon_ && makeIcon_) icon_ = makeIcon_();
    NOTIFYICONDATAW nid = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    Shell_NotifyIconW(NIM_ADD, &nid);
    // Must follow each add. Version 4 puts the event and icon ID into lp and the coordinates into
    // wp, as HandleMessage expects.
    nid.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &nid);
}

void TrayIcon::SetHint(const std::string& hint) {
    std::wstring text = dw::Widen(hint);
    if (text == hint_) return;
    hint_ = std::move(text);
    if (!visible_) return;
    NOTIFYICONDATAW nid = Data(NIF_TIP | NIF_SHOWTIP);
    Shell_NotifyIconW(NIM_MODIFY, &nid);
}

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_ || !owner_.Handle()) return;
    visible_ = visible;
    if (visible) {
        Add();
    } else {
        NOTIFYICONDATAW nid = Data(0);
        Shell_NotifyIconW(NIM_DELETE, &nid);
    }
}

bool TrayIcon::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
        // Explorer restarted: the icon must be added again.
        if (visible_) Add();
        return true;
    }
    // Just 16 bits of the ID arrive here, so id_ must fit into them.
    if (msg != kCallbackMessage || HIWORD(lp) != id_) return false;
    switch (LOWORD(lp)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
        if (OnClick) OnClick();
        break;
    case WM_CONTEXTMENU:
        // The casts keep the sign for screens left of or above the primary one: 0xFFF6 is -10.
        if (menu_) menu_->Popup(owner_.Handle(), static_cast<short>(LOWORD(wp)), static_cast<short>(HIWORD(wp)));
        break;
    default:
        break;
    }
    return true;
}

}  // namespace ui
