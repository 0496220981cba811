#include "i18n/translation.h"

#include <shellapi.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "base/files.h"
#include "base/winstr.h"
#include "i18n/langfile.h"
#include "i18n/language.h"
#include "i18n/restart.h"
#include "i18n/translationids.h"
#include "i18n/translationrules.h"
#include "settings/servicehost.h"
#include "ui/app.h"
#include "ui/images.h"
#include "ui/picture.h"

using namespace dw;
namespace ids = dw::translationids;

namespace {

// Layout in design pixels (96 DPI).
constexpr int kWidth = 622, kHeight = 227;
constexpr int kMargin = 4;
constexpr int kListLeft = 263, kListTop = 4, kListWidth = 355;
constexpr int kItemHeight = 18, kVisibleItems = 12;
constexpr int kListFieldHeight = kItemHeight + 6;  // the closed list: one item and its frame
constexpr int kBoxTop = 32, kBoxHeight = 151;      // the translator box, under the list
constexpr int kLabelHeight = 19, kLanguageLabelTop = 6, kTranslatorsLabelTop = 34;
constexpr int kStripHeight = 39;                   // the bottom strip, under a one-pixel line
constexpr int kStripTop = kHeight - kStripHeight;
constexpr int kLinkLeft = 8;
constexpr int kButtonWidth = 172, kButtonHeight = 33;
constexpr int kPicture = 16;                       // flags and button pictures

const ui::FontSpec kFont{L"Tahoma", 16};
const ui::FontSpec kLinkFont{L"Tahoma", 16, false, 0, true};

static_assert(ids::Button1 == IDOK);

ui::FormParams TranslateParams(HWND owner) {
    ui::FormParams p = ui::DialogParams(ids::kClass, owner, kWidth, kHeight);
    p.icon = LoadIconW(GetModuleHandleW(nullptr), L"FLAG");
    return p;
}

std::string TranslationPageAddress() { return "https://" + ServiceHost() + "/translation/"; }

// The picture `name` at px x px, cut from the strip that suits that size.
dw::UniqueBitmap StripPicture(int index, int px) {
    int size = PictureStripSizeFor(px);
    const ui::Pixels& strip = ui::PictureResource(Widen(PictureStripName(size)).c_str());
    ui::Pixels cell = ui::Crop(strip, RECT{index * size, 0, (index + 1) * size, size});
    if (cell.Empty()) return {};
    return ui::ToBitmap(size == px ? cell : ui::Resize(cell, px, px));
}

}  // namespace

TTranslateForm::TTranslateForm(HWND owner, std::function<void(const std::string&)> setLanguageFile,
                               std::string restartArguments)
    : ui::Form(TranslateParams(owner)),
      languageLabel_(*this, ids::Label1),
      ComboBox1(*this, ids::ComboBox1, true, true),
      translatorsLabel_(*this, ids::Label2),
      translatorsBox_(*this, ids::RichEdit1),
      separator_(*this, ids::Bevel1),
      Label3(*this, ids::Label3),
      Button1(*this, ids::Button1, BS_DEFPUSHBUTTON),
      translatorsMenu_(true),
      Copy1(*this, ids::Copy1, "Copy"),
      SelectAll1(*this, ids::SelectAll1, "Select All"),
      setLanguageFile_(std::move(setLanguageFile)),
      restartArguments_(std::move(restartArguments)) {
    languageLabel_.SetText("User Interface Language:");
    translatorsLabel_.SetText("Translated by:");
    Label3.SetText("Contribute to Translation");
    Button1.SetText("OK");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&languageLabel_, &ComboBox1, &translatorsLabel_,
                                                              &translatorsBox_, &Button1})
        c->SetFont(kFont);
    Label3.SetFont(kLinkFont);
    Label3.SetHint(TranslationPageAddress());
    separator_.SetBackground(GetSysColor(COLOR_BTNSHADOW));

    ComboBox1.SetItemHeight(kItemHeight);
    ComboBox1.AddItem("English");
    ComboBox1.Select(0);
    translatorsBox_.SetLines({"Quarvel"});

    translatorsMenu_.Add(Copy1);
    translatorsMenu_.Add(SelectAll1);

    OnCreate = [this] { FormCreate(); };
    OnDpiChanged = [this] { LoadPictures(); };
    ComboBox1.OnChange = [this] { ComboBox1Change(); };
    ComboBox1.OnDrawItem = [this](const DRAWITEMSTRUCT& item) { ComboBox1DrawItem(item); };
    translatorsBox_.OnContextMenu = [this](POINT screen) { PopupRichEditMenu(screen); };
    // The design's ComboBox1KeyDown, RichEdit1KeyDown and Button1KeyDown.
    CloseOnEscape({&ComboBox1, &translatorsBox_, &Button1});
    Button1.OnClick = [this] { Button1Click(); };
    Label3.OnClick = [this] { Label3Click(); };
    Copy1.OnClick = [this] { Copy1Click(); };
    SelectAll1.OnClick = [this] { SelectAll1Click(); };
    // As a dialog does: the focus leaves with the dialog and comes back to the same control, the
    // first time to the list.
    SetActiveControl(&ComboBox1);
}

