#include "ui/lists.h"

#include <richedit.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/handle.h"
#include "base/text.h"
#include "base/winstr.h"
#include "ui/images.h"

namespace ui {

// ---- ComboBox ----

ComboBox::ComboBox(Form& owner, int id, bool sorted, bool ownerDraw, Control* parent) : Control(owner, id, parent) {
    // CBS_HASSTRINGS makes an owner-drawn box store its strings too. Without it CB_GETLBTEXT would
    // return item data instead of text, and ItemText and Find would fail.
    Define(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | (sorted ? CBS_SORT : 0u) |
                            (ownerDraw ? CBS_OWNERDRAWFIXED : 0u));
    // Windows sends CBN_SELCHANGE for the user's choices but not for CB_SETCURSEL, so Select does
    // not call OnChange.
    owner_.OnCommandId(id, [this](int code) {
        if (code == CBN_SELCHANGE && OnChange) OnChange();
    });
}

// The selection is carried over by text because sorting can move it. With design items "b", "a"
// and index 0 selected, a sorted box holds "a", "b", and Find("b") selects index 1. Among equal
// texts the first is selected.
void ComboBox::HandleCreated() {
    std::string selected = designSelected_ >= 0 ? designItems_[static_cast<size_t>(designSelected_)] : std::string();
    std::vector<std::string> items;
    // hwnd_ is set by now, so AddItem sends each text to the window. Swapping the list out first
    // also leaves no design items behind.
    items.swap(designItems_);
    for (const std::string& item : items) AddItem(item);
    if (designSelected_ >= 0) Select(Find(selected));
    designSelected_ = -1;
}

void ComboBox::ApplyFont(HFONT font) {
    Control::ApplyFont(font);
    if (!hwnd_) return;
    // Owner-drawn items keep the height they were measured with: give them the new one.
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), owner_.Scale(itemHeight_));
    // Index -1 addressed the selection field; index 0 sets the one height shared by the items of
    // the drop-down list.
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, owner_.Scale(itemHeight_));
}

// SetItemHeight only stores a number. It reaches the window here, when Windows asks for the
// measure, or at the next ApplyFont.
bool ComboBox::MeasureItem(MEASUREITEMSTRUCT& mis) {
    mis.itemHeight = static_cast<UINT>(owner_.Scale(itemHeight_));
    return true;
}

bool ComboBox::DrawItem(const DRAWITEMSTRUCT& dis) {
    if (!OnDrawItem) return false;
    OnDrawItem(dis);
    return true;
}

// Before the window exists the result is the position in order of adding. Afterwards it is the
// list's own index, which in a sorted box can be anywhere and shifts the items behind it; a
// negative result means the text was not added.
int ComboBox::AddItem(const std::string& text) {
    if (!hwnd_) {
        designItems_.push_back(text);
        return static_cast<int>(designItems_.size()) - 1;
    }
    return static_cast<int>(
        SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dw::Widen(text).c_str())));
}

void ComboBox::Clear() {
    if (!hwnd_) {
        designItems_.clear();
        designSelected_ = -1;
        return;
    }
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
}

int ComboBox::Count() const {
    if (!hwnd_) return static_cast<int>(designItems_.size());
    return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
}

std::string ComboBox::ItemText(int index) const {
    if (!hwnd_) return index >= 0 && index < Count() ? designItems_[static_cast<size_t>(index)] : std::string();
    LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n == CB_ERR) return {};
    // CB_GETLBTEXTLEN does not count the terminating null, but CB_GETLBTEXT writes it: a text of 5
    // characters needs room for 6. The resize below drops it again.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(n == CB_ERR ? 0 : static_cast<size_t>(n));
    return dw::Narrow(text);
}

// CB_GETCURSEL returns CB_ERR, which is -1, when nothing is selected, so both branches use the
// same value for "none".
int ComboBox::SelectedIndex() const {
    if (!hwnd_) return designSelected_;
    return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
}

std::string ComboBox::SelectedText() const {
    int index = SelectedIndex();
    return index >= 0 ? ItemText(index) : std::string();
}

// An index out of range clears the selection in both states: the design index becomes -1, and
// CB_SETCURSEL deselects when it is given -1 or an index past the end.
void ComboBox::Select(int index) {
    if (!hwnd_) {
        designSelected_ = index >= 0 && index < Count() ? index : -1;
        return;
    }
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Compares here instead of using CB_FINDSTRINGEXACT, which ignores case. Of several equal items
// the first is returned.
int ComboBox::Find(const std::string& text) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (ItemText(i) == text) return i;
    return -1;
}

