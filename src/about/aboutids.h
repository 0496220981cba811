// Identifiers of the about box (TAboutBox): its window class, its controls and its menu commands.
// The box and the test drivers include this header.
#pragma once

namespace dw::aboutids {

inline constexpr wchar_t kClass[] = L"TAboutBox";

// Child controls, by the design's names (Panel1 holds the content, PanelEgg the hidden picture).
enum Control : int {
    Panel1 = 401,    // the content
    Image2 = 402,    // the maker's logo
    Bevel1 = 403,    // the frame around the icon
    Image1 = 404,    // the program icon
    Label2 = 405,    // product and version
    Label5 = 406,    // the link to the maker's web site
    BitBtn1 = 407,   // OK
    BitBtn2 = 408,   // Info
    PanelEgg = 409,  // the hidden picture's panel
    ImageEgg = 410,  // the hidden picture
};

// Items of the Info button's menu (WM_COMMAND with these IDs runs the item's click handler).
enum Command : int {
    Credits1 = 421,               // Acknowledgements...
    Howtouninstall1 = 422,        // How to uninstall...
    LicensePrivacyPolicy1 = 423,  // License...
};

}  // namespace dw::aboutids