void TTranslateForm::FormCreate() {
    SetCaption(Translate("Language"));
    for (ui::Control* c : std::initializer_list<ui::Control*>{&languageLabel_, &translatorsLabel_, &Button1, &Label3})
        c->SetText(Translate(c->Text()));
    for (ui::MenuItem* item : {&Copy1, &SelectAll1}) item->Translate([](std::string_view text) { return Translate(text); });
    LoadPictures();

    // Every language file of the folder, as its display name; the list sorts them. A name that
    // matched the folder's pattern without holding ".lang.txt" names no language and is left out.
    for (const std::string& file : ActiveLanguage.LanguageFiles) {
        std::string name = DisplayNameOf(file);
        if (!name.empty()) ComboBox1.AddItem(name);
    }
    const std::string& loaded = ActiveLanguage.CurrentLanguage;
    int current = loaded.empty() ? -1 : ComboBox1.Find(loaded);
    ComboBox1.Select(current >= 0 ? current : ComboBox1.Find("English"));
    ComboBox1Change();
    initialLanguage_ = ComboBox1.SelectedText();
    Layout();
}

void TTranslateForm::LoadPictures() {
    int px = Scale(kPicture);
    if (px != picturesPx_) {
        pictures_.clear();
        picturesPx_ = px;
    }
    Button1.SetImage(Picture(kTickButtonPicture), false);
    Copy1.SetBitmap(Picture(kCopyPicture));
    // The caption's small icon at this DPI (the class icon is the large one).
    smallIcon_ = ui::LoadIconAtSize(L"FLAG", px);
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    ComboBox1.Invalidate();
}

HBITMAP TTranslateForm::Picture(std::string_view name) {
    int index = PictureIndex(name);
    if (index < 0) return nullptr;
    auto& slot = pictures_[index];
    if (!slot) slot = StripPicture(index, picturesPx_ > 0 ? picturesPx_ : Scale(kPicture));
    return slot.get();
}

