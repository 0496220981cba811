// Window class and control identifiers of the feedback dialog. Test drivers include this header too.
#pragma once

namespace dw::feedback_ids {

inline constexpr wchar_t kFormClass[] = L"TFeedbackForm";

enum Control : int {
    Panel3 = 401,
    Panel4,
    Image1,
    Panel5,
    Image2,
    Label1,
    Label2,
    Memo1,
    Panel1,
    Label3,
    Edit1,
    Panel2,
    BitBtn1,
};

}  // namespace dw::feedback_ids
