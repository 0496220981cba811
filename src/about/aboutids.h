// Window class, control and command identifiers of the about box. Test drivers include this
// header too.
#pragma once

namespace dw::aboutids {

inline constexpr wchar_t kClass[] = L"TAboutBox";

// Child controls (Panel1 holds the content, PanelEgg the hidden picture).
enum Control : int {
    Panel1 = 401,
    Image2 = 402,
    Bevel1 = 403,
    Image1 = 404,
    Label2 = 405,
    Label5 = 406,
    BitBtn1 = 407,
    BitBtn2 = 408,
    PanelEgg = 409,
    ImageEgg = 410,
};

// Items of the Info button's menu (WM_COMMAND with these IDs runs the item's click handler).
enum Command : int {
    Credits1 = 421,
    Howtouninstall1 = 422,
    LicensePrivacyPolicy1 = 423,
};

}  // namespace dw::aboutids
