// Files and folders at the Win32 edge: existence tests, whole-file reads and safe replacement,
// the executable's own path, and programs of the Windows folders by full path.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dw {

bool FileExists(const std::wstring& path);    // a file, not a folder
bool FolderExists(const std::wstring& path);  // a folder
bool FileExists(const std::string& path);     // UTF-8 forms
bool FolderExists(const std::string& path);

// The whole file as bytes; nullopt when it cannot be opened or read, or is larger than maxBytes.
// Other readers, writers and deleters are allowed meanwhile.
std::optional<std::string> ReadWholeFile(const std::wstring& path, std::size_t maxBytes = 16 * 1024 * 1024);

// What reading a whole file came to, and the system's error code when it failed.
struct FileRead {
    enum class Outcome { Read, Missing, TooLarge, Failed } outcome = Outcome::Failed;
    std::string bytes;        // Read: the whole file
    unsigned long error = 0;  // Failed: why
};

// Reads a whole file as ReadWholeFile does, and says why it could not. While another program holds
// the file open without sharing it, or locks it, it is tried again for about `heldWaitMs`.
FileRead ReadWholeFileWaiting(const std::wstring& path, std::size_t maxBytes, unsigned heldWaitMs);

// Writes `bytes` to `path` through a temporary file in the same folder and an atomic replace;
// write-through and flushed. A file marked read-only is left alone. A file that another program
// holds open is waited for up to about a second. Throws Win32Error.
void ReplaceFileContents(const std::wstring& path, std::string_view bytes);

// Moves the file `from` to `to`, replacing a file there; write-through. A file that another
// program holds open is waited for up to about a second. Throws Win32Error with `context`.
void MoveFileReplacing(const std::wstring& from, const std::wstring& to, std::string_view context);

// Full path of the running executable, and its folder with a trailing separator.
std::wstring ExePath();
std::wstring ExeFolder();

// Full path of a program that ships with Windows (notepad.exe, explorer.exe): the copy in the
// Windows folder, else the one in the system folder. Never a bare name, so that no program of the
// same name beside this one or on the search path is started instead.
std::wstring SystemProgramPath(const std::wstring& fileName);

}  // namespace dw
