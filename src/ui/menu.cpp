#include "ui/menu.h"

#include <algorithm>

#include "base/winstr.h"
#include "ui/app.h"
#include "ui/form.h"

namespace ui {

MenuItem::MenuItem(Form& owner, int id, std::string text, std::string suffix)
    : owner_(owner), id_(id), text_(std::move(text)), suffix_(std::move(suffix)), caption_(text_ + suffix_) {
    // The handler captures this, so the destructor takes the ID back from the form, and the form
    // must outlive the item.
    owner_.OnCommandId(id_, [this](int) { Click(); });
}

MenuItem::~MenuItem() { owner_.ForgetId(id_); }

void MenuItem::Click() {
    if (OnClick) OnClick();
}

void MenuItem::Apply() {
    std::wstring text = dw::Widen(caption_);
    for (HMENU menu : menus_) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STATE | MIIM_STRING | MIIM_BITMAP;
        // MIIM_STATE replaces the state as a whole, so the three flags are rebuilt together; one
        // left out would be cleared.
        mii.fState = (checked_ ? MFS_CHECKED : MFS_UNCHECKED) | (enabled_ ? MFS_ENABLED : MFS_DISABLED) |
                     (default_ ? MFS_DEFAULT : 0u);
        mii.dwTypeData = text.data();
        mii.hbmpItem = bitmap_;
        SetMenuItemInfoW(menu, static_cast<UINT>(id_), FALSE, &mii);
    }
}

void MenuItem::SetChecked(bool checked) {
    checked_ = checked;
    Apply();
}
void MenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}
void MenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    Apply();
}
// Starts from the design text, not the current caption, so it can be repeated for another
// language.
void MenuItem::Translate(const TranslateFn& translate) { SetCaption(translate(text_) + suffix_); }

void MenuItem::SetDefault(bool isDefault) {
    default_ = isDefault;
    Apply();
}
void MenuItem::SetBitmap(HBITMAP bitmap) {
    bitmap_ = bitmap;
    Apply();
}

Menu::Menu(bool popup) : menu_(popup ? CreatePopupMenu() : CreateMenu()) {
    if (!popup) return;
    // Ticks and pictures share one column: the items of a menu that mixes them (Help: a ticked
    // item among pictured ones) all begin their text at the same place, and a menu is measured
    // for the text it draws (without it, Wine draws every text after the widest picture but
    // measures an item without a picture as if its text began at the tick column, which cuts the
    // text off at the right).
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_CHECKORBMP;
    SetMenuInfo(menu_, &info);
}

Menu::~Menu() {
    // A menu attached to a window or to a parent menu is destroyed with it.
    if (owned_ && IsMenu(menu_)) DestroyMenu(menu_);
}

void Menu::Add(MenuItem& item) {
    AppendMenuW(menu_, MF_STRING, static_cast<UINT_PTR>(item.id_), L"");
    subMenuTexts_.emplace_back();
    subMenuShown_.emplace_back();
    item.menus_.push_back(menu_);
    items_.push_back(&item);
    item.Apply();
}

HMENU Menu::HandOver() {
    owned_ = false;
    return menu_;
}

void Menu::AddSeparator() {
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    subMenuTexts_.emplace_back();
    subMenuShown_.emplace_back();
}

void Menu::AddSubMenu(Menu& sub, const std::string& text) {
    AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub.menu_), dw::Widen(text).c_str());
    subMenuTexts_.push_back(text);
    subMenuShown_.push_back(text);
    subMenus_.push_back(&sub);
    sub.owned_ = false;
}

bool Menu::Translate(const TranslateFn& translate) {
    for (MenuItem* item : items_) item->Translate(translate);
    for (Menu* sub : subMenus_) sub->Translate(translate);
    bool changed = false;
    for (size_t position = 0; position < subMenuTexts_.size(); ++position) {
        if (subMenuTexts_[position].empty()) continue;
        std::string caption = translate(subMenuTexts_[position]);
        // A caption set anew, even to the same text, makes the system measure the menu bar again.
        if (caption == subMenuShown_[position]) continue;
        subMenuShown_[position] = caption;
        changed = true;
        std::wstring text = dw::Widen(caption);
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_STRING;
        mii.dwTypeData = text.data();
        SetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &mii);
    }
    return changed;
}

void Menu::Popup(HWND owner, int x, int y) {
    SetForegroundWindow(owner);  // so that the menu closes when the user clicks elsewhere
    // Right to left the menu is mirrored and opens to the left of the point.
    TrackPopupMenu(menu_, TPM_RIGHTBUTTON | (Application::RightToLeft() ? TPM_LAYOUTRTL : 0u), x, y, 0, owner, nullptr);
    PostMessageW(owner, WM_NULL, 0, 0);
}

}  // namespace ui
