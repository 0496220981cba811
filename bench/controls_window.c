/* The main window's controls and nothing behind them: what the first paint of dvwake.exe's window
 * costs at least. The same window (class, style, caption, client size, centred), made hidden with
 * its menu bar of three menus and every item, then the same child windows at the same places with
 * the same fonts: the hint panel with its 64-pixel picture and two labels (dvwake.exe shows it to
 * administrators, and under Wine the user is one), the report list with check boxes, grid lines
 * and its two columns, holding the two rows the test bed's drives give (C: and Z:), the bottom
 * panel with the interval's label, box and arrows and the Start button, and the status bar with
 * its size grip. Built with the program's own manifest (common controls 6, per-monitor DPI) and
 * icons (bench/controls_window.rc). It reads no settings, lists no drives, loads no language and
 * arms no timer.
 *
 *   controls_window.exe          runs until the window is closed */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>

enum { kClientWidth = 557, kClientHeight = 503, kHintHeight = 70, kPanelHeight = 84, kDriveColumn = 150 };

static int gDpi = 96;
static HBRUSH gWhite;

static int Scale(int px) { return MulDiv(px, gDpi, 96); }

static HFONT Font(int pixels, int points, BOOL bold) {
    LOGFONTW lf = {0};
    lf.lfHeight = points ? -MulDiv(points, gDpi, 72) : -Scale(pixels);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}

/* The panels: a white one (the hint) and one in the dialog colour; the labels on the white one
 * take its colour. */
static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSTATIC && (HBRUSH)GetClassLongPtrW(window, GCLP_HBRBACKGROUND) == gWhite) {
        SetBkColor((HDC)wParam, RGB(255, 255, 255));
        return (LRESULT)gWhite;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent, int x, int y,
                  int w, int h, HFONT font) {
    HWND child = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, Scale(x),
                                 Scale(y), Scale(w), Scale(h), parent, NULL, GetModuleHandleW(NULL), NULL);
    if (child && font) SendMessageW(child, WM_SETFONT, (WPARAM)font, FALSE);
    return child;
}

static void Item(HMENU menu, const wchar_t* text, UINT state) {
    MENUITEMINFOW mii = {0};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STRING | MIIM_STATE | MIIM_ID;
    mii.dwTypeData = (LPWSTR)text;
    mii.fState = state;
    mii.wID = 1000 + GetMenuItemCount(menu);
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &mii);
}

static HMENU Popup(HMENU bar, const wchar_t* caption) {
    HMENU menu = CreatePopupMenu();
    MENUINFO info = {0};
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_CHECKORBMP;
    SetMenuInfo(menu, &info);
    AppendMenuW(bar, MF_POPUP | MF_STRING, (UINT_PTR)menu, caption);
    return menu;
}

static HMENU MenuBar(void) {
    HMENU bar = CreateMenu();
    HMENU file = Popup(bar, L"File"), options = Popup(bar, L"Options"), help = Popup(bar, L"Help");
    Item(file, L"Exit", 0);
    Item(options, L"Auto Run at Startup", 0);
    Item(options, L"Minimize at Startup", MFS_DISABLED);
    AppendMenuW(options, MF_SEPARATOR, 0, NULL);
    Item(options, L"Auto-Delete Temporary File", 0);
    Item(options, L"Auto-Hide Temporary File", 0);
    AppendMenuW(options, MF_SEPARATOR, 0, NULL);
    Item(options, L"Auto-Refresh Drive List", MFS_CHECKED);
    Item(options, L"Minimize to System Tray", 0);
    Item(options, L"Show Errors", 0);
    Item(options, L"Show Write Times", 0);
    AppendMenuW(options, MF_SEPARATOR, 0, NULL);
    Item(options, L"Reset to Defaults", 0);
    Item(help, L"Online Help", 0);
    AppendMenuW(help, MF_SEPARATOR, 0, NULL);
    Item(help, L"Update Notifications", MFS_CHECKED | MFS_DISABLED);
    AppendMenuW(help, MF_SEPARATOR, 0, NULL);
    Item(help, L"Language...", 0);
    Item(help, L"Send Feedback...", 0);
    Item(help, L"About...", 0);
    return bar;
}

