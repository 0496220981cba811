// The drive list's Last Write column, shown with Options > Show Write Times: how long each ticked
// drive's last write took, a mark when the write woke the drive up, the time of the write and the
// wake-ups since Start in the row's tooltip, and the status bar's advice.
#include "app/main.h"

#include <algorithm>

#include "base/winstr.h"
#include "i18n/language.h"
#include "settings/identity.h"

using namespace dw;

namespace {

constexpr int kWriteTimeColumn = 2;  // after "Drive" and "File Location"
constexpr int kCellPadding = 16;     // design pixels around a cell's or the title's text

std::string TranslateText(std::string_view text) { return Translate(text); }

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

void TAppForm::ShowWriteTimeColumn(bool on) {
    bool shown = CheckListBox1.ColumnCount() > kWriteTimeColumn;
    if (on == shown) return;
    if (on)
        CheckListBox1.AddColumn(Translate("Last Write"), 0, true);  // the texts come from WriteTimeCellText
    else
        CheckListBox1.RemoveColumn(kWriteTimeColumn);
    FitListColumns();
    RefreshWriteTimeCells();
}

int TAppForm::WriteTimeColumnWidth() const {
    // Wide enough for the title and the widest cells: "999 ms ▲", "99.9 s ▲" and "error".
    int width = std::max(CheckListBox1.TextWidth(CheckListBox1.ColumnCaption(kWriteTimeColumn)),
                         CheckListBox1.TextWidth(Translate("error")));
    for (long long micros : {999'999LL, 99'999'999LL})
        width = std::max(width, CheckListBox1.TextWidth(DurationText(micros, ".", TranslateText) + " \u25B2"));
    return width + Scale(kCellPadding);
}

// Only cells whose text changed are drawn again: each costs a paint of the list.
void TAppForm::RefreshWriteTimeCells() {
    if (CheckListBox1.ColumnCount() <= kWriteTimeColumn) return;
    for (int row = 0; row < CheckListBox1.RowCount(); ++row) {
        char letter = RowLetter(CheckListBox1, row);
        if (letter < 'A' || letter > 'Z') continue;
        std::string text = WriteTimeCellText(row, kWriteTimeColumn);
        std::string& shown = shownWriteTimes_[static_cast<size_t>(letter - 'A')];
        if (text == shown) continue;
        shown = std::move(text);
        CheckListBox1.InvalidateCell(row, kWriteTimeColumn);
    }
}

std::string TAppForm::WriteTimeCellText(int row, int column) const {
    if (column != kWriteTimeColumn) return {};
    return WriteTimeCell(writeTimes_.Find(RowLetter(CheckListBox1, row)), DecimalSeparator(), TranslateText);
}

COLORREF TAppForm::WriteTimeCellColor(int row, int column) const {
    if (column != kWriteTimeColumn) return CLR_DEFAULT;
    // Served: ticked while the cycle runs and is not paused. The warning colour is no system
    // colour of its own: a dark amber, or an amber on a dark window colour (WarningColorOn).
    bool served = running_ && !paused_ && CheckListBox1.Checked(row);
    switch (WriteTimeLook(writeTimes_.Find(RowLetter(CheckListBox1, row)), served)) {
    case CellLook::Greyed: return GetSysColor(COLOR_GRAYTEXT);
    case CellLook::Warning: return WarningColorOn(GetSysColor(COLOR_WINDOW));
    case CellLook::Normal: break;
    }
    return CLR_DEFAULT;
}

std::string TAppForm::WriteTimeRowTip(int row) const {
    if (!ShowWriteTimes1.Checked()) return {};
    return WriteTimeTip(writeTimes_.Find(RowLetter(CheckListBox1, row)), TranslateText);
}

// Called by the write cycle when a drive's step has answered, with the drive's letter and how
// long its write took. Only the records change here: the list and the status bar are drawn once
// the cycle is over (ShowCycleWriteTimes), so that the cycle's writes cost what they cost without
// the option. A failed write is shown at once: the ERROR box that may follow waits in front of
// its cell.
void TAppForm::RecordWriteTime(char letter, unsigned long long cycle, std::optional<long long> micros,
                               std::string& status) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t clock[64] = {};
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &now, nullptr, clock, 64);
    bool wokeUp = writeTimes_.Record(letter, cycle, micros, Narrow(clock));
    if (!ShowWriteTimes1.Checked()) return;
    if (!micros) RefreshWriteTimeCells();
    if (!wokeUp) return;
    status += "   ";
    status += WakeUpText(letter, *micros, DecimalSeparator(), TranslateText);
}

// After a cycle: the cells, and the drives that woke up after the cycle's stamp in the status bar.
// The bar stays empty once the cycle was stopped.
void TAppForm::ShowCycleWriteTimes(const std::string& stamp, const std::string& status) {
    if (!ShowWriteTimes1.Checked()) return;
    RefreshWriteTimeCells();
    if (status != stamp && running_ && statusBar_.Text() == stamp) statusBar_.SetText(status);
}

void TAppForm::UpdateTrayTip() {
    if (!ShowWriteTimes1.Checked()) {
        TrayIcon1.SetHint(AppFullName());
        return;
    }
    const CycleState state = !running_ ? CycleState::Stopped : paused_ ? CycleState::Paused : CycleState::Running;
    TrayIcon1.SetHint(TrayTip(AppFullName(), state, IntervalSeconds(), writeTimes_, TranslateText));
}
