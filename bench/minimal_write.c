/* The least a keep-awake write can cost: for each file given, create it (write-through), write one
 * 24-byte line, flush, close and delete it; ROUNDS times over all files.
 *
 *   minimal_write.exe ROUNDS FILE...
 *
 * The benchmark traces this process while it works, so start-up and exit must stay outside the
 * measured span. The program therefore prints "ready", waits for one line on standard input before
 * the first round, prints "done" after the last round and waits for another line before it exits.
 * With ROUNDS 0 it only does the hand-shake, which gives the cost of the hand-shake itself.
 * Exit status: 0; 1 when any call failed (the failing call is named on standard error); 2 for a
 * wrong command line. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static const char kLine[] = "12/31/2026 11:59:58 PM\r\n"; /* 24 bytes, like a stamp line */

static void WaitForLine(void) {
    char buffer[64];
    if (!fgets(buffer, sizeof buffer, stdin)) clearerr(stdin); /* end of input counts as the line */
}

static int Fail(const char* call, const wchar_t* path) {
    fprintf(stderr, "%s failed for %ls: error %lu\n", call, path, GetLastError());
    return 1;
}

static int WriteOnce(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, NULL);
    DWORD written = 0;
    int failed = 0;
    if (file == INVALID_HANDLE_VALUE) return Fail("CreateFileW", path);
    if (!WriteFile(file, kLine, (DWORD)(sizeof kLine - 1), &written, NULL) || written != sizeof kLine - 1)
        failed = Fail("WriteFile", path);
    if (!FlushFileBuffers(file)) failed = Fail("FlushFileBuffers", path);
    if (!CloseHandle(file)) failed = Fail("CloseHandle", path);
    if (!DeleteFileW(path)) failed = Fail("DeleteFileW", path);
    return failed;
}

int wmain(int argc, wchar_t** argv) {
    long rounds;
    int failed = 0;
    if (argc < 3 || (rounds = wcstol(argv[1], NULL, 10)) < 0) {
        fprintf(stderr, "usage: minimal_write.exe ROUNDS FILE...\n");
        return 2;
    }
    printf("ready\n");
    fflush(stdout);
    WaitForLine();
    for (long round = 0; round < rounds; ++round)
        for (int i = 2; i < argc; ++i) failed |= WriteOnce(argv[i]);
    printf("done\n");
    fflush(stdout);
    WaitForLine();
    return failed;
}
