// When a click on a drop-down button must not open its menu: the click that closes an open menu
// (the menu ends its loop on that very press) reaches the button at once afterwards.
#pragma once

#include <cstdint>

namespace dw {

// The last menu shown below a button: when it closed, from which button, which menu.
// Button and menu are compared by identity only.
struct TPopupMemory {
    uint32_t LastPopupTick = 0;  // millisecond tick count when the menu closed
    const void* LastPopupButton = nullptr;
    const void* LastPopupMenu = nullptr;
};

// One memory for the whole process: it outlives the boxes that use it.
extern TPopupMemory LastPopup;

inline constexpr uint32_t PopupReclickMs = 100;

// True when `button` and `menu` are the ones of the last call and less than 100 ms have passed
// since that menu closed (the tick difference taken as unsigned 32 bits, so it holds across the
// wrap of the tick count): this click only closed the menu, so it is not shown again. The memory
// is then cleared, and the next click opens the menu.
bool PopupReclick(TPopupMemory& memory, const void* button, const void* menu, uint32_t now);

// Records that `menu`, shown from `button`, has just closed.
void PopupClosed(TPopupMemory& memory, const void* button, const void* menu, uint32_t now);

}  // namespace dw