// ---- RichEdit ----

namespace {
// Loading the DLL registers the rich edit class, so it must happen before the window is made. The
// static runs this once and keeps the library loaded; if loading fails, a plain edit box takes its
// place.
const wchar_t* RichEditClass() {
    static bool loaded = LoadLibraryW(L"Msftedit.dll") != nullptr;
    return loaded ? MSFTEDIT_CLASS : L"EDIT";
}
}  // namespace

RichEdit::RichEdit(Form& owner, int id, Control* parent) : Control(owner, id, parent) {
    Define(RichEditClass(),
           WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
           WS_EX_CLIENTEDGE);
}

void RichEdit::HandleCreated() {
    SendMessageW(hwnd_, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    SendMessageW(hwnd_, EM_SETTARGETDEVICE, 0, 1);  // no word wrap
    SendMessageW(hwnd_, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(EffectiveBackground()));
    SendMessageW(hwnd_, EM_SHOWSCROLLBAR, SB_VERT, TRUE);
    SendMessageW(hwnd_, EM_SHOWSCROLLBAR, SB_HORZ, TRUE);
    if (InMirroredForm()) {
        // Not mirrored itself (Wine lays a mirrored rich edit's text out from the left again): its
        // paragraphs read from the right instead.
        ReadFromRight();
    }
}

void RichEdit::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    SetText(text);
    if (hwnd_ && InMirroredForm()) ReadFromRight();
}

void RichEdit::ReadFromRight() {
    // Every paragraph reads from right to left and begins at the right.
    PARAFORMAT2 format{};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_RTLPARA | PFM_ALIGNMENT;
    format.wEffects = PFE_RTLPARA;
    format.wAlignment = PFA_RIGHT;
    CHARRANGE all{0, -1}, kept{};
    SendMessageW(hwnd_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    SendMessageW(hwnd_, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
    SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
}

std::vector<std::string> RichEdit::Lines() const { return dw::TextLines(Text()); }

void RichEdit::CopySelection() { SendMessageW(hwnd_, WM_COPY, 0, 0); }
void RichEdit::SelectAll() { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

// ---- ListView ----

namespace {
constexpr int kDeferredClickCode = 0x7101;  // WM_COMMAND notification code of a deferred click
// Painted through a buffer, the list does not flicker when rows change. A mirrored list paints
// straight to the screen: Wine mirrors a mirrored list's buffer once more on the way there, so that
// every cell's text shows back to front.
constexpr DWORD kDoubleBuffer = LVS_EX_DOUBLEBUFFER;
constexpr int kCheckBoxDesignPx = 16;  // the tick boxes at 96 DPI
}

ListView::ListView(Form& owner, int id, DWORD style, DWORD extendedStyle)
    : Control(owner, id), extendedStyle_(extendedStyle) {
    // With LVS_SINGLESEL at most one row is selected, so SelectedRow describes the whole selection
    // and SelectRow replaces the previous one.
    Define(WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | style, WS_EX_CLIENTEDGE);
    owner_.OnNotifyId(id, [this](NMHDR* hdr) { return HandleNotify(hdr); });
    owner_.OnCommandId(id, [this](int code) {
        if (code != kDeferredClickCode) return;
        // Cleared before the call, so that a click arriving while OnClick runs, for example in a
        // dialog it opens, is posted anew and not dropped.
        clickPending_ = false;
        if (OnClick) OnClick();
    });
}

void ListView::HandleCreated() {
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT |
                                                 (InMirroredForm() ? 0u : kDoubleBuffer) | extendedStyle_);
    FitCheckBoxes();
    for (size_t i = 0; i < columns_.size(); ++i) {
        std::wstring text = dw::Widen(columns_[i].caption);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = text.data();
        col.cx = owner_.Scale(columns_[i].designWidth);
        ListView_InsertColumn(hwnd_, static_cast<int>(i), &col);
    }
}

void ListView::MakeRowTip() {
    // Made when the mouse first comes over the list, not with it: a window of its own, it would
    // cost the first paint a few milliseconds under Wine. The tooltip is told of the mouse by
    // WindowProc (no subclass of its own); it asks the list for its text when it shows.
    rowTipMade_ = true;
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST | (InMirroredForm() ? WS_EX_LAYOUTRTL : 0u), TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, hwnd_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!tooltip_) return;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 1000);  // breaks lines at CR LF only
}

