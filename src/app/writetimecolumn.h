// The drive list's Last Write column, shown with Options > Show Write Times: how long each ticked
// drive's last write took, a mark when the write woke the drive up, the time of the write and the
// wake-ups since Start in the row's tooltip, and the status bar's advice. The main window owns
// one; it keeps the records of the writes and draws the column's cells, and knows nothing of the
// window around the list.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/writetimes.h"
#include "ui/lists.h"

class WriteTimeColumn {
public:
    // `scale` turns design pixels into the window's pixels; `translate` is the text lookup.
    WriteTimeColumn(ui::ListView& list, dw::TranslateFn translate, std::function<int(int)> scale);

    // Shows the column or takes it away; true when that changed, after which the caller fits the
    // list's columns again (Width) and the cells are drawn (RefreshCells).
    bool Show(bool on);
    bool Shown() const { return shown_; }
    // Wide enough for the title and the widest cells.
    int Width() const;
    // Draws again the cells whose text changed.
    void RefreshCells();

    // What the list asks for its cells and rows. `cycleWrites`: the cycle runs and is not paused,
    // so that a ticked row is served.
    std::string CellText(int row, int column) const;
    COLORREF CellColor(int row, int column, bool cycleWrites) const;
    std::string RowTip(int row) const;

    // A drive's step has answered, with how long its write took (nothing when it failed). Only the
    // records change, and a failed write's cell; a wake-up adds its advice to `status`.
    void Record(char letter, unsigned long long cycle, std::optional<long long> micros, std::string& status);

    dw::WriteTimes& Records() { return records_; }
    const dw::WriteTimes& Records() const { return records_; }

private:
    ui::ListView& list_;
    dw::TranslateFn translate_;
    std::function<int(int)> scale_;
    bool shown_ = false;
    dw::WriteTimes records_;                // each drive's last write, by letter
    std::array<std::string, 26> drawn_;     // the cells as last drawn, A to Z
};
