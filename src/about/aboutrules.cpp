/*
 * Formats version numbers as text, and uses the remembered closing of the last menu to tell a
 * click that merely closed it from one that should open it.
 */
#include "about/aboutrules.h"

#include <cstdio>

namespace dw {

std::string FormatAppVersion(uint32_t fixedMs) {
    char text[16];  // "65535.65535" at most
    std::snprintf(text, sizeof text, "%u.%u", static_cast<unsigned>(fixedMs >> 16),
                  static_cast<unsigned>(fixedMs & 0xFFFFu));
    return text;
}

std::string VersionStringKey(uint16_t lang, uint16_t codepage) {
    char text[16];  // eight digits
    std::snprintf(text, sizeof text, "%.4x%.4x", static_cast<unsigned>(lang), static_cast<unsigned>(codepage));
    return text;
}

TPopupMemory LastPopup;

bool PopupReclick(TPopupMemory& memory, const void* button, const void* menu, uint32_t now) {
    // Closed at tick 0xFFFFFFFB and clicked at 5, the unsigned difference is 10, so this still
    // matches.
    if (button != memory.LastPopupButton || menu != memory.LastPopupMenu || now - memory.LastPopupTick >= PopupReclickMs) {
        return false;
    }
    // Forgetting the pair lets one closing swallow one click at most.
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
