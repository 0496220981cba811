// Identifiers of the language dialog (TTranslateForm): its window class, its controls and its
// menu commands. The dialog and the test drivers include this header.
#pragma once

namespace dw::translationids {

inline constexpr wchar_t kClass[] = L"TTranslateForm";

// Child controls, by the design's names.
enum Control : int {
    Label1 = 301,  // "User Interface Language:"
    ComboBox1,     // the languages
    Label2,        // "Translated by:"
    RichEdit1,     // the translators
    Bevel1,        // the line above the bottom strip
    Label3,        // the link to the translation page
    Button1 = 1,   // OK; IDOK, so that Enter anywhere in the dialog presses it
};

// Items of the translator box's context menu.
enum Command : int {
    Copy1 = 351,
    SelectAll1,
};

}  // namespace dw::translationids
