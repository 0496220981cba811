#include "about/about.h"

#include <shellapi.h>

#include <string>

#include "about/aboutids.h"
#include "about/aboutrules.h"
#include "base/files.h"
#include "base/text.h"
#include "base/winstr.h"
#include "i18n/language.h"
#include "settings/identity.h"
#include "settings/servicehost.h"
#include "ui/app.h"
#include "ui/images.h"
#include "ui/picture.h"

using namespace dw;
namespace ids = dw::aboutids;

namespace {

// Layout in design pixels (96 DPI). Positions inside the content panel and PanelEgg are relative
// to them.
constexpr int kClientWidth = 446, kClientHeight = 374;
constexpr RECT kContentPanel{48, 42, 48 + 350, 42 + 291};
constexpr RECT kLogoImage{3, 4, 3 + 344, 4 + 105};  // the logo: top of the content, inside its 1-pixel bevel
constexpr RECT kIconFrame{9, 122, 9 + 34, 122 + 34};
constexpr RECT kImage1{10, 123, 10 + 32, 123 + 32};
constexpr RECT kProductLabel{49, 122, 49 + 290, 122 + 40};
constexpr RECT kBitBtn1{49, 224, 49 + 122, 224 + 33};
constexpr RECT kBitBtn2{177, 224, 177 + 122, 224 + 33};
constexpr RECT kLabel5{4, 273, 4 + 342, 273 + 14};  // bottom of the content, full width less margins
// Smaller than Panel1 both ways: centred at 61, 77 it ends at 385, 297, within Panel1's 48, 42 to
// 398, 333. Panel1 therefore covers it whole until it slides.
constexpr SIZE kPanelEgg{324, 220};
constexpr RECT kImageEgg{2, 3, 2 + 320, 3 + 214};
constexpr int kIconSize = 32;
constexpr int kArrowSize = 16;  // the drop-down arrow on the Info button
constexpr int kSlideStep = 5;   // how far the content moves per TimerEgg tick

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLime = RGB(0, 255, 0);

const wchar_t kLogo[] = L"QUARVEL-LOGO-BIG-AI-BLACK";
const wchar_t kPicture[] = L"CAT";
const wchar_t kArrow[] = L"ARROW";

ui::FormParams AboutParams(HWND owner) {
    // WS_CLIPCHILDREN (a dialog's): the rain is drawn on the form's own surface, and the panels
    // must stay on top of it.
    ui::FormParams p = ui::DialogParams(ids::kClass, owner, kClientWidth, kClientHeight);
    // Replaces the extended style from DialogParams instead of adding to it. A tool window has a
    // narrow caption and no taskbar button.
    p.exStyle = WS_EX_TOOLWINDOW;
    p.background = kBlack;
    return p;
}

void Place(ui::Control& control, const RECT& r) { control.Place(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Size in pixels with caption and borders, so not the client area. If GetWindowRect fails, the
// zeroed rectangle gives 0 x 0, and a grid of that size gets no drops.
SIZE OuterSize(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Web pages open in the default browser; whether the shell manages it is not reported.
void OpenWebPage(const std::string& address) {
    ShellExecuteW(GetDesktopWindow(), L"open", Widen(address).c_str(), nullptr, nullptr, 0);
}

COLORREF ColorOf(const TMatrixColor& c) { return RGB(c.Red, c.Green, c.Blue); }

// The rain of every box of the run, written on the GUI thread by the box that is open: it
// outlives each box, and each new box seeds it again.
TMatrixRain Rain;

}  // namespace

TAboutBox::TAboutBox(HWND owner)
    : ui::Form(AboutParams(owner)),
      contentPanel_(*this, ids::Panel1),
      logoImage_(*this, ids::Image2, &contentPanel_),
      Image1(*this, ids::Image1, &contentPanel_),
      iconFrame_(*this, ids::Bevel1, &contentPanel_),
      productLabel_(*this, ids::Label2, SS_LEFT, &contentPanel_),
      BitBtn1(*this, ids::BitBtn1, &contentPanel_),
      BitBtn2(*this, ids::BitBtn2, &contentPanel_),
      Label5(*this, ids::Label5, &contentPanel_),
      PanelEgg(*this, ids::PanelEgg),
      ImageEgg(*this, ids::ImageEgg, &PanelEgg),
      infoMenu_(true),
      Credits1(*this, ids::Credits1, "Acknowledgements..."),
      Howtouninstall1(*this, ids::Howtouninstall1, "How to uninstall..."),
      LicensePrivacyPolicy1(*this, ids::LicensePrivacyPolicy1, "License..."),
      tmTimer(*this, 50, false),
      TimerEgg(*this, 5, false),
      drag_(*this, {nullptr, &contentPanel_, &Image1, &productLabel_, &logoImage_, &ImageEgg}),
      random_(MatrixRandomNumber),
      drawDrop_([this](const TDropDraw& cells) { DrawDropChar(cells); }) {
    SetUpContent();
    SetUpHiddenPicture();
    for (ui::MenuItem* item : {&Credits1, &Howtouninstall1, &LicensePrivacyPolicy1}) infoMenu_.Add(*item);
    SetActiveControl(&BitBtn1);
    ConnectHandlers();
}

// The content panel and what it holds: the logo, the icon in its frame, product and version, the
// two buttons and the link.
void TAboutBox::SetUpContent() {
    const ui::FontSpec white11{L"Tahoma", 11};
    const ui::FontSpec white16{L"Tahoma", 16};

    Place(contentPanel_, kContentPanel);
    contentPanel_.SetBackground(kBlack);
    contentPanel_.SetBevel(ui::Panel::Bevel::Raised);
    contentPanel_.SetFont(white11);
    contentPanel_.SetTextColor(kWhite);

    Place(logoImage_, kLogoImage);
    logoImage_.SetStretch(true);

    Place(iconFrame_, kIconFrame);
    iconFrame_.SetBevel(ui::Panel::Bevel::Lowered);
    Place(Image1, kImage1);

    Place(productLabel_, kProductLabel);
    productLabel_.SetFont(white16);
    productLabel_.SetTextColor(kWhite);

    for (ui::ColorButton* button : {&BitBtn1, &BitBtn2}) button->SetFont(white16);
    Place(BitBtn1, kBitBtn1);
    BitBtn1.SetText("OK");
    Place(BitBtn2, kBitBtn2);
    BitBtn2.SetText("Info");

    Place(Label5, kLabel5);
    Label5.SetFont(ui::FontSpec{L"MS Sans Serif", 11, false, 0, true});
    Label5.SetTextColor(kLime);
    Label5.SetAlignment(DT_CENTER);
    Label5.SetText(ServiceHost());
    Label5.SetHint("http://" + ServiceHost() + "/");
}

// Prepares the picture but keeps it invisible until Image1DblClick shows it.
void TAboutBox::SetUpHiddenPicture() {
    PanelEgg.Place(0, 0, kPanelEgg.cx, kPanelEgg.cy);  // centred by FormCreate
    PanelEgg.SetBackground(kBlack);
    PanelEgg.SetVisible(false);
    Place(ImageEgg, kImageEgg);
    ImageEgg.SetStretch(true);
}

void TAboutBox::ConnectHandlers() {
    OnCreate = [this] { FormCreate(); };
    OnClose = [this] { FormClose(); };
    OnPaint = [this](HDC dc) { FormPaint(dc); };
    OnResize = [this] { FormResize(); };
    OnDpiChanged = [this] { FormAfterMonitorDpiChanged(); };
    tmTimer.OnTimer = [this] { tmTimerTimer(); };
    TimerEgg.OnTimer = [this] { TimerEggTimer(); };
    Image1.OnDblClick = [this] { Image1DblClick(); };
    ImageEgg.OnDblClick = [this] { ImageEggDblClick(); };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    BitBtn2.OnClick = [this] { BitBtn2Click(); };
    CloseOnEscape({&BitBtn1, &BitBtn2});  // the design's BitBtn1KeyDown and BitBtn2KeyDown
    Label5.OnClick = [this] { Label5Click(); };
    Credits1.OnClick = [this] { Credits1Click(); };
    Howtouninstall1.OnClick = [this] { Howtouninstall1Click(); };
    LicensePrivacyPolicy1.OnClick = [this] { LicensePrivacyPolicy1Click(); };
}

// ---- creation, painting, resolution ----

void TAboutBox::FormCreate() {
    StartMatrix();
    SetCaption(FormatText(Translate("About %s"), AppProduct()));
    icon_ = ui::LoadIconAtSize(MAKEINTRESOURCEW(1), Scale(kIconSize));
    Image1.SetIcon(icon_.get());
    productLabel_.SetText(AppProduct() + " " + AppVersion());
    BitBtn1.SetText(Translate("OK"));
    BitBtn2.SetText(Translate("Info"));
    for (ui::MenuItem* item : {&Credits1, &Howtouninstall1, &LicensePrivacyPolicy1}) item->Translate(Translate);
    RenderPictures();
    LoadButtonImage();
    SIZE client = DesignClientSize();
    PanelEgg.Place((client.cx - kPanelEgg.cx) / 2, (client.cy - kPanelEgg.cy) / 2, kPanelEgg.cx, kPanelEgg.cy);
}

// The box is freed by whoever showed it, once ShowModal returns; nothing is drawn after this.
void TAboutBox::FormClose() {
    tmTimer.SetEnabled(false);
    TimerEgg.SetEnabled(false);
}

// The letters are kept nowhere: the model knows just each drop's place and last letter. A repaint
// turns its area black, and the rain fills it again as drops pass.
void TAboutBox::FormPaint(HDC dc) { FillBlack(dc); }

// Blackens the surface and seeds new drops; the timer and the frame count go on.
void TAboutBox::FormResize() { ResetMatrix(); }

void TAboutBox::FormAfterMonitorDpiChanged() {
    // The rain starts again at the new size of the box and of its letters.
    StartMatrix();
    RenderPictures();
    // The icon and the arrow follow the new size as well.
    dw::UniqueIcon icon = ui::LoadIconAtSize(MAKEINTRESOURCEW(1), Scale(kIconSize));
    Image1.SetIcon(icon.get());
    icon_ = std::move(icon);
    LoadButtonImage();
}

void TAboutBox::RenderPictures() {
    logoImage_.SetBitmap(nullptr);
    logo_ = ui::PictureBitmap(kLogo, Scale(kLogoImage.right - kLogoImage.left),
                              Scale(kLogoImage.bottom - kLogoImage.top));
    logoImage_.SetBitmap(logo_.get());
    ImageEgg.SetBitmap(nullptr);
    picture_ = ui::PictureBitmap(kPicture, Scale(kImageEgg.right - kImageEgg.left), Scale(kImageEgg.bottom - kImageEgg.top));
    ImageEgg.SetBitmap(picture_.get());
}

void TAboutBox::LoadButtonImage() {
    dw::UniqueBitmap arrow = ui::PictureBitmap(kArrow, Scale(kArrowSize), Scale(kArrowSize));
    // As with the icon, the button gets the new arrow before arrow_ drops the previous one.
    BitBtn2.SetImage(arrow.get(), true);
    arrow_ = std::move(arrow);
}

// ---- the letter rain ----

void TAboutBox::FillBlack(HDC dc) {
    SIZE outer = OuterSize(Handle());
    RECT all{0, 0, outer.cx, outer.cy};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TAboutBox::StartMatrix() {
    SIZE outer = OuterSize(Handle());
    dw::StartMatrix(Rain, grid_, outer.cx, outer.cy, Dpi(), random_);
    // The letters fill their cells, 12 pixels high at 96 DPI and scaled with the cells.
    matrixFont_.reset(CreateFontW(grid_.charHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    {
        dw::WindowDC dc(Handle());
        FillBlack(dc.get());
    }
    tmTimer.SetInterval(50);
    tmTimer.SetEnabled(true);
}

void TAboutBox::ResetMatrix() {
    {
        dw::WindowDC dc(Handle());
        FillBlack(dc.get());
    }
    dw::ResetMatrix(Rain, grid_, random_);
}

void TAboutBox::tmTimerTimer() { StepMatrix(); }

void TAboutBox::StepMatrix() {
    dw::WindowDC dc(Handle());
    dw::ScopedSelect font(dc.get(), matrixFont_.get());
    SetBkColor(dc.get(), kBlack);
    SetBkMode(dc.get(), OPAQUE);
    SetTextAlign(dc.get(), TA_LEFT | TA_TOP);
    outCanvas = dc.get();
    dw::StepMatrix(Rain, grid_, random_, drawDrop_);
    outCanvas = nullptr;
}

// Draws one drop in two or three cells: the erased one, the dim one, then the head. The order
// decides when cells coincide: with a matrixHeight of 39, a head in row 10 erases row 10 itself
// (10 - 40 + 40) and shows because it is drawn last.
void TAboutBox::DrawDropChar(const TDropDraw& cells) {
    const int w = grid_.charWidth, h = grid_.charHeight;
    // Every cell is filled whole with black (the background colour) under its letter.
    RECT cell{cells.X, cells.EraseY, cells.X + w, cells.EraseY + h};
    // With ETO_OPAQUE and no characters, ExtTextOutW just fills the rectangle with the background
    // colour.
    ExtTextOutW(outCanvas, cells.X, cells.EraseY, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
    if (cells.DrawDim) {
        const wchar_t letter = static_cast<wchar_t>(cells.DimChar);
        cell = RECT{cells.X, cells.DimY, cells.X + w, cells.DimY + h};
        SetTextColor(outCanvas, ColorOf(cells.Dim));
        ExtTextOutW(outCanvas, cells.X, cells.DimY, ETO_OPAQUE, &cell, &letter, 1, nullptr);
    }
    const wchar_t letter = static_cast<wchar_t>(cells.HeadChar);
    cell = RECT{cells.X, cells.HeadY, cells.X + w, cells.HeadY + h};
    SetTextColor(outCanvas, ColorOf(cells.Bright));
    ExtTextOutW(outCanvas, cells.X, cells.HeadY, ETO_OPAQUE, &cell, &letter, 1, nullptr);
}

// ---- the hidden picture ----

void TAboutBox::Image1DblClick() {
    if (TimerEgg.Enabled()) return;
    // Made visible while Panel1 still covers it, so that the slide uncovers it bit by bit.
    PanelEgg.SetVisible(true);
    TimerEgg.SetEnabled(true);
}

void TAboutBox::TimerEggTimer() {
    // Design pixels: the slide takes as long at every DPI.
    const RECT& b = contentPanel_.DesignBounds();
    const int left = b.left + kSlideStep;
    contentPanel_.Place(left, b.top, b.right - b.left, b.bottom - b.top);
    if (DesignClientSize().cx < left) TimerEgg.SetEnabled(false);
}

void TAboutBox::ImageEggDblClick() {
    if (TimerEgg.Enabled()) return;
    PanelEgg.SetVisible(false);
    const RECT& b = contentPanel_.DesignBounds();
    const int width = b.right - b.left;
    contentPanel_.Place((DesignClientSize().cx - width) / 2, b.top, width, b.bottom - b.top);
}

// ---- buttons, menu and links ----

void TAboutBox::BitBtn1Click() { Close(); }

void TAboutBox::BitBtn2Click() { PopupMenuBelow(BitBtn2, infoMenu_); }

void TAboutBox::PopupMenuBelow(ui::Control& button, ui::Menu& menu) {
    // A click on the button while its menu is open closes the menu and can then reach the button
    // as well. This check, fed by the closing recorded below, keeps the menu from opening again at
    // once.
    if (PopupReclick(LastPopup, &button, &menu, GetTickCount())) return;
    POINT corner{0, button.ClientRect().bottom};
    ClientToScreen(button.Handle(), &corner);
    menu.Popup(Handle(), corner.x, corner.y);
    PopupClosed(LastPopup, &button, &menu, GetTickCount());
}

void TAboutBox::Label5Click() { OpenWebPage("http://" + ServiceHost() + "/"); }

void TAboutBox::Credits1Click() { OpenWebPage("https://" + ServiceHost() + "/blog/credits-and-acknowledgements/"); }

void TAboutBox::Howtouninstall1Click() {
    OpenWebPage("http://" + ServiceHost() + "/blog/how-to-uninstall-quarvel-software/");
}

void TAboutBox::LicensePrivacyPolicy1Click() {
    // ExeFolder has to end in a backslash, as the name is appended directly.
    const std::wstring path = ExeFolder() + L"license.txt";
    if (!FileExists(path)) {
        ui::MessageBox(Handle(), Translate("File not found!"), Translate("License"), MB_ICONERROR | MB_OK);
        return;
    }
    // Notepad of the Windows folder by its full path, never one found on the search path.
    ShellExecuteW(Handle(), nullptr, SystemProgramPath(L"notepad.exe").c_str(), path.c_str(), nullptr, SW_SHOWNORMAL);
}