void ListView::ApplyFont(HFONT font) {
    Control::ApplyFont(font);
    // At every new DPI the list is handed its font (at creation, before it has its tick boxes).
    if (hwnd_ && (ListView_GetExtendedListViewStyle(hwnd_) & LVS_EX_CHECKBOXES)) FitCheckBoxes();
}

namespace {

// One tick box (unticked or ticked) px x px, as the list's own are drawn: themed where a visual
// style is on, else the flat box.
void DrawCheckBox(HDC dc, HWND list, int px, bool checked) {
    RECT box{0, 0, px, px};
    using OpenTheme = HANDLE(WINAPI*)(HWND, LPCWSTR);
    using CloseTheme = HRESULT(WINAPI*)(HANDLE);
    using DrawBackground = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
    // uxtheme is in the process where the common controls draw themed; it is not loaded for this.
    HMODULE uxtheme = GetModuleHandleW(L"uxtheme.dll");
    auto open = uxtheme ? reinterpret_cast<OpenTheme>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "OpenThemeData"))) : nullptr;
    auto close = uxtheme ? reinterpret_cast<CloseTheme>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "CloseThemeData"))) : nullptr;
    auto draw = uxtheme ? reinterpret_cast<DrawBackground>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "DrawThemeBackground"))) : nullptr;
    HANDLE theme = open && close && draw ? open(list, L"BUTTON") : nullptr;
    if (theme) {
        constexpr int kCheckBoxPart = 3, kUnchecked = 1, kChecked = 5;  // BP_CHECKBOX, CBS_*NORMAL
        const HRESULT drawn = draw(theme, dc, kCheckBoxPart, checked ? kChecked : kUnchecked, &box, nullptr);
        close(theme);
        if (SUCCEEDED(drawn)) return;
    }
    // The box a little inside the cell, as the list's own is.
    InflateRect(&box, -std::max(1, px / 8), -std::max(1, px / 8));
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_MONO | (checked ? DFCS_CHECKED : 0u));
}

}  // namespace

void ListView::FitCheckBoxes() {
    const int px = owner_.Scale(kCheckBoxDesignPx);
    // At 96 DPI the list's own boxes are the right size: none are made at start-up.
    if (px == checkBoxesPx_ || (checkBoxesPx_ == 0 && px == kCheckBoxDesignPx)) return;
    // The two side by side, transparent around the box (a selected row's colour shows there).
    dw::UniqueBitmap strip = DrawTransparent(2 * px, px, [&](HDC dc) {
        for (int checked = 0; checked < 2; ++checked) {
            SetViewportOrgEx(dc, checked * px, 0, nullptr);
            DrawCheckBox(dc, hwnd_, px, checked != 0);
        }
    });
    HIMAGELIST boxes = strip ? ImageList_Create(px, px, ILC_COLOR32, 2, 0) : nullptr;
    if (!boxes) return;
    ImageList_Add(boxes, strip.get(), nullptr);  // two images of px x px: unticked, ticked
    // The list keeps the new boxes (and destroys them with itself); the ones it had go.
    HIMAGELIST old = ListView_SetImageList(hwnd_, boxes, LVSIL_STATE);
    if (old) ImageList_Destroy(old);
    checkBoxesPx_ = px;
}

