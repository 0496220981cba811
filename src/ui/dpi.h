// DPI queries that work from Windows Vista on (newer calls are looked up at run time).
#pragma once

#include <windows.h>

namespace ui {

// The DPI of the window's monitor (96 when the system cannot tell).
int WindowDpi(HWND hwnd);
// The DPI of the primary screen, as the system reports it for device contexts.
int ScreenDpi();
// AdjustWindowRectEx for a given DPI.
void AdjustRectForDpi(RECT& rect, DWORD style, DWORD exStyle, bool hasMenu, int dpi);
// Asks for per-monitor DPI awareness when the manifest could not (failure is not fatal).
void EnablePerMonitorDpi();

}  // namespace ui
