// The background update check: its rules, and its step-by-step body CheckForUpdate, which gives
// the check's outcome as one value for the main window and the popup. The body reaches the system
// only through CheckEnvironment, so it runs natively in tests. Pure.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "online/webform.h"

namespace dw {

// ---- the request ----
inline constexpr const char* kCheckPath = "/php/check2.php";
inline constexpr int kCheckTimeoutMs = 10000;
// Accepted answers per calendar day; the popup opens for the ones before the last.
inline constexpr int kAnswersPerDay = 5;

// Value names of UpdateStore (REG_SZ values in its sub-key "Settings").
namespace storevalue {
inline constexpr const char* LastUpdateCheck = "LastUpdateCheck";
inline constexpr const char* LastUpdateCheckCount = "LastUpdateCheckCount";
inline constexpr const char* InstalledVersion = "InstalledVersion";
inline constexpr const char* HowMany = "HowMany";
inline constexpr const char* CurrentVersion = "CurrentVersion";
inline constexpr const char* CurrentURL = "CurrentURL";
inline constexpr const char* ShowUpdate = "ShowUpdate";
}  // namespace storevalue

// ---- rules ----

// A stored number: decimal text in the signed 32-bit range (blanks around it allowed); anything
// else, or no value, gives the default.
int StoredNumber(const std::optional<std::string>& text, int defaultValue);

// The start count of this run: the stored count (negative counts as 0; restarted at 0 when the
// previous run had another version) plus one.
int NextHowMany(int storedHowMany, const std::string& previousVersion, const std::string& appVersion);

// True when today already had its accepted answers, so this start sends nothing.
bool DayLimitReached(const std::string& storedDay, int dayCount, const std::string& today);

// The day count after one more accepted answer.
int NextDayCount(const std::string& storedDay, int dayCount, const std::string& today);

// Bounds of an answer's values, in characters. A longer version refuses the answer; a longer
// address is dropped (the popup's link then opens the home page).
inline constexpr std::size_t kMaxVersionLength = 32;
inline constexpr std::size_t kMaxDownloadUrlLength = 2048;

// How an answer reached the program.
enum class AnswerTransport { Https, PlainHttp };

// What an accepted answer leaves behind.
struct AnswerValues {
    std::string version;      // line 1: announced, and stored as CurrentVersion
    std::string downloadUrl;  // line 2: the popup's link, and stored as CurrentURL
};

// Judges an answer. Refused (nullopt): it begins with "ERROR", its line 4 holds no result of "0"
// or "1", or its version is longer than kMaxVersionLength. Otherwise the values of lines 1 and 2,
// with the address left empty when it is longer than kMaxDownloadUrlLength or when the answer came
// over plain HTTP: anyone on the way can write that one, so it is never opened.
std::optional<AnswerValues> ReadAnswer(std::string_view answer, AnswerTransport via);

// A version whose text without its dots is a decimal number in the signed 32-bit range
// ("5.2" is 52; "5.2 beta", "" and twelve digits are not).
bool IsNumericVersion(std::string_view version);

// Whether an accepted answer opens the popup: another version than the running one, numeric,
// notifications exactly 1, and the day count (after this answer) below the daily limit.
bool WantsPopup(const std::string& latestVersion, const std::string& appVersion, int showUpdateValue, int dayCount);

// ---- the check ----

// The check's error record: the messages of one check, kept by the check that records them.
// Nothing shows it; the check consults only CheckFailed.
class CheckErrorRecord {
public:
    // Records `message` unless it is only spaces and control characters (it is stored untrimmed).
    void AddCheckError(std::string_view message);
    void ClearCheckErrors();

    // The messages recorded since the record was last emptied, separated by CR CR.
    const std::string& CheckErrors() const { return errors_; }
    // True when at least one message was recorded since then.
    bool CheckFailed() const { return failed_; }

private:
    std::string errors_;
    bool failed_ = false;
};

// Access to UpdateStore. read gives nullopt for a missing value or one that is not a string;
// write may raise.
struct StoreAccess {
    std::function<std::optional<std::string>(const std::string& name)> read;
    std::function<void(const std::string& name, const std::string& value)> write;
};

// Everything the check takes from outside. Any callable may raise; the check records that.
struct CheckEnvironment {
    std::string appFullName;                    // AppFullName
    std::string appVersion;                     // AppVersion
    std::string host;                           // ServiceHost
    std::function<std::string()> machineGuid;   // GetMachineGuid
    std::function<StoreAccess()> openStore;     // opens UpdateStore, creating it when missing
    std::function<std::string()> today;         // today's day text (the user's short date)
    std::function<std::string()> localeCode;    // GetLocaleCode
    std::function<std::string()> osDescription; // OSDescription
    PostFunction post;                          // PostForm
};

// What one check leaves for the main window and the popup.
struct CheckResult {
    bool showPopup = false;     // ShowUpdatePopup: the update popup is to be opened
    int showUpdateValue = 1;    // ShowUpdateValue: ShowUpdate as the check read it
    std::string latestVersion;  // LatestVersion: the version named by the accepted answer
    std::string downloadUrl;    // DownloadURL: the stored address, replaced by the accepted answer's
    bool overPlainHttp = false; // the accepted answer came over plain HTTP (see PopupLinkTarget)
    CheckErrorRecord errors;    // why an answer was refused (nothing shows it)
};

// One check, start to end: reads and writes the store, sends at most one request (https, then
// http once more), judges the answer and gives what the main window and the popup need. Never
// raises.
CheckResult CheckForUpdate(const CheckEnvironment& env);

}  // namespace dw