void ListView::LayoutMirrored() {
    ListView_SetExtendedListViewStyleEx(hwnd_, kDoubleBuffer, 0);
    // The rows' tooltip is a window of its own: its text reads right to left too.
    if (tooltip_) SetWindowLongW(tooltip_, GWL_EXSTYLE, GetWindowLongW(tooltip_, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
}

LRESULT ListView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEMOVE && OnRowTip && !rowTipMade_) MakeRowTip();
    if (tooltip_ && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        LVHITTESTINFO hit{};
        hit.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        int row = msg == WM_MOUSEMOVE ? ListView_SubItemHitTest(hwnd_, &hit) : tipRow_;
        if (row != tipRow_) {
            // Another row: the tip goes and comes back with that row's text.
            tipRow_ = row;
            SendMessageW(tooltip_, TTM_POP, 0, 0);
        }
        MSG m{hwnd_, msg, wp, lp, 0, {}};
        SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    } else if (msg == WM_NOTIFY && tooltip_ && reinterpret_cast<NMHDR*>(lp)->hwndFrom == tooltip_ &&
               reinterpret_cast<NMHDR*>(lp)->code == TTN_GETDISPINFOW) {
        tipText_ = tipRow_ >= 0 ? dw::Widen(OnRowTip(tipRow_)) : std::wstring();
        reinterpret_cast<NMTTDISPINFOW*>(lp)->lpszText = tipText_.data();
        return 0;
    }
    return Control::WindowProc(msg, wp, lp);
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
    case NM_CUSTOMDRAW: {
        if (!OnCellColor) return CDRF_DODEFAULT;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        // Custom draw descends by request: the answer for the whole list asks for a call per row,
        // and the answer for a row asks for one per cell. Only that last call has a cell to
        // colour, so leaving out a step would leave OnCellColor uncalled.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
        if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
            cd->clrText = OnCellColor(static_cast<int>(cd->nmcd.dwItemSpec), cd->iSubItem);
        return CDRF_DODEFAULT;
    }
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
        if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
        std::wstring text = OnCellText ? dw::Widen(OnCellText(item.iItem, item.iSubItem)) : std::wstring();
        // One place is kept for the terminator: with cchTextMax at 260, at most 259 characters are
        // copied and a longer text is cut.
        size_t n = text.copy(item.pszText, static_cast<size_t>(item.cchTextMax - 1));
        item.pszText[n] = L'\0';
        return 0;
    }
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        if (nm->uChanged & LVIF_STATE) {
            // The state image index sits in bits 12 to 15: 0x1000 is unticked, 0x2000 ticked.
            // Going from one to the other differs under the mask and counts. A new row getting its
            // first box goes from 0 to 0x1000, and the second test leaves that out. This is how a
            // tick set with the keyboard reaches OnClick.
            bool tickChanged = ((nm->uNewState ^ nm->uOldState) & LVIS_STATEIMAGEMASK) != 0 &&
                               (nm->uOldState & LVIS_STATEIMAGEMASK) != 0;
            if (tickChanged && !Updating()) PostClick();
        }
        // Called for changes made by code too; a handler that must tell them apart can ask
        // Updating().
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
    // Built like an ordinary control notification, with id_ in the low word, so the form routes it
    // to the OnCommandId handler set in the constructor. Posting lets the list finish the current
    // mouse message first.
    PostMessageW(owner_.Handle(), WM_COMMAND, MAKEWPARAM(id_, kDeferredClickCode), reinterpret_cast<LPARAM>(hwnd_));
}