static void Row(HWND list, int row, const wchar_t* drive, const wchar_t* file) {
    LVITEMW item = {0};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = (LPWSTR)drive;
    ListView_InsertItem(list, &item);
    ListView_SetItemText(list, row, 1, (LPWSTR)file);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)previous;
    (void)commandLine;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    HDC screen = GetDC(NULL);
    gDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    gWhite = (HBRUSH)GetStockObject(WHITE_BRUSH);

    WNDCLASSEXW wc = {0};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.hIcon = wc.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = L"TAppForm";
    if (!RegisterClassExW(&wc)) return 1;
    wc.lpfnWndProc = PanelProc;
    wc.hIcon = wc.hIconSm = NULL;
    wc.lpszClassName = L"WhitePanel";
    wc.hbrBackground = gWhite;
    if (!RegisterClassExW(&wc)) return 1;
    wc.lpszClassName = L"FacePanel";
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    if (!RegisterClassExW(&wc)) return 1;

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame = {0, 0, Scale(kClientWidth), Scale(kClientHeight)};
    AdjustWindowRectEx(&frame, style, TRUE, 0);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    HWND window = CreateWindowExW(0, L"TAppForm", L"QUARVEL - Drivewake", style, work.left + (work.right - work.left - w) / 2,
                                  work.top + (work.bottom - work.top - h) / 2, w, h, NULL, MenuBar(), instance, NULL);
    if (!window) return 1;

    HFONT base = Font(11, 0, FALSE), bold = Font(11, 0, TRUE), listFont = Font(16, 0, FALSE), labelFont = Font(0, 8, FALSE);
    SendMessageW(window, WM_SETFONT, (WPARAM)base, FALSE);
    RECT client;
    GetClientRect(window, &client);
    const int width = MulDiv(client.right, 96, gDpi);

    /* The status bar first: the panels and the list go above it. */
    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window,
                                  NULL, instance, NULL);
    int parts[1] = {-1};
    SendMessageW(status, SB_SETPARTS, 1, (LPARAM)parts);
    SendMessageW(status, WM_SETFONT, (WPARAM)base, FALSE);
    RECT bar;
    GetWindowRect(status, &bar);
    const int statusHeight = MulDiv(bar.bottom - bar.top, 96, gDpi);
    const int panelTop = MulDiv(client.bottom, 96, gDpi) - statusHeight - kPanelHeight;

    /* The hint panel. */
    HWND hint = Child(L"WhitePanel", L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, window, 0, 0, width, kHintHeight, NULL);
    HWND picture = Child(L"STATIC", L"", SS_ICON | SS_CENTERIMAGE, 0, hint, 3, 3, 64, 64, NULL);
    SendMessageW(picture, STM_SETICON,
                 (WPARAM)LoadImageW(instance, L"HINT", IMAGE_ICON, Scale(64), Scale(64), LR_DEFAULTCOLOR), 0);
    Child(L"STATIC", L"HINT", SS_NOPREFIX | SS_NOTIFY, 0, hint, 76, 8, width - 84, 16, bold);
    Child(L"STATIC", L"To access mapped network drives, run the program without administrator privileges.",
          SS_NOPREFIX | SS_NOTIFY | SS_LEFT, 0, hint, 76, 26, width - 84, 40, base);

    /* The drive list. */
    HWND list = Child(WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_NOSORTHEADER,
                      WS_EX_CLIENTEDGE, window, 0, kHintHeight, width, panelTop - kHintHeight, listFont);
    ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_GRIDLINES);
    LVCOLUMNW column = {0};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = L"Drive";
    column.cx = Scale(kDriveColumn);
    ListView_InsertColumn(list, 0, &column);
    RECT inside;
    GetClientRect(list, &inside);
    column.pszText = L"File Location";
    column.cx = inside.right - Scale(kDriveColumn);
    ListView_InsertColumn(list, 1, &column);
    Row(list, 0, L"C: []", L"C:\\QUARVEL\\Drivewake.txt");
    Row(list, 1, L"Z: []", L"Z:\\QUARVEL\\Drivewake.txt");
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    /* The interval and the Start button, and behind them (made last: at the bottom of the order)
     * the bottom panel. */
    const int left = (width - (215 + 8 + 80)) / 2;
    Child(L"STATIC", L"Disk Write Interval (sec):", SS_NOPREFIX | SS_NOTIFY | SS_RIGHT, 0, window, left, panelTop + 14,
          215, 20, labelFont);
    HWND edit = Child(L"EDIT", L"30", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, window,
                      left + 215 + 8, panelTop + 10, 80 - 17, 23, base);
    HWND arrows = Child(UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, window,
                        left + 215 + 8 + 80 - 17, panelTop + 10, 17, 23, NULL);
    SendMessageW(arrows, UDM_SETBUDDY, (WPARAM)edit, 0);
    SendMessageW(arrows, UDM_SETRANGE32, 10, 9999);
    SendMessageW(arrows, UDM_SETPOS32, 0, 30);
    Child(L"BUTTON", L"Start", WS_TABSTOP | BS_PUSHBUTTON, 0, window, (width - 160) / 2, panelTop + 42, 160, 32, base);
    Child(L"FacePanel", L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, window, 0, panelTop, width, kPanelHeight, NULL);

    ShowWindow(window, show);
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
