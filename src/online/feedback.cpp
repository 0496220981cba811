#include "online/feedback.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/text.h"
#include "base/thread.h"
#include "i18n/language.h"
#include "online/emailcheck.h"
#include "online/feedbackids.h"
#include "online/postform.h"
#include "online/webform.h"
#include "settings/identity.h"
#include "settings/servicehost.h"
#include "ui/app.h"
#include "ui/images.h"
#include "ui/picture.h"

using namespace dw;
namespace ids = dw::feedbackids;

namespace dw {

// One send: what goes out, and the answer that comes back (none when both attempts failed). The
// thread holds it as long as it runs, so it outlives the dialog when the dialog goes first (the
// program ends during a send).
struct FeedbackDelivery {
    FormFields fields;
    std::string host;
    HandOff<std::optional<std::string>> answer;
};

namespace {

// Posts the fields to the service (https, then http once more) and hands the answer over.
class FeedbackSender : public Thread {
public:
    explicit FeedbackSender(std::shared_ptr<FeedbackDelivery> delivery) : delivery_(std::move(delivery)) {}

protected:
    void Execute() override {
        std::optional<std::string> body;
        try {
            body = PostToService(PostForm, delivery_->host, kFeedbackPath, delivery_->fields, kFeedbackTimeoutMs).body;
        } catch (...) {
            // No answer: a failed send, like one whose two attempts failed.
        }
        delivery_->answer.Put(std::move(body));
    }

private:
    std::shared_ptr<FeedbackDelivery> delivery_;
};

}  // namespace
}  // namespace dw

namespace {

// Layout in design pixels; the client area is 525 x 326.
constexpr int kWidth = 525, kHeight = 326;
constexpr int kMargin = 8;
constexpr int kTopStrip = 46;      // the like and dislike panels side by side
constexpr int kChoiceInset = 4;    // around and between the two panels
constexpr int kPicture = 32, kPictureLeft = 8, kCaptionLeft = 48;
constexpr int kRequestTop = 52, kRequestHeight = 22;
constexpr int kQuestionTop = 78, kQuestionHeight = 18;
constexpr int kMemoTop = 98;
constexpr int kEmailStrip = 30;    // the e-mail label and box
constexpr int kEditHeight = 22, kLabelGap = 6;
constexpr int kBottomStrip = 39;   // BitBtn1 at its right
constexpr int kSendWidth = 172, kSendHeight = 33, kSendPicture = 24;
constexpr int kMemoLimit = 10000, kEmailLimit = 100;
constexpr UINT kSendPollMs = 50;

const ui::FontSpec kBigFont{L"Tahoma", 16};
const ui::FontSpec kTextFont{L"Tahoma", 13};
const ui::FontSpec kBoldFont{L"Tahoma", 13, true};

}  // namespace

TFeedbackForm::TFeedbackForm(HWND owner)
    : ui::Form(ui::DialogParams(ids::kClass, owner, kWidth, kHeight)),
      choiceStrip_(*this, ids::Panel3),
      likePanel_(*this, ids::Panel4, &choiceStrip_),
      Image1(*this, ids::Image1, &likePanel_),
      dislikePanel_(*this, ids::Panel5, &choiceStrip_),
      Image2(*this, ids::Image2, &dislikePanel_),
      requestLabel_(*this, ids::Label1),
      questionLabel_(*this, ids::Label2),
      messageBox_(*this, ids::Memo1),
      emailStrip_(*this, ids::Panel1),
      emailLabel_(*this, ids::Label3, SS_CENTERIMAGE, &emailStrip_),
      emailBox_(*this, ids::Edit1, false, &emailStrip_),
      sendStrip_(*this, ids::Panel2),
      BitBtn1(*this, ids::BitBtn1, 0, &sendStrip_),
      TimerSend(*this, kSendPollMs) {
    likePanel_.SetText(kLikeMarker);
    dislikePanel_.SetText(kDislikeMarker);
    requestLabel_.SetText("We would really appreciate your feedback.");
    questionLabel_.SetText("What did you like or dislike?");
    emailLabel_.SetText("Include my e-mail:");
    BitBtn1.SetText("Send");

    requestLabel_.SetFont(kBigFont);
    questionLabel_.SetFont(kBoldFont);
    messageBox_.SetFont(kTextFont);
    emailLabel_.SetFont(kTextFont);
    emailBox_.SetFont(kTextFont);
    BitBtn1.SetFont(kBigFont);
    messageBox_.SetMaxLength(kMemoLimit);
    emailBox_.SetMaxLength(kEmailLimit);

    // The like and dislike panels: clicked with the mouse on the panel or its picture, or reached
    // with Tab and pressed with Space or Enter.
    for (ui::Panel* panel : {&likePanel_, &dislikePanel_}) {
        panel->SetFont(kBigFont);
        panel->SetCaptionLeft(kCaptionLeft);
        panel->SetFocusable(true);
        panel->SetCursor(IDC_HAND);
    }
    Image1.SetCursor(IDC_HAND);
    Image2.SetCursor(IDC_HAND);
    ShowPanelState(likePanel_, Image1, false);
    ShowPanelState(dislikePanel_, Image2, false);

    likePanel_.OnMouseDown = Image1.OnMouseDown = [this](ui::MouseButton b, POINT) { Image1MouseDown(b); };
    dislikePanel_.OnMouseDown = Image2.OnMouseDown = [this](ui::MouseButton b, POINT) { Image2MouseDown(b); };
    likePanel_.OnClick = [this] { Image1MouseDown(ui::MouseButton::Left); };
    dislikePanel_.OnClick = [this] { Image2MouseDown(ui::MouseButton::Left); };
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    // The design's Memo1KeyDown, BitBtn1KeyDown and Edit1KeyPress; the e-mail box swallows the
    // Escape character.
    CloseOnEscape({&messageBox_, &BitBtn1}, {&emailBox_});
    TimerSend.OnTimer = [this] { TimerSendTimer(); };
    OnCreate = [this] { FormCreate(); };
    OnDpiChanged = [this] { LoadPictures(); };
    // The message box has the focus when the dialog opens; later the control the user left.
    SetActiveControl(&messageBox_);
}

