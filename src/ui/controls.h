// Child controls over the standard Win32 common controls. Every control is a direct child of its
// form; positions are given in design pixels and scaled by the form.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "ui/form.h"

namespace ui {

class Control {
public:
    Control(Form& owner, int id);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Handle() const { return hwnd_; }
    int Id() const { return id_; }
    Form& Owner() const { return owner_; }

    // Bounds in design pixels (scaled to the form's DPI).
    void Place(int x, int y, int w, int h);
    void SetVisible(bool visible);
    bool Visible() const;
    void SetEnabled(bool enabled);
    void SetText(const std::string& text);
    std::string Text() const;
    void SetFont(const FontSpec& spec);
    const FontSpec& Font() const { return font_; }
    // Re-applies the font at the form's current DPI.
    virtual void ApplyFont();
    // Background colour of static controls (CLR_INVALID: the dialog colour).
    void SetBackground(COLORREF color) { background_ = color; }
    COLORREF Background() const { return background_; }

protected:
    void Create(const wchar_t* className, DWORD style, DWORD exStyle = 0, const std::wstring& text = L"");

    Form& owner_;
    int id_;
    HWND hwnd_ = nullptr;
    FontSpec font_;
    COLORREF background_ = CLR_INVALID;
};

class Label : public Control {
public:
    Label(Form& owner, int id, DWORD extraStyle = 0);
    // Width and height of the text in the label's font, in device pixels (single line).
    SIZE TextExtent() const;
};

// A plain rectangle that frames or colours a region; controls placed over it stay its siblings.
class Panel : public Control {
public:
    Panel(Form& owner, int id, COLORREF color = CLR_INVALID);
};

// A static picture that shows a bitmap.
class Image : public Control {
public:
    Image(Form& owner, int id);
    void SetBitmap(HBITMAP bitmap);  // the control does not take ownership

private:
    HBITMAP shown_ = nullptr;
};

class Edit : public Control {
public:
    Edit(Form& owner, int id, bool readOnly);
};

class Button : public Control {
public:
    Button(Form& owner, int id, DWORD extraStyle = 0);
    std::function<void()> OnClick;
    void SetIcon(HICON icon);  // not owned; nullptr removes it
    void Click() { if (OnClick) OnClick(); }
};

// Report-view list with check boxes.
class ListView : public Control {
public:
    ListView(Form& owner, int id, DWORD extraStyle = 0, DWORD extendedStyle = 0);

    void AddColumn(const std::string& caption, int designWidth);
    void SetColumnCaption(int column, const std::string& caption);
    void SetColumnWidth(int column, int devicePixels);
    int RowCount() const;
    int AddRow(const std::string& caption);
    void Clear();
    std::string RowText(int row, int column = 0) const;
    void SetRowText(int row, int column, const std::string& text);
    bool Checked(int row) const;
    void SetChecked(int row, bool checked);
    int SelectedRow() const;
    void SelectRow(int row);
    int FocusedRow() const;

    // True while the program itself changes rows (ticks set by code are not user clicks).
    bool Updating() const { return updating_ > 0; }

    // A click on a row or a tick box, or a tick the user changed with the keyboard; served after
    // the tick has changed, once per user action.
    std::function<void()> OnClick;
    std::function<void()> OnChange;  // any change of a row: selection, tick, text
    std::function<void()> OnRightClick;  // the right button was clicked on the list

private:
    LRESULT HandleNotify(NMHDR* hdr);
    void PostClick();
    int updating_ = 0;
    bool clickPending_ = false;
    friend class ListUpdate;
};

// Marks programmatic changes of a list view for the duration of a scope.
class ListUpdate {
public:
    explicit ListUpdate(ListView& list) : list_(list) { ++list_.updating_; }
    ~ListUpdate() { --list_.updating_; }

private:
    ListView& list_;
};

// An edit box with an up-down control: whole numbers within [Min, Max].
class SpinEdit : public Control {
public:
    SpinEdit(Form& owner, int editId, int upDownId, int minValue, int maxValue, int value);
    ~SpinEdit() override;
    int Value() const;  // the text as a number brought into range; a non-number counts as Min
    void SetValue(int value);
    int Min() const { return min_; }
    int Max() const { return max_; }
    HWND UpDown() const { return upDown_; }
    void PlaceSpin(int x, int y, int w, int h);
    std::function<void()> OnChange;

private:
    int min_, max_;
    HWND upDown_ = nullptr;
    bool settingText_ = false;
};

class StatusBar : public Control {
public:
    StatusBar(Form& owner, int id);
    void SetText(const std::string& text);
    std::string Text() const;
    // Keeps the bar at the bottom edge; call on every size change.
    void Resize();
    int Height() const;
};

}  // namespace ui
