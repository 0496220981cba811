// What the update check tells the service about the running copy: the operating system, the
// locale the program started with, and the machine GUID. May run on any thread.
#pragma once

#include <string>

namespace dw {

// One line naming the running Windows from its true version numbers (not the compatibility
// version that GetVersionEx reports), with the operating system's own bitness, e.g.
// "Windows 11 (Version 10.0, Build 22631, 64-bit Edition)".
std::string OSDescription();

// Keeps the thread locale of this moment as the program's start-up locale. The process entry
// calls it once, first thing, on the GUI thread.
void CaptureStartupLocale();

// The start-up locale as language-country ("en-US", "tr-TR"); "xx" when the system does not
// support it or has no names for it. Captures the current thread locale if nothing was captured.
std::string GetLocaleCode();

// The code of one locale identifier, by the same rule.
std::string LocaleCodeOf(unsigned long lcid);

// HKLM\SOFTWARE\Microsoft\Cryptography\MachineGuid from the 64-bit view of the registry, unchanged;
// empty when the key or value is missing. A value that is not a string throws.
std::string GetMachineGuid();

}  // namespace dw