void ListView::AddColumn(const std::string& caption, int designWidth, bool onDemand) {
    columns_.push_back(Column{caption, designWidth, onDemand});
    if (!hwnd_) return;
    std::wstring text = dw::Widen(caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text.data();
    col.cx = owner_.Scale(designWidth);
    const int column = static_cast<int>(columns_.size() - 1);
    ListView_InsertColumn(hwnd_, column, &col);
    // AddRow marks only the columns that exist when a row is added, so rows already present need
    // their cells in the new column marked here.
    if (onDemand)
        for (int row = 0, n = RowCount(); row < n; ++row) SetOnDemandCells(row, column);
}

// Marks the row's cell in `column` (every on-demand column for -1) as asking for its text.
void ListView::SetOnDemandCells(int row, int column) {
    // LPSTR_TEXTCALLBACKW is a marker, not a string: the list stores it and sends LVN_GETDISPINFOW
    // when it needs the text.
    ListUpdate update(*this);
    for (int c = 0, n = ColumnCount(); c < n; ++c)
        if ((column < 0 || c == column) && columns_[static_cast<size_t>(c)].onDemand)
            ListView_SetItemText(hwnd_, row, c, LPSTR_TEXTCALLBACKW);
}

void ListView::InvalidateCell(int row, int column) {
    RECT cell{};
    // For column 0, LVIR_BOUNDS gives the rectangle of the whole row, so the whole row is redrawn
    // then.
    if (ListView_GetSubItemRect(hwnd_, row, column, LVIR_BOUNDS, &cell)) InvalidateRect(hwnd_, &cell, TRUE);
}

void ListView::SetColumnCaption(int column, const std::string& caption) {
    if (column >= 0 && column < static_cast<int>(columns_.size())) {
        std::string& shown = columns_[static_cast<size_t>(column)].caption;
        // The same caption again would still make the header lay out and repaint.
        if (shown == caption && hwnd_) return;
        shown = caption;
    }
    if (!hwnd_) return;
    std::wstring text = dw::Widen(caption);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = text.data();
    ListView_SetColumn(hwnd_, column, &col);
}

// The column must exist, as erase does not check it. Later columns move down by one in both
// places: after removing 1, the former column 2 is addressed as 1.
void ListView::RemoveColumn(int column) {
    columns_.erase(columns_.begin() + column);
    if (hwnd_) ListView_DeleteColumn(hwnd_, column);
}

// Takes pixels as they are, unlike the width given to AddColumn, which is scaled.
void ListView::SetColumnWidth(int column, int devicePixels) {
    if (ListView_GetColumnWidth(hwnd_, column) != devicePixels) ListView_SetColumnWidth(hwnd_, column, devicePixels);
}

// This is the bare text width; a column needs some padding on top to show the text in full.
int ListView::TextWidth(const std::string& text) const {
    return ListView_GetStringWidth(hwnd_, dw::Widen(text).c_str());
}

int ListView::RowCount() const { return hwnd_ ? ListView_GetItemCount(hwnd_) : 0; }

int ListView::AddRow(const std::string& caption) {
    ListUpdate update(*this);
    std::wstring text = dw::Widen(caption);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = RowCount();
    item.pszText = text.data();
    int row = ListView_InsertItem(hwnd_, &item);
    // Uses the index the list returned, since a sorting style can place the row elsewhere than at
    // the end. If the first column is on demand, the marker replaces the caption just inserted.
    if (row >= 0) SetOnDemandCells(row, -1);
    return row;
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
        // 511 characters in a buffer of 512 may be a cut text, so 1024 is tried next. The doubling
        // stops at 65536, where a longer text is returned cut to 65535 characters.
        if (n + 1 < size || size >= 65536) return dw::Narrow(std::wstring_view(buffer.data(), std::min(n, size - 1)));
    }
}

// On an on-demand cell this replaces the marker, and OnCellText is no longer asked for that cell.
void ListView::SetRowText(int row, int column, const std::string& text) {
    ListUpdate update(*this);
    std::wstring wide = dw::Widen(text);
    ListView_SetItemText(hwnd_, row, column, wide.data());
}

bool ListView::Checked(int row) const { return ListView_GetCheckState(hwnd_, row) != 0; }

// The list sends LVN_ITEMCHANGED before the call returns, so HandleNotify still sees Updating() as
// true and posts no click.
void ListView::SetChecked(int row, bool checked) {
    ListUpdate update(*this);
    ListView_SetCheckState(hwnd_, row, checked);
}

int ListView::SelectedRow() const { return hwnd_ ? ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED) : -1; }

