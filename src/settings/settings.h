// settings/ is the process's configuration: what the rest of the program reads about how this run
// is set up. The identity strings from the executable's version block (identity.h), the host of
// the maker's web service fixed by the build (servicehost.h), the settings folder and the one
// settings store over settings.ini (this header, with the INI text in inifile.h and the keys and
// their rules in settingsrules.h), the autostart entry in the Run key (autostart.h) and the
// restart through start.bat (restart.h). The process-wide values among them keep the design's
// names (SettingsDir, SettingsIni, AppIdentity), as all process-wide state of the program does.
//
// This header: the settings file on disk, where it lives, loading, and flushing it safely.
#pragma once

#include <string>
#include <string_view>

#include "settings/inifile.h"

namespace dw {

// The one settings store of the process over SettingsDir + "settings.ini". Every writer writes
// its keys and then flushes once.
class SettingsFile {
public:
    // Opens the store on `path`. A missing file gives an empty store. A file that another program
    // holds open without sharing is waited for, about two seconds. A file that is not a settings
    // file (see IniStore::Parse) gives an empty store, silently; it stays as it is until the first
    // flush, which first moves it aside to `path` + ".bad" (replacing an older one) and then writes
    // the new file. A file that cannot be read gives an empty store too, and is never moved aside
    // or written over: every flush of this run fails and says why.
    void Open(const std::wstring& path);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const {
        return store_.ReadString(section, key, def);
    }
    int ReadInteger(std::string_view section, std::string_view key, int def) const {
        return store_.ReadInteger(section, key, def);
    }
    bool ValueExists(std::string_view section, std::string_view key) const { return store_.ValueExists(section, key); }
    void WriteString(std::string_view section, std::string_view key, std::string_view value) {
        store_.WriteString(section, key, value);
    }
    void WriteInteger(std::string_view section, std::string_view key, int value) {
        store_.WriteInteger(section, key, value);
    }

    // Writes the whole store to the file. The new text goes to a temporary file in the same folder
    // first, which then replaces the old file in one step, so a crash never leaves a damaged file.
    // Throws Win32Error on failure; the store keeps its contents either way. A settings file marked
    // read-only is left alone (access denied), and so is a file that could not be read at opening,
    // and a damaged one while it cannot be moved aside: it is never written over.
    void Flush();

    // After this, Flush writes nothing (the file was deleted for a restart with defaults).
    void StopWriting() { stopped_ = true; }
    // Flushes write again (the file could not be deleted, or the restart did not start).
    void ResumeWriting() { stopped_ = false; }

    const IniStore& Store() const { return store_; }
    const std::wstring& Path() const { return path_; }

private:
    IniStore store_;
    std::wstring path_;
    bool stopped_ = false;
    bool keepAside_ = false;  // the file at path_ is not a settings file and is not moved aside yet
    unsigned long unreadable_ = 0;  // the system's error when the file could not be read at opening
};

// The settings folder (with trailing separator), chosen once at start-up.
extern std::wstring SettingsDir;
extern SettingsFile SettingsIni;

// True when a probe file "chk.tmp" can be created in the folder.
bool IsFolderWritable(const std::wstring& folder);

// The program folder when writable, else the per-user application-data folder \ company \ product
// (created when missing; failures show up at the first flush).
std::wstring ChooseSettingsDir(const std::wstring& exeFolder, const std::string& company, const std::string& product);

}  // namespace dw
