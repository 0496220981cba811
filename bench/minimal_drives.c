/* The least a program that keeps a drive list up to date does while idle: once a second, list the
 * logical drives and ask each whether it is ready and what its label is (the same three calls the
 * drive list makes per refresh), with critical-error boxes off. The idle benchmark sets
 * dvwake.exe's system calls beside this one's.
 *
 *   minimal_drives.exe          runs until killed */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int wmain(void) {
    SetErrorMode(SEM_FAILCRITICALERRORS);
    for (;;) {
        wchar_t drives[26 * 4 + 2];
        DWORD n = GetLogicalDriveStringsW(sizeof drives / sizeof drives[0], drives);
        if (n > 0 && n < sizeof drives / sizeof drives[0]) {
            for (const wchar_t* root = drives; *root; root += lstrlenW(root) + 1) {
                ULARGE_INTEGER freeToCaller, total, freeTotal;
                wchar_t label[MAX_PATH + 1];
                if (GetDiskFreeSpaceExW(root, &freeToCaller, &total, &freeTotal))
                    GetVolumeInformationW(root, label, MAX_PATH + 1, NULL, NULL, NULL, NULL, 0);
            }
        }
        Sleep(1000);
    }
}
