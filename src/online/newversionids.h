// Identifiers of the update popup (TNewVer): its window class and its controls. The popup and the
// test drivers include this header.
#pragma once

namespace dw::newversionids {

inline constexpr wchar_t kClass[] = L"TNewVer";

// Child controls, by the design's names. Panel1 holds Image1, Panel2 and Panel3; Panel2 the two
// labels; Panel3 the close button.
enum Control : int {
    Panel1 = 301,  // fills the popup
    Image1,        // the program icon
    Panel2,        // holds the heading and the link
    Label1,        // "UPDATE AVAILABLE"
    Label2,        // the download link
    Panel3,        // the close button's strip
    Button1,       // close
};

}  // namespace dw::newversionids
