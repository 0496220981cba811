// Identifiers of the file location dialog (TFormEdit): its window class and its controls. The
// dialog and the test drivers include this header.
#pragma once

namespace dw::editformids {

inline constexpr wchar_t kClass[] = L"TFormEdit";

// Child controls, by the design's names.
enum Control : int {
    Label2 = 201,  // "Drive:"
    Edit1,         // the drive
    Label3,        // "File Location:"
    Edit2,         // the file location
    Button1,       // Browse...
    BitBtn1 = 1,   // Save; IDOK, the dialog's default button
    BitBtn2 = 2,   // Cancel; IDCANCEL, so that Escape presses it
};

}  // namespace dw::editformids