void TTranslateForm::Layout() {
    languageLabel_.Place(kMargin, kLanguageLabelTop, kListLeft - 2 * kMargin, kLabelHeight);
    ComboBox1.Place(kListLeft, kListTop, kListWidth, kListFieldHeight + kVisibleItems * kItemHeight + 2);
    translatorsLabel_.Place(kMargin, kTranslatorsLabelTop, kListLeft - 2 * kMargin, kLabelHeight);
    translatorsBox_.Place(kListLeft, kBoxTop, kListWidth, kBoxHeight);
    separator_.Place(0, kStripTop - 1, kWidth, 1);
    int buttonLeft = kWidth - kMargin - kButtonWidth;
    // The link is as wide as its text, so that only the text acts as the link.
    int linkMax = buttonLeft - kMargin - kLinkLeft;
    int linkWidth = linkMax;
    if (Handle()) {
        std::wstring text = Widen(Label3.Text());
        SIZE extent{};
        dw::WindowDC dc(Handle());
        dw::ScopedSelect font(dc.get(), PeekFont(Label3.Font()));
        GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
        linkWidth = std::min(linkMax, MulDiv(extent.cx, 96, Dpi()) + 4);
    }
    Label3.Place(kLinkLeft, kStripTop + (kStripHeight - kLabelHeight) / 2, linkWidth, kLabelHeight);
    Button1.Place(buttonLeft, kStripTop + (kStripHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
}

void TTranslateForm::ComboBox1Change() {
    std::string entry = ComboBox1.SelectedText();
    std::string translators;
    if (entry == "English") {
        translators = "Quarvel";
    } else {
        // Read afresh at every change: the entry need not be the active language.
        std::optional<std::string> bytes = ReadWholeFile(Widen(ActiveLanguage.LanguagesFolder + "\\" + entry + std::string(kLangFileSuffix)));
        if (bytes) translators = LookupEntry("INFO:Translated By", SplitLines(*bytes));
    }
    translatorsBox_.SetLines(TranslatorLines(translators));
}

void TTranslateForm::ComboBox1DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    // Drawn in the list's own pixels: a mirrored list puts the flag at the right and the name left
    // of it. The selection field is kept to where the list lets it be drawn: Wine's mirrored
    // drop-down list gives the field's place as if it were not mirrored and clips to that.
    ui::UnmirroredDrawing plain(dc);
    RECT rc = plain.Rect(item.rcItem);
    RECT clip{};
    if ((item.itemState & ODS_COMBOBOXEDIT) && plain.Mirrored() && GetClipBox(dc, &clip) != ERROR)
        IntersectRect(&rc, &rc, &clip);
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    bool disabled = (item.itemState & ODS_DISABLED) != 0;
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF text = GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    SetBkColor(dc, back);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    if (item.itemID == static_cast<UINT>(-1)) return;

    std::string name = ComboBox1.ItemText(static_cast<int>(item.itemID));
    const int picture = Scale(kPicture);
    ui::DrawPicture(dc, Picture(FlagPictureOf(name)), plain.Mirrored() ? rc.right - picture : rc.left, rc.top);
    std::wstring caption = Widen(name);
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = rc;
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP;
    if (plain.Mirrored()) {
        textRect.right -= picture;
        format |= DT_RIGHT;
    } else {
        textRect.left += picture;
    }
    ui::DrawDirectedText(dc, caption, textRect, format);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &rc);
}

void TTranslateForm::Button1Click() {
    std::string selected = ComboBox1.SelectedText();
    if (selected == initialLanguage_) {
        SetModalResult(IDOK);
        return;
    }
    if (!ConfirmRestart(Handle())) return;  // the dialog stays open with the new selection
    setLanguageFile_(selected + std::string(kLangFileSuffix));
    ui::ProcessMessages();
    // Throws when nothing could be started: the standard error box says so, the setting stays
    // stored and the program goes on.
    RestartApplication(Handle(), Translate, restartArguments_);
}

void TTranslateForm::Label3Click() {
    // The shell's answer is not looked at: nothing is reported either way.
    ShellExecuteW(Handle(), L"open", Widen(TranslationPageAddress()).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TTranslateForm::Copy1Click() { translatorsBox_.CopySelection(); }
void TTranslateForm::SelectAll1Click() { translatorsBox_.SelectAll(); }

void TTranslateForm::PopupRichEditMenu(POINT screen) {
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: at the box's top-left corner.
        RECT rc{};
        GetWindowRect(translatorsBox_.Handle(), &rc);
        screen = POINT{rc.left + Scale(8), rc.top + Scale(8)};
    }
    translatorsMenu_.Popup(Handle(), screen.x, screen.y);
}