TFeedbackForm::~TFeedbackForm() {
    // A send still under way goes on without the dialog and is forgotten.
    if (delivery_) ui::Application::SetCursor(nullptr);
}

void TFeedbackForm::FormCreate() {
    SetCaption(AppProduct() + " " + Translate("feedback"));
    for (ui::Control* c : std::initializer_list<ui::Control*>{&requestLabel_, &questionLabel_, &emailLabel_, &BitBtn1,
                                                              &likePanel_, &dislikePanel_})
        c->SetText(Translate(c->Text()));
    LoadPictures();
    Layout();  // the e-mail label's width follows its translated text
}

void TFeedbackForm::LoadPictures() {
    // The new pictures reach the controls before the old ones are deleted.
    dw::UniqueBitmap like = ui::PictureBitmap(L"LIKE", Scale(kPicture), Scale(kPicture));
    dw::UniqueBitmap dislike = ui::PictureBitmap(L"DISLIKE", Scale(kPicture), Scale(kPicture));
    dw::UniqueIcon send = ui::LoadIconAtSize(L"FEEDBACK", Scale(kSendPicture));
    Image1.SetBitmap(like.get());
    Image2.SetBitmap(dislike.get());
    BitBtn1.SetIcon(send.get());
    likePicture_ = std::move(like);
    dislikePicture_ = std::move(dislike);
    sendIcon_ = std::move(send);
}

