/*
 * Gathers facts about the machine and user: a description of the system, a locale code and the
 * machine's GUID. The locale is the one piece of shared state, held in an atomic that
 * CaptureStartupLocale fills and GetLocaleCode reads, capturing it first if that has not happened
 * yet.
 */
#include "online/clientinfo.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "base/handle.h"
#include "base/registry.h"
#include "base/winstr.h"
#include "online/osname.h"

namespace dw {

namespace {

// RtlGetVersion gives the true numbers whatever the manifest says; GetVersionEx does not.
OSVersionFacts ReadVersionFacts() {
    OSVersionFacts facts;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OSVERSIONINFOEXW info{};
    // RtlGetVersion requires the size to be filled in before the call; it tells which structure
    // was passed.
    info.dwOSVersionInfoSize = sizeof(info);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    // Zero is STATUS_SUCCESS. On any other outcome the version fields keep the defaults of
    // OSVersionFacts.
    if (rtlGetVersion && rtlGetVersion(&info) == 0) {
        facts.major = info.dwMajorVersion;
        facts.minor = info.dwMinorVersion;
        facts.build = info.dwBuildNumber;
        facts.servicePack = info.wServicePackMajor;
        facts.workstation = info.wProductType == VER_NT_WORKSTATION;
    }

    // The machine's own architecture: IsWow64Process2 where the system has it (it also knows a
    // 32-bit program on ARM64), else the native system information.
    using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto isWow64Process2 = kernel ? reinterpret_cast<IsWow64Process2Fn>(
                                        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")))
                                  : nullptr;
    USHORT processMachine = 0, nativeMachine = 0;
    // Only nativeMachine counts: a 32-bit x86 program on ARM64 gets ARM64 there, so is64Bit is
    // true although the process itself is 32-bit.
    if (isWow64Process2 && isWow64Process2(GetCurrentProcess(), &processMachine, &nativeMachine)) {
        facts.is64Bit = nativeMachine == IMAGE_FILE_MACHINE_AMD64 || nativeMachine == IMAGE_FILE_MACHINE_ARM64 ||
                        nativeMachine == IMAGE_FILE_MACHINE_IA64;
    } else {
        SYSTEM_INFO system{};
        GetNativeSystemInfo(&system);
        const WORD arch = system.wProcessorArchitecture;
        facts.is64Bit = arch == PROCESSOR_ARCHITECTURE_AMD64 || arch == PROCESSOR_ARCHITECTURE_ARM64 ||
                        arch == PROCESSOR_ARCHITECTURE_IA64;
    }
    return facts;
}

// 0 until captured.
std::atomic<unsigned long> gStartupLocale{0};

std::wstring LocaleInfo(LCID lcid, LCTYPE type) {
    wchar_t buffer[LOCALE_NAME_MAX_LENGTH] = {};
    const int n = GetLocaleInfoW(lcid, type, buffer, LOCALE_NAME_MAX_LENGTH);
    // The count includes the terminating null: "en" returns 3 and keeps 2 characters. 0 means
    // failure and 1 an empty value, and both become an empty string.
    return n > 1 ? std::wstring(buffer, n - 1) : std::wstring();
}

}  // namespace

std::string OSDescription() { return FormatOSDescription(ReadVersionFacts()); }

void CaptureStartupLocale() {
    const LCID lcid = GetThreadLocale();
    // Zero is reserved for "not captured", so a zero locale is stored as 0x0409, US English.
    gStartupLocale.store(lcid ? lcid : 0x0409);
}

std::string LocaleCodeOf(unsigned long lcid) {
    if (lcid == 0) lcid = 0x0409;
    // The locales the system supports that have an abbreviated language name.
    if (!IsValidLocale(lcid, LCID_SUPPORTED)) return "xx";
    if (LocaleInfo(lcid, LOCALE_SABBREVLANGNAME).empty()) return "xx";
    const std::wstring language = LocaleInfo(lcid, LOCALE_SISO639LANGNAME);
    const std::wstring country = LocaleInfo(lcid, LOCALE_SISO3166CTRYNAME);
    if (language.empty() || country.empty()) return "xx";
    // For example, 0x0409 gives "en-US".
    return Narrow(language + L"-" + country);
}

std::string GetLocaleCode() {
    // A capture made this late takes the calling thread's locale, so CaptureStartupLocale has to
    // run earlier if another thread's locale is wanted.
    if (gStartupLocale.load() == 0) CaptureStartupLocale();
    return LocaleCodeOf(gStartupLocale.load());
}

std::string GetMachineGuid() {
    UniqueKey key;
    // KEY_WOW64_64KEY makes a 32-bit build read the 64-bit registry view instead of being
    // redirected to its own. A key that cannot be opened yields an empty string, whereas a value
    // of the wrong type throws below.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      key.put()) != ERROR_SUCCESS)
        return {};
    const RegistryString value = ReadRegistryString(key.get(), L"MachineGuid");
    if (value.kind == RegistryString::Kind::OtherType) throw std::runtime_error("MachineGuid is not a string value");
    return value.text;
}

}  // namespace dw
