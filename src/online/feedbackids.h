// Identifiers of the feedback dialog (TFeedbackForm): its window class and its controls. The
// dialog and the test drivers include this header.
#pragma once

namespace dw::feedbackids {

inline constexpr wchar_t kClass[] = L"TFeedbackForm";

// Child controls, by the design's names.
enum Control : int {
    Panel3 = 401,  // the top strip: like and dislike side by side
    Panel4,        // "I like it!"
    Image1,        // its picture
    Panel5,        // "I dislike it!"
    Image2,        // its picture
    Label1,        // "We would really appreciate your feedback."
    Label2,        // "What did you like or dislike?"
    Memo1,         // the message
    Panel1,        // the e-mail strip
    Label3,        // "Include my e-mail:"
    Edit1,         // the e-mail address
    Panel2,        // the bottom strip
    BitBtn1,       // Send
};

}  // namespace dw::feedbackids
