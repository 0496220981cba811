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
    void Image1MouseDown(ui::MouseButton button);  // the like panel and its picture: "I like it!"
    void Image2MouseDown(ui::MouseButton button);  // the dislike panel and its picture: "I dislike it!"
    void BitBtn1Click();                            // Send

    dw::FeedbackChoice Choice() const { return choice_; }

    // Controls that the design names by kind and number keep that name where a handler carries it
    // too; the others have names of their own, with the design's beside them.
    ui::Panel choiceStrip_;    // Panel3: the top strip
    ui::Panel likePanel_;      // Panel4: "I like it!"
    ui::Image Image1;          // its picture
    ui::Panel dislikePanel_;   // Panel5: "I dislike it!"
    ui::Image Image2;          // its picture
    ui::Label requestLabel_;   // Label1: the request for feedback
    ui::Label questionLabel_;  // Label2: the question
    ui::Memo messageBox_;      // Memo1: the message
    ui::Panel emailStrip_;     // Panel1: the e-mail strip
    ui::Label emailLabel_;     // Label3: its label
    ui::Edit emailBox_;        // Edit1: the e-mail address
    ui::Panel sendStrip_;      // Panel2: the bottom strip
    ui::Button BitBtn1;        // Send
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
