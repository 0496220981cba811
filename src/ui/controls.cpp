#include "ui/controls.h"

#include <algorithm>
#include <vector>

#include "base/winstr.h"

namespace ui {

// ---- Control ----

Control::Control(Form& owner, int id) : owner_(owner), id_(id) { owner_.RegisterControl(this); }

Control::~Control() {
    owner_.ForgetId(id_);
    owner_.UnregisterControl(this);
}

void Control::Create(const wchar_t* className, DWORD style, DWORD exStyle, const std::wstring& text) {
    hwnd_ = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 10, 10,
                            owner_.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) throw std::runtime_error("A control could not be created.");
    ApplyFont();
}

void Control::Place(int x, int y, int w, int h) {
    // Panels stay behind the controls placed over them.
    HWND after = dynamic_cast<Panel*>(this) ? HWND_BOTTOM : nullptr;
    SetWindowPos(hwnd_, after, owner_.Scale(x), owner_.Scale(y), owner_.Scale(w), owner_.Scale(h),
                 (after ? 0u : SWP_NOZORDER) | SWP_NOACTIVATE);
}

void Control::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
bool Control::Visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
void Control::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
void Control::SetText(const std::string& text) { SetWindowTextW(hwnd_, dw::Widen(text).c_str()); }

std::string Control::Text() const {
    int n = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    int got = GetWindowTextW(hwnd_, text.data(), n + 1);
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return dw::Narrow(text);
}

void Control::SetFont(const FontSpec& spec) {
    font_ = spec;
    ApplyFont();
}

void Control::ApplyFont() {
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(owner_.Font(font_)), TRUE);
}

// ---- Label, Panel, Image ----

Label::Label(Form& owner, int id, DWORD extraStyle) : Control(owner, id) {
    Create(L"STATIC", WS_VISIBLE | SS_NOPREFIX | extraStyle);
}

SIZE Label::TextExtent() const {
    std::wstring text = dw::Widen(Text());
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, owner_.Font(font_));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return size;
}

Panel::Panel(Form& owner, int id, COLORREF color) : Control(owner, id) {
    Create(L"STATIC", WS_VISIBLE);
    SetBackground(color);
}

Image::Image(Form& owner, int id) : Control(owner, id) { Create(L"STATIC", WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE); }

void Image::SetBitmap(HBITMAP bitmap) {
    // With common controls 6 the control may keep a copy of a bitmap with alpha and hand it back
    // here; a copy is ours to delete (the caller's own bitmap is not).
    auto previous = reinterpret_cast<HBITMAP>(
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (previous && previous != bitmap && previous != shown_) DeleteObject(previous);
    shown_ = bitmap;
}

// ---- Edit ----

Edit::Edit(Form& owner, int id, bool readOnly) : Control(owner, id) {
    Create(L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (readOnly ? ES_READONLY : 0u), WS_EX_CLIENTEDGE);
}

// ---- Button ----

Button::Button(Form& owner, int id, DWORD extraStyle) : Control(owner, id) {
    Create(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | extraStyle);
    owner_.OnCommandId(id, [this](int code) {
        if (code == BN_CLICKED) Click();
    });
}

void Button::SetIcon(HICON icon) { SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)); }

// ---- ListView ----

namespace {
constexpr int kDeferredClickCode = 0x7101;  // WM_COMMAND notification code of a deferred click
}

ListView::ListView(Form& owner, int id, DWORD extraStyle, DWORD extendedStyle) : Control(owner, id) {
    Create(WC_LISTVIEWW, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | extraStyle,
           WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER |
                                                 extendedStyle);
    owner_.OnNotifyId(id, [this](NMHDR* hdr) { return HandleNotify(hdr); });
    owner_.OnCommandId(id, [this](int code) {
        if (code != kDeferredClickCode) return;
        clickPending_ = false;
        if (OnClick) OnClick();
    });
}

LRESULT ListView::HandleNotify(NMHDR* hdr) {
    switch (hdr->code) {
    case NM_CLICK:
    case NM_DBLCLK:
        PostClick();
        return 0;
    case NM_RCLICK:
        if (OnRightClick) OnRightClick();
        return 0;
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        if (nm->uChanged & LVIF_STATE) {
            bool tickChanged = ((nm->uNewState ^ nm->uOldState) & LVIS_STATEIMAGEMASK) != 0 &&
                               (nm->uOldState & LVIS_STATEIMAGEMASK) != 0;
            if (tickChanged && !Updating()) PostClick();
        }
        if (OnChange) OnChange();
        return 0;
    }
    default:
        return 0;
    }
}

void ListView::PostClick() {
    // The tick of a clicked box changes after NM_CLICK: the click is served once the change has
    // been made, and a click that also changed a tick is served once.
    if (clickPending_) return;
    clickPending_ = true;
    PostMessageW(owner_.Handle(), WM_COMMAND, MAKEWPARAM(id_, kDeferredClickCode), reinterpret_cast<LPARAM>(hwnd_));
}

