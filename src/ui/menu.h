// Menus: items with captions, ticks, enabled states, pictures and click handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Form;

// Turns a design text into the text shown (the text lookup of the active language).
using TranslateFn = std::function<std::string(std::string_view)>;

class MenuItem {
public:
    // `text` is the design text, which is also the key of its translation; `suffix` is appended
    // to the caption after translating ("Language" + "...").
    MenuItem(Form& owner, int id, std::string text = {}, std::string suffix = {});
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    int Id() const { return id_; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Caption := translate(design text) + suffix.
    void Translate(const TranslateFn& translate);
    void SetDefault(bool isDefault);
    void SetBitmap(HBITMAP bitmap);  // not owned
    // Runs the item's click handler, as a click on it would.
    void Click();

    std::function<void()> OnClick;

private:
    friend class Menu;
    void Apply();
    Form& owner_;
    int id_;
    std::string text_;
    std::string suffix_;
    std::string caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool default_ = false;
    HBITMAP bitmap_ = nullptr;
    std::vector<HMENU> menus_;  // menus that show this item
};

// A menu bar or a popup menu. Entries are items, separators or sub-menus.
class Menu {
public:
    explicit Menu(bool popup);
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    HMENU Handle() const { return menu_; }
    void Add(MenuItem& item);
    void AddSeparator();
    // The handle for a window that takes this menu as its menu bar and destroys it with itself.
    HMENU HandOver();
    // A sub-menu under a design text, which is also the key of its translation.
    void AddSubMenu(Menu& sub, const std::string& text);
    // Every item's caption and every sub-menu's caption := translate(its design text), and the
    // same for the items of the sub-menus, so that an item added to a menu is translated with it.
    // True when a sub-menu caption of this menu changed (a menu bar then wants DrawMenuBar).
    bool Translate(const TranslateFn& translate);
    // Shows a popup menu at screen coordinates, owned by `owner`; the chosen command is sent to
    // it. Returns when the menu has closed.
    void Popup(HWND owner, int x, int y);

private:
    HMENU menu_;
    bool owned_ = true;
    std::vector<MenuItem*> items_;
    std::vector<Menu*> subMenus_;
    std::vector<std::string> subMenuTexts_;  // by position, empty for items and separators
    std::vector<std::string> subMenuShown_;  // the captions they show now, by position
};

}  // namespace ui
