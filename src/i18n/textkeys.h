// Every English text the program passes to the text lookup, each once, character for character.
// A language file may translate any of them; the shipped files translate all of them.
#pragma once

#include <string_view>

namespace dw {

// The language dialog reads the translators' names under this key.
inline constexpr std::string_view kTranslatorsKey = "INFO:Translated By";

inline constexpr std::string_view kTextKeys[] = {
    // Main window: captions, menus, list, hint panel
    "Drive",
    "File Location",
    "Change File Location...",
    "Disk Write Interval (sec):",
    "Options",
    "Auto Run at Startup",
    "Auto-Refresh Drive List",
    "Auto-Delete Temporary File",
    "Auto-Hide Temporary File",
    "Minimize to System Tray",
    "Show Errors",
    "Pause on Battery Power",
    "Minimize at Startup",
    "Reset to Defaults",
    "Start",
    "Update Notifications",
    "Language",       // menus append "..." to the translation
    "Send Feedback",  // menus append "..." to the translation
    "About",          // menus append "..." to the translation
    "Online Help",
    "Exit",
    "Show Window",
    "File",
    "Help",
    "Open File",
    "Open Folder Location...",
    "Select All",
    "Deselect All",
    "HINT",
    "To access mapped network drives, run the program without administrator privileges.",
    // Main window: write cycle, list actions, reset and restart
    "STOP",
    "File not found!",
    "Cannot create file",
    "ERROR",
    "Access is denied.",
    "Try to run as Administrator.",
    // Main window: Show Write Times (the drive list's Last Write column, its tooltip, the status bar)
    "Show Write Times",
    "Last Write",
    "error",
    "%s ms",
    "%s s",
    "%s: woke up (%s): try a shorter interval",
    "Last write: %s",
    "Wake-ups since Start: %s",
    "Cycles skipped since Start (drive busy): %s",
    // Main window: Pause on Battery Power (the status bar) and the tray icon's tip
    "Paused: on battery power",
    "Writing every %s s",
    "Stopped",
    "last %s",
    "%s: woke up once",
    "%s: woke up %s times",
    "%s, %s",  // how the tip joins its parts
    "Yes",
    "No",
    "Confirmation",
    "Restart Application?",
    "Cannot restart the program.",
    // File location dialog
    "Edit",
    "Drive:",
    "File Location:",
    "Browse...",
    "Save",
    "Cancel",
    // Update popup
    "UPDATE AVAILABLE",
    "Click to download",
    // About box
    "About %s",
    "OK",
    "Info",
    "Acknowledgements...",
    "How to uninstall...",
    "License...",
    "License",
    // Feedback dialog
    "feedback",
    "We would really appreciate your feedback.",
    "What did you like or dislike?",
    "Include my e-mail:",
    "Send",
    "I like it!",
    "I dislike it!",
    "Failure",
    "Invalid e-mail address!",
    "Success",
    "Your feedback is received.",
    "Thank you!",
    "Something went wrong. Your feedback could not be delivered.",
    "Please try again later.",
    // Language dialog
    "User Interface Language:",
    "Translated by:",
    "Contribute to Translation",
    "Copy",
    kTranslatorsKey,
};

}  // namespace dw