void TFeedbackForm::Layout() {
    choiceStrip_.Place(0, 0, kWidth, kTopStrip);
    const int half = (kWidth - 3 * kChoiceInset) / 2;
    const int choiceHeight = kTopStrip - 2 * kChoiceInset;
    likePanel_.Place(kChoiceInset, kChoiceInset, half, choiceHeight);
    dislikePanel_.Place(2 * kChoiceInset + half, kChoiceInset, kWidth - 3 * kChoiceInset - half, choiceHeight);
    for (ui::Image* image : {&Image1, &Image2})
        image->Place(kPictureLeft, (choiceHeight - kPicture) / 2, kPicture, kPicture);

    requestLabel_.Place(kMargin, kRequestTop, kWidth - 2 * kMargin, kRequestHeight);
    questionLabel_.Place(kMargin, kQuestionTop, kWidth - 2 * kMargin, kQuestionHeight);
    const int emailTop = kHeight - kBottomStrip - kEmailStrip;
    messageBox_.Place(kMargin, kMemoTop, kWidth - 2 * kMargin, emailTop - kMemoTop - 2);

    emailStrip_.Place(0, emailTop, kWidth, kEmailStrip);
    int labelWidth = 120;
    if (emailLabel_.Handle()) labelWidth = MulDiv(emailLabel_.TextExtent().cx, 96, Dpi()) + 2;
    emailLabel_.Place(kMargin, 0, labelWidth, kEmailStrip);
    const int editLeft = kMargin + labelWidth + kLabelGap;
    emailBox_.Place(editLeft, (kEmailStrip - kEditHeight) / 2, kWidth - kMargin - editLeft, kEditHeight);

    sendStrip_.Place(0, kHeight - kBottomStrip, kWidth, kBottomStrip);
    BitBtn1.Place(kWidth - kMargin - kSendWidth, (kBottomStrip - kSendHeight) / 2, kSendWidth, kSendHeight);
    // Placing sends the strips to the back; the top strip goes first again, so that Tab runs from
    // top to bottom: like, dislike, message, address, Send. (No control lies over it.)
    if (choiceStrip_.Handle())
        SetWindowPos(choiceStrip_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- like and dislike ----

void TFeedbackForm::ShowPanelState(ui::Panel& panel, ui::Image& image, bool chosen) {
    panel.SetBackground(GetSysColor(chosen ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    panel.SetTextColor(GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    panel.SetBevel(chosen ? ui::Panel::Bevel::Lowered : ui::Panel::Bevel::Raised);
    image.Invalidate();  // the picture stands on the panel's colour
}

void TFeedbackForm::SetChoice(FeedbackChoice choice) {
    choice_ = choice;
    ShowPanelState(likePanel_, Image1, choice == FeedbackChoice::Like);
    ShowPanelState(dislikePanel_, Image2, choice == FeedbackChoice::Dislike);
}

void TFeedbackForm::Image1MouseDown(ui::MouseButton button) {
    if (button == ui::MouseButton::Left) SetChoice(PressChoice(choice_, FeedbackChoice::Like));
}

void TFeedbackForm::Image2MouseDown(ui::MouseButton button) {
    if (button == ui::MouseButton::Left) SetChoice(PressChoice(choice_, FeedbackChoice::Dislike));
}

// ---- sending ----

void TFeedbackForm::BitBtn1Click() {
    if (delivery_) return;  // a send is under way
    const std::string likeMarker = FeedbackMarker(kLikeMarker, likePanel_.Text());
    const std::string dislikeMarker = FeedbackMarker(kDislikeMarker, dislikePanel_.Text());
    const std::string message = FeedbackMessage(messageBox_.Text());
    const std::string value = FeedbackValue(choice_, likeMarker, dislikeMarker, message);
    if (message.empty()) {
        messageBox_.SetFocus();  // a failure to take the focus is ignored
        MessageBeep(MB_OK);
        return;
    }
    const std::string address = TrimSpacesAndControls(emailBox_.Text());
    if (!address.empty() && !IsValidEmail(address)) {
        emailBox_.SetFocus();
        ui::MessageBox(Handle(), Translate("Invalid e-mail address!"), Translate("Failure"), MB_OK | MB_ICONERROR);
        return;
    }

    auto delivery = std::make_shared<FeedbackDelivery>();
    delivery->fields = FeedbackFields(AppFullName(), AppVersion(), value, address);
    delivery->host = ServiceHost();
    // The dialog keeps painting while the thread waits for the service; nothing can be typed,
    // chosen, sent again or closed until the answer is in.
    delivery_ = delivery;
    ui::Application::SetCursor(IDC_APPSTARTING);
    SetInputEnabled(false);
    try {
        Thread::Start(std::make_unique<FeedbackSender>(delivery));
    } catch (const std::system_error&) {
        delivery_.reset();
        SendFinished(false);  // no thread, no answer
        return;
    }
    TimerSend.SetEnabled(true);
}

void TFeedbackForm::TimerSendTimer() {
    if (!delivery_ || !delivery_->answer.Ready()) return;
    TimerSend.SetEnabled(false);
    const bool success = FeedbackAccepted(delivery_->answer.Take());
    delivery_.reset();
    SendFinished(success);
}

void TFeedbackForm::SendFinished(bool success) {
    SetInputEnabled(true);
    ui::Application::SetCursor(nullptr);
    if (success) {
        ui::MessageBox(Handle(), Translate("Your feedback is received.") + "\r\r" + Translate("Thank you!"),
                       Translate("Success"), MB_OK | MB_ICONINFORMATION);
        SetModalResult(IDOK);
        return;
    }
    ui::MessageBox(Handle(),
                   Translate("Something went wrong. Your feedback could not be delivered.") + "\r\r" +
                       Translate("Please try again later."),
                   Translate("Failure"), MB_OK | MB_ICONERROR);
}

void TFeedbackForm::SetInputEnabled(bool enabled) {
    // The control that has the focus loses it when disabled: it gets it back afterwards.
    if (!enabled) SetActiveControl(FocusedControl());
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&likePanel_, &dislikePanel_, &messageBox_, &emailBox_, &BitBtn1})
        c->SetEnabled(enabled);
    // The whole window too: no close box, no Alt+F4, no Escape while a send is under way.
    EnableWindow(Handle(), enabled);
    if (enabled && ActiveControl()) ActiveControl()->SetFocus();
}

void ShowFeedbackDialog(HWND owner) {
    TFeedbackForm form(owner);
    form.ShowModal(owner);
}
