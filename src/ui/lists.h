// The list-like controls: combo box, rich edit, list view, spin edit and status bar.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

// A drop-down list that cannot be typed into, optionally owner-drawn with a fixed item height;
// the strings are kept either way (screen readers and test drivers read them). The height given
// to Place includes the dropped-down list. Items added before the window exists are its design
// items: they are recorded and added when the window is made, and a Select before then picks one
// of them (found again by its text once the list has sorted them).
class ComboBox : public Control {
public:
    ComboBox(Form& owner, int id, bool sorted, bool ownerDraw, Control* parent = nullptr);
    void SetItemHeight(int designPx) { itemHeight_ = designPx; }
    int ItemHeight() const { return itemHeight_; }
    int AddItem(const std::string& text);
    void Clear();
    int Count() const;
    std::string ItemText(int index) const;
    int SelectedIndex() const;
    std::string SelectedText() const;  // empty when nothing is selected
    void Select(int index);
    int Find(const std::string& text) const;  // exact match, or -1
    std::function<void()> OnChange;  // the user changed the selection
    std::function<void(const DRAWITEMSTRUCT&)> OnDrawItem;

protected:
    void HandleCreated() override;
    void ApplyFont(HFONT font) override;
    bool DrawItem(const DRAWITEMSTRUCT& dis) override;
    bool MeasureItem(MEASUREITEMSTRUCT& mis) override;

private:
    int itemHeight_ = 18;
    std::vector<std::string> designItems_;
    int designSelected_ = -1;
};

// A read-only plain-text rich edit with both scroll bars and no word wrap.
class RichEdit : public Control {
public:
    RichEdit(Form& owner, int id, Control* parent = nullptr);
    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;
    void CopySelection();
    void SelectAll();

protected:
    void HandleCreated() override;
    bool KeepsLeftToRight() const override { return true; }

private:
    void ReadFromRight();
};

// Report-view list with check boxes.
class ListView : public Control {
public:
    ListView(Form& owner, int id, DWORD style = 0, DWORD extendedStyle = 0);

    // The cells of an on-demand column have no text of their own: the list asks OnCellText each
    // time it draws or reads one, and InvalidateCell has a changed one drawn again (alone, where
    // setting a text would draw the whole row again).
    void AddColumn(const std::string& caption, int designWidth, bool onDemand = false);
    void SetColumnCaption(int column, const std::string& caption);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& ColumnCaption(int column) const { return columns_.at(static_cast<size_t>(column)).caption; }
    void RemoveColumn(int column);
    void SetColumnWidth(int column, int devicePixels);
    // Width of a text in the list's font, in device pixels.
    int TextWidth(const std::string& text) const;
    int RowCount() const;
    int AddRow(const std::string& caption);
    void Clear();
    std::string RowText(int row, int column = 0) const;
    void SetRowText(int row, int column, const std::string& text);
    void InvalidateCell(int row, int column);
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
    std::function<void()> OnChange;      // any change of a row: selection, tick, text
    std::function<void()> OnRightClick;  // the right button was clicked on the list
    // The text colour of a cell as it is drawn; CLR_DEFAULT: the list's own.
    std::function<COLORREF(int row, int column)> OnCellColor;
    // The text of a cell of an on-demand column.
    std::function<std::string(int row, int column)> OnCellText;
    // The tooltip of the row under the mouse (lines broken by CR LF); empty: none.
    std::function<std::string(int row)> OnRowTip;

protected:
    void HandleCreated() override;
    void LayoutMirrored() override;
    void ApplyFont(HFONT font) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    struct Column {
        std::string caption;
        int designWidth;
        bool onDemand;
    };
    void SetOnDemandCells(int row, int column);
    // The tick boxes at the form's DPI: the list's own are as large as small icons at the
    // system's DPI, whatever the rows' size.
    void FitCheckBoxes();
    int checkBoxesPx_ = 0;  // the size of the tick boxes made for the list; 0: the list's own
    LRESULT HandleNotify(NMHDR* hdr);
    void PostClick();
    DWORD extendedStyle_;
    std::vector<Column> columns_;
    int updating_ = 0;
    bool clickPending_ = false;
    void MakeRowTip();
    HWND tooltip_ = nullptr;  // the rows' tooltip (with OnRowTip), made when the mouse first comes
    bool rowTipMade_ = false;
    int tipRow_ = -1;         // the row the tooltip speaks of
    std::wstring tipText_;
    friend class ListUpdate;
};

// Marks programmatic changes of a list view for the duration of a scope.
class ListUpdate {
public:
    explicit ListUpdate(ListView& list) : list_(list) { ++list_.updating_; }
    ~ListUpdate() { --list_.updating_; }
    ListUpdate(const ListUpdate&) = delete;
    ListUpdate& operator=(const ListUpdate&) = delete;

private:
    ListView& list_;
};

// An edit box with an up-down control: whole numbers within [Min, Max].
class SpinEdit : public Control {
public:
    SpinEdit(Form& owner, int editId, int upDownId, int minValue, int maxValue, int value);
    // The text as a number brought into range; a text that is not a number counts as Min.
    int Value() const;
    // Shows the value brought into range; with `notify`, OnChange runs when the text changed.
    void SetValue(int value, bool notify = true);
    int Min() const { return min_; }
    int Max() const { return max_; }
    HWND UpDown() const { return upDown_; }
    std::function<void()> OnChange;

protected:
    RECT CreationBounds() const override;
    void HandleCreated() override;
    void PlaceWindow(const RECT& target) override;
    // The arrows go to the box's other end, even where the box itself stays.
    void LayoutMirrored() override { PlaceWindow(ScaledBounds()); }

private:
    int min_, max_;
    int upDownId_;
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

protected:
    void HandleCreated() override;

private:
    std::string status_;
};

}  // namespace ui
