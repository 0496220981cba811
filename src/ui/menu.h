// Menus: items with captions, ticks, enabled states, pictures and click handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

class MenuItem {
public:
    MenuItem(Form& owner, int id, std::string caption = {});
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
    // Makes this menu the window's menu bar (the window destroys it).
    void AttachTo(HWND window);
    // A sub-menu with a caption; returns the sub-menu's handle position for later re-captioning.
    void AddSubMenu(Menu& sub, const std::string& caption);
    void SetSubMenuCaption(int position, const std::string& caption);
    // Shows a popup menu at screen coordinates, owned by `owner`; the chosen command is sent to it.
    void Popup(HWND owner, int x, int y);

private:
    HMENU menu_;
    bool owned_ = true;
};

}  // namespace ui
