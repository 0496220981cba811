/* Start-up time to the first complete paint of a program's main window.
 *
 *   first_paint.exe RUNS EXE1 [EXE2 ...]
 *
 * Each run starts the program (in the folder of its executable), takes the time at which its
 * first visible top-level window and every visible window inside it have no part left to paint
 * (GetUpdateRect is empty for all of them: each has handled WM_PAINT), then closes the window
 * with WM_CLOSE and waits for the process to end. The programs take turns, run after run, so
 * that slow phases of a busy machine fall on both. Prints one line per run and one summary line
 * per program: "NAME median MS min MS max MS".
 * Exit status: 0; 1 when a program showed no painted window within 30 s; 2 for a wrong command
 * line. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

struct Search {
    DWORD pid;
    HWND found;
};

static BOOL CALLBACK FindTop(HWND window, LPARAM param) {
    struct Search* s = (struct Search*)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid || !IsWindowVisible(window)) return TRUE;
    s->found = window;
    return FALSE;
}

static BOOL CALLBACK FindUnpainted(HWND child, LPARAM param) {
    if (IsWindowVisible(child) && GetUpdateRect(child, NULL, FALSE)) {
        *(BOOL*)param = TRUE;
        return FALSE;
    }
    return TRUE;
}

static BOOL Painted(HWND top) {
    BOOL unpainted = GetUpdateRect(top, NULL, FALSE);
    if (!unpainted) EnumChildWindows(top, FindUnpainted, (LPARAM)&unpainted);
    return !unpainted;
}

/* Milliseconds to the first complete paint, or a negative number on failure. */
static double RunOnce(const wchar_t* exe) {
    wchar_t folder[MAX_PATH], commandLine[MAX_PATH + 2];
    wcsncpy(folder, exe, MAX_PATH - 1);
    folder[MAX_PATH - 1] = 0;
    wchar_t* slash = wcsrchr(folder, L'\\');
    if (slash) *slash = 0;
    _snwprintf(commandLine, MAX_PATH + 2, L"\"%ls\"", exe);
    commandLine[MAX_PATH + 1] = 0;

    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(exe, commandLine, NULL, NULL, FALSE, 0, NULL, slash ? folder : NULL, &startup, &info)) {
        fprintf(stderr, "cannot start %ls: error %lu\n", exe, GetLastError());
        return -1;
    }
    double ms = -1;
    struct Search search = {info.dwProcessId, NULL};
    for (;;) {
        QueryPerformanceCounter(&now);
        double elapsed = (now.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
        if (elapsed > 30000) break;
        if (!search.found) EnumWindows(FindTop, (LPARAM)&search);
        if (search.found && Painted(search.found)) {
            ms = elapsed;
            break;
        }
        if (WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ms;
}

static int Compare(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int wmain(int argc, wchar_t** argv) {
    int runs = argc > 2 ? _wtoi(argv[1]) : 0;
    int programs = argc - 2;
    if (runs < 1 || programs < 1) {
        fprintf(stderr, "usage: first_paint.exe RUNS EXE...\n");
        return 2;
    }
    double* times = calloc((size_t)runs * (size_t)programs, sizeof *times);
    if (!times) return 1;
    for (int run = 0; run < runs; ++run) {
        for (int p = 0; p < programs; ++p) {
            double ms = RunOnce(argv[2 + p]);
            if (ms < 0) {
                fprintf(stderr, "%ls showed no painted window\n", argv[2 + p]);
                return 1;
            }
            times[p * runs + run] = ms;
            printf("run %d %ls %.1f ms\n", run + 1, wcsrchr(argv[2 + p], L'\\') ? wcsrchr(argv[2 + p], L'\\') + 1 : argv[2 + p], ms);
            fflush(stdout);
        }
    }
    for (int p = 0; p < programs; ++p) {
        double* t = times + p * runs;
        qsort(t, (size_t)runs, sizeof *t, Compare);
        double median = runs % 2 ? t[runs / 2] : (t[runs / 2 - 1] + t[runs / 2]) / 2;
        const wchar_t* name = wcsrchr(argv[2 + p], L'\\') ? wcsrchr(argv[2 + p], L'\\') + 1 : argv[2 + p];
        printf("%ls median %.1f ms min %.1f ms max %.1f ms\n", name, median, t[0], t[runs - 1]);
    }
    free(times);
    return 0;
}
