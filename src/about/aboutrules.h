// The about box's pure rules: the text forms of version-block numbers, and when a click on a
// drop-down button must not open its menu. No Win32 here, so this builds and is tested natively.
#pragma once

#include <cstdint>
#include <string>

namespace dw {

// ---- version-block numbers ----

// "major.minor" from the most significant 32 bits of a fixed file version: the high and the
// low 16-bit half as unsigned numbers (0x00050001 -> "5.1", 0xFFFFFFFF -> "65535.65535").
std::string FormatAppVersion(uint32_t fixedMs);

// Name of the string table for one translation pair: language then code page, each as four
// lower-case hex digits (0x0409, 0x04E4 -> "040904e4"). The version API matches it case-insensitively.
std::string VersionStringKey(uint16_t lang, uint16_t codepage);

// ---- the drop-down re-click ----
// The click that closes an open menu (the menu ends its loop on that very press) reaches the
// button at once afterwards, and must not open the menu again.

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
