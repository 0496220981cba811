/*
 * Remembers which button and menu closed last so the closing click can be told from a new one.
 */
#include "about/menuclick.h"

namespace dw {

TPopupMemory LastPopup;

bool PopupReclick(TPopupMemory& memory, const void* button, const void* menu, uint32_t now) {
    // Closed at 0xFFFFFFF0 and clicked at 0x10, the difference is 32 ms.
    if (button != memory.LastPopupButton || menu != memory.LastPopupMenu || now - memory.LastPopupTick >= PopupReclickMs) {
        return false;
    }
    memory.LastPopupButton = nullptr;
    memory.LastPopupMenu = nullptr;
    return true;
}

void PopupClosed(TPopupMemory& memory, const void* button, const void* menu, uint32_t now) {
    memory.LastPopupTick = now;
    memory.LastPopupButton = button;
    memory.LastPopupMenu = menu;
}

}  // namespace dw