void ListView::AddColumn(const std::string& caption, int designWidth) {
    std::wstring text = dw::Widen(caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text.data();
    col.cx = owner_.Scale(designWidth);
    int index = Header_GetItemCount(ListView_GetHeader(hwnd_));
    ListView_InsertColumn(hwnd_, index, &col);
}

void ListView::SetColumnCaption(int column, const std::string& caption) {
    std::wstring text = dw::Widen(caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text.data();
    ListView_SetColumn(hwnd_, column, &col);
}

void ListView::SetColumnWidth(int column, int devicePixels) { ListView_SetColumnWidth(hwnd_, column, devicePixels); }

int ListView::RowCount() const { return ListView_GetItemCount(hwnd_); }

int ListView::AddRow(const std::string& caption) {
    ListUpdate update(*this);
    std::wstring text = dw::Widen(caption);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = RowCount();
    item.pszText = text.data();
    return ListView_InsertItem(hwnd_, &item);
}

void ListView::Clear() {
    ListUpdate update(*this);
    ListView_DeleteAllItems(hwnd_);
}

std::string ListView::RowText(int row, int column) const {
    // The message returns the length it copied; a text that filled the buffer may be longer.
    for (size_t size = 512;; size *= 2) {
        std::vector<wchar_t> buffer(size);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        auto n = static_cast<size_t>(
            SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (n + 1 < size || size >= 65536) return dw::Narrow(std::wstring_view(buffer.data(), std::min(n, size - 1)));
    }
}

void ListView::SetRowText(int row, int column, const std::string& text) {
    ListUpdate update(*this);
    std::wstring wide = dw::Widen(text);
    ListView_SetItemText(hwnd_, row, column, wide.data());
}

bool ListView::Checked(int row) const { return ListView_GetCheckState(hwnd_, row) != 0; }

void ListView::SetChecked(int row, bool checked) {
    ListUpdate update(*this);
    ListView_SetCheckState(hwnd_, row, checked);
}

int ListView::SelectedRow() const { return ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED); }

void ListView::SelectRow(int row) {
    ListUpdate update(*this);
    ListView_SetItemState(hwnd_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

int ListView::FocusedRow() const { return ListView_GetNextItem(hwnd_, -1, LVNI_FOCUSED); }

// ---- SpinEdit ----

SpinEdit::SpinEdit(Form& owner, int editId, int upDownId, int minValue, int maxValue, int value)
    : Control(owner, editId), min_(minValue), max_(maxValue) {
    Create(L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                              WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS |
                                  UDS_ALIGNRIGHT,
                              0, 0, 10, 10, owner_.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(upDownId)),
                              GetModuleHandleW(nullptr), nullptr);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    SendMessageW(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    SetValue(value);
    owner_.OnCommandId(editId, [this](int code) {
        if (code == EN_CHANGE && !settingText_ && OnChange) OnChange();
        if (code == EN_KILLFOCUS) {
            // Show the value in use once the user leaves the box ("5" becomes "10").
            int v = Value();
            if (Control::Text() != std::to_string(v)) SetValue(v);
        }
    });
}

SpinEdit::~SpinEdit() {
    if (upDown_) DestroyWindow(upDown_);
}

int SpinEdit::Value() const {
    std::string text = Control::Text();
    long long v = 0;
    bool digits = false;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (negative || (i < text.size() && text[i] == '+')) ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        if (v < 100000000) v = v * 10 + (text[i] - '0');
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (!digits || i != text.size()) return min_;
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, min_, max_));
}

void SpinEdit::SetValue(int value) {
    int v = std::clamp(value, min_, max_);
    bool changed = Control::Text() != std::to_string(v);
    settingText_ = true;
    SendMessageW(upDown_, UDM_SETPOS32, 0, v);
    SetWindowTextW(hwnd_, std::to_wstring(v).c_str());
    settingText_ = false;
    if (changed && OnChange) OnChange();
}

void SpinEdit::PlaceSpin(int x, int y, int w, int h) {
    Place(x, y, w, h);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);  // re-attach at the new size
}

// ---- StatusBar ----

StatusBar::StatusBar(Form& owner, int id) : Control(owner, id) {
    Create(STATUSCLASSNAMEW, WS_VISIBLE | SBARS_SIZEGRIP);
    int parts[1] = {-1};
    SendMessageW(hwnd_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
}

void StatusBar::SetText(const std::string& text) {
    SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(dw::Widen(text).c_str()));
}

std::string StatusBar::Text() const {
    int n = LOWORD(SendMessageW(hwnd_, SB_GETTEXTLENGTHW, 0, 0));
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return dw::Narrow(text);
}

void StatusBar::Resize() { SendMessageW(hwnd_, WM_SIZE, 0, 0); }

int StatusBar::Height() const {
    RECT r{};
    GetWindowRect(hwnd_, &r);
    return r.bottom - r.top;
}

}  // namespace ui
