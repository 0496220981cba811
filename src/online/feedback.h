// The feedback dialog: a free-text message to the maker, optionally marked "I like it!" or
// "I dislike it!" and optionally with the user's e-mail address, sent to the web service.
#pragma once

#include <memory>

#include "base/handle.h"
#include "online/feedbackrules.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace dw {
struct FeedbackDelivery;
}

class TFeedbackForm : public ui::Form {
public:
    explicit TFeedbackForm(HWND owner);
    ~TFeedbackForm() override;

    void FormCreate();
    void Image1MouseDown(ui::MouseButton button);  // Panel4 and its picture: "I like it!"
    void Image2MouseDown(ui::MouseButton button);  // Panel5 and its picture: "I dislike it!"
    void BitBtn1Click();                            // Send

    dw::FeedbackChoice Choice() const { return choice_; }

    ui::Panel Panel3;    // the top strip
    ui::Panel Panel4;    // "I like it!"
    ui::Image Image1;    // its picture
    ui::Panel Panel5;    // "I dislike it!"
    ui::Image Image2;    // its picture
    ui::Label Label1;    // the request for feedback
    ui::Label Label2;    // the question
    ui::Memo Memo1;      // the message
    ui::Panel Panel1;    // the e-mail strip
    ui::Label Label3;    // its label
    ui::Edit Edit1;      // the e-mail address
    ui::Panel Panel2;    // the bottom strip
    ui::Button BitBtn1;  // Send
    // Watches for the end of a send while one is under way.
    ui::Timer TimerSend;

protected:
    void Layout() override;

private:
    void SetChoice(dw::FeedbackChoice choice);
    void ShowPanelState(ui::Panel& panel, ui::Image& image, bool chosen);
    void LoadPictures();
    void SetInputEnabled(bool enabled);
    void TimerSendTimer();
    void SendFinished(bool success);

    dw::FeedbackChoice choice_ = dw::FeedbackChoice::None;
    dw::UniqueBitmap likePicture_, dislikePicture_;
    dw::UniqueIcon sendIcon_;
    std::shared_ptr<dw::FeedbackDelivery> delivery_;  // the send under way, shared with its thread
};

// Opens a new feedback dialog owned by `owner`, modally; it is destroyed when it closes.
void ShowFeedbackDialog(HWND owner);