void ListView::SelectRow(int row) {
    ListUpdate update(*this);
    ListView_SetItemState(hwnd_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The focused row need not be selected; the result is -1 when no row has the focus.
int ListView::FocusedRow() const { return ListView_GetNextItem(hwnd_, -1, LVNI_FOCUSED); }

// ---- SpinEdit ----

namespace {
constexpr int kArrowsWidth = 17;  // the up-down's width in design pixels: a scroll bar's at 96 DPI
}

SpinEdit::SpinEdit(Form& owner, int editId, int upDownId, int minValue, int maxValue, int value)
    : Control(owner, editId), min_(minValue), max_(maxValue), upDownId_(upDownId) {
    // ES_NUMBER stops other characters from being typed but not from being pasted, so Value still
    // has to cope with any text.
    Define(L"EDIT", WS_TABSTOP | ES_NUMBER | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    SetText(std::to_string(std::clamp(value, min_, max_)));
    owner_.OnCommandId(editId, [this](int code) {
        if (code == EN_CHANGE && !settingText_ && OnChange) OnChange();
        if (code == EN_KILLFOCUS) {
            // Show the value in use once the user leaves the box ("5" becomes "10").
            int v = Value();
            // The text is compared, not the number: "5" with a minimum of 10 already counts as 10,
            // yet it is rewritten, and SetValue calls OnChange for it.
            if (Control::Text() != std::to_string(v)) SetValue(v);
        }
    });
}

// The box and the arrows beside it share the spin edit's place: the arrows take its right-hand end
// (the left-hand one in a mirrored form, whose coordinates run from the right), as wide as a
// scroll bar's at the form's DPI.
static RECT ArrowsPart(const RECT& place, int arrows) {
    return RECT{place.right - std::min<LONG>(arrows, place.right - place.left), place.top, place.right, place.bottom};
}

RECT SpinEdit::CreationBounds() const {
    RECT box = ScaledBounds();
    box.right = ArrowsPart(box, owner_.Scale(kArrowsWidth)).left;
    return box;
}

void SpinEdit::HandleCreated() {
    // The up-down is no control of ours: it is made here and goes with the form's window. It is
    // placed by the spin edit: UDS_ALIGNRIGHT would give it the system's width at any DPI, and
    // Wine gives it that width when it is handed its buddy, so it is placed after that.
    const RECT arrows = ArrowsPart(ScaledBounds(), owner_.Scale(kArrowsWidth));
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                              0, 0, 0, 0, ParentHandle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(upDownId_)),
                              GetModuleHandleW(nullptr), nullptr);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    SetWindowPos(upDown_, nullptr, arrows.left, arrows.top, arrows.right - arrows.left, arrows.bottom - arrows.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(upDown_, UDM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    settingText_ = true;  // the buddy's text is the value it already has: no change to report
    SendMessageW(upDown_, UDM_SETPOS32, 0, Value());
    settingText_ = false;
}

void SpinEdit::PlaceWindow(const RECT& target) {
    const RECT arrows = ArrowsPart(target, owner_.Scale(kArrowsWidth));
    SetWindowPos(hwnd_, nullptr, target.left, target.top, arrows.left - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!upDown_) return;
    // Moved, the arrows are drawn anew: Wine leaves a moved up-down undrawn.
    SetWindowPos(upDown_, nullptr, arrows.left, arrows.top, arrows.right - arrows.left, arrows.bottom - arrows.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    if (IsWindowVisible(upDown_)) InvalidateRect(upDown_, nullptr, TRUE);
}

int SpinEdit::Value() const { return dw::ParseClamped(Control::Text(), min_, max_); }

void SpinEdit::SetValue(int value, bool notify) {
    int v = std::clamp(value, min_, max_);
    bool changed = Control::Text() != std::to_string(v);
    settingText_ = true;
    if (upDown_) SendMessageW(upDown_, UDM_SETPOS32, 0, v);
    SetText(std::to_string(v));
    settingText_ = false;
    if (changed && notify && OnChange) OnChange();
}

// ---- StatusBar ----

StatusBar::StatusBar(Form& owner, int id) : Control(owner, id) { Define(STATUSCLASSNAMEW, SBARS_SIZEGRIP); }

void StatusBar::HandleCreated() {
    // A single part whose right edge, -1, reaches to the end of the bar.
    int parts[1] = {-1};
    SendMessageW(hwnd_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    SetText(status_);
}

// The text is stored even without a window, and HandleCreated then shows it.
void StatusBar::SetText(const std::string& text) {
    status_ = text;
    if (hwnd_) SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(dw::Widen(text).c_str()));
}

std::string StatusBar::Text() const {
    if (!hwnd_) return status_;
    // Only the low word is the length; the high word tells how the part is drawn.
    int n = LOWORD(SendMessageW(hwnd_, SB_GETTEXTLENGTHW, 0, 0));
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return dw::Narrow(text);
}

void StatusBar::Resize() {
    if (!hwnd_) return;
    RECT before{};
    GetWindowRect(hwnd_, &before);
    SendMessageW(hwnd_, WM_SIZE, 0, 0);
    RECT after{};
    GetWindowRect(hwnd_, &after);
    // The bar keeps what it drew: at a new width its size grip would stay at the old corner.
    if (!EqualRect(&before, &after) && IsWindowVisible(hwnd_)) InvalidateRect(hwnd_, nullptr, TRUE);
}

// Zero until the window exists, so a layout made earlier reserves no room for the bar.
int StatusBar::Height() const {
    RECT r{};
    if (hwnd_) GetWindowRect(hwnd_, &r);
    return r.bottom - r.top;
}

}  // namespace ui
