#include "app/writetimecolumn.h"

#include <algorithm>
#include <utility>

#include "base/winstr.h"

using namespace dw;

namespace {

constexpr int kWriteTimeColumn = 2;  // after "Drive" and "File Location"
constexpr int kCellPadding = 16;     // design pixels around a cell's or the title's text

// The user's decimal separator, as the locale writes numbers.
std::string DecimalSeparator() {
    wchar_t buffer[8] = {};
    return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) > 1 ? Narrow(buffer) : ".";
}

char RowLetter(const ui::ListView& list, int row) {
    std::string caption = list.RowText(row, 0);
    return caption.empty() ? '\0' : caption[0];
}

}  // namespace

WriteTimeColumn::WriteTimeColumn(ui::ListView& list, TranslateFn translate, std::function<int(int)> scale)
    : list_(list), translate_(std::move(translate)), scale_(std::move(scale)) {}

bool WriteTimeColumn::Show(bool on) {
    if (on == shown_) return false;
    shown_ = on;
    if (on)
        list_.AddColumn(translate_("Last Write"), 0, true);  // the texts come from CellText
    else
        list_.RemoveColumn(kWriteTimeColumn);
    return true;
}

int WriteTimeColumn::Width() const {
    if (!shown_) return 0;
    // Wide enough for the title and the widest cells: "999 ms ▲", "99.9 s ▲" and "error".
    int width = std::max(list_.TextWidth(list_.ColumnCaption(kWriteTimeColumn)), list_.TextWidth(translate_("error")));
    for (long long micros : {999'999LL, 99'999'999LL})
        width = std::max(width, list_.TextWidth(DurationText(micros, ".", translate_) + " \u25B2"));
    return width + scale_(kCellPadding);
}

// Only cells whose text changed are drawn again: each costs a paint of the list.
void WriteTimeColumn::RefreshCells() {
    if (!shown_) return;
    for (int row = 0; row < list_.RowCount(); ++row) {
        char letter = RowLetter(list_, row);
        if (letter < 'A' || letter > 'Z') continue;
        std::string text = CellText(row, kWriteTimeColumn);
        std::string& drawn = drawn_[static_cast<size_t>(letter - 'A')];
        if (text == drawn) continue;
        drawn = std::move(text);
        list_.InvalidateCell(row, kWriteTimeColumn);
    }
}

std::string WriteTimeColumn::CellText(int row, int column) const {
    if (column != kWriteTimeColumn) return {};
    return WriteTimeCell(records_.Find(RowLetter(list_, row)), DecimalSeparator(), translate_);
}

COLORREF WriteTimeColumn::CellColor(int row, int column, bool cycleWrites) const {
    if (column != kWriteTimeColumn) return CLR_DEFAULT;
    // Served: ticked while the cycle writes. The warning colour is no system colour of its own: a
    // dark amber, or an amber on a dark window colour (WarningColorOn).
    bool served = cycleWrites && list_.Checked(row);
    switch (WriteTimeLook(records_.Find(RowLetter(list_, row)), served)) {
    case CellLook::Greyed: return GetSysColor(COLOR_GRAYTEXT);
    case CellLook::Warning: return WarningColorOn(GetSysColor(COLOR_WINDOW));
    case CellLook::Normal: break;
    }
    return CLR_DEFAULT;
}

std::string WriteTimeColumn::RowTip(int row) const {
    if (!shown_) return {};
    return WriteTimeTip(records_.Find(RowLetter(list_, row)), translate_);
}

// Only the records change here: the list and the status bar are drawn once the cycle is over, so
// that the cycle's writes cost what they cost without the option. A failed write is shown at
// once: the ERROR box that may follow waits in front of its cell.
void WriteTimeColumn::Record(char letter, unsigned long long cycle, std::optional<long long> micros,
                             std::string& status) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t clock[64] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &now, nullptr, clock, 64);
    bool wokeUp = records_.Record(letter, cycle, micros, Narrow(clock));
    if (!shown_) return;
    if (!micros) RefreshCells();
    if (!wokeUp) return;
    status += "   ";
    status += WakeUpText(letter, *micros, DecimalSeparator(), translate_);
}
