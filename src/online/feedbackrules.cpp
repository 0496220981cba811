/*
 * Turns the dialog's state into request fields and the reply into a yes or no, keeping no state:
 * BitBtn1Click passes the markers and the trimmed message through FeedbackValue into
 * FeedbackFields, and TimerSendTimer gives the reply to FeedbackAccepted.
 */
#include "online/feedbackrules.h"

#include "base/text.h"

namespace dw {

FeedbackChoice PressChoice(FeedbackChoice current, FeedbackChoice pressed) {
    return current == pressed ? FeedbackChoice::None : pressed;
}

std::string FeedbackMarker(std::string_view english, std::string_view shown) {
    std::string marker(english);
    if (shown != english) marker += " (" + std::string(shown) + ")";
    return marker;
}

std::string FeedbackMessage(std::string_view typed) { return TrimSpacesAndControls(typed); }

std::string FeedbackValue(FeedbackChoice choice, const std::string& likeMarker, const std::string& dislikeMarker,
                          const std::string& message) {
    switch (choice) {
    case FeedbackChoice::Like: return likeMarker + "\r" + message;
    case FeedbackChoice::Dislike: return dislikeMarker + "\r" + message;
    case FeedbackChoice::None: break;
    }
    return message;
}

FormFields FeedbackFields(const std::string& appFullName, const std::string& appVersion,
                          const std::string& feedbackValue, const std::string& address) {
    FormFields fields{"cmd=feedback", "appname=" + appFullName, "version=" + appVersion, "feedback=" + feedbackValue};
    if (!address.empty()) fields.push_back("email=" + address);
    return fields;
}

bool FeedbackAccepted(const std::optional<std::string>& body) {
    if (!body) return false;
    std::string joined;
    for (const std::string& line : TextLines(*body, FinalBreak::EndsLastLine)) joined += line + "\r\n";
    // Case counts and nothing may stand beside the word: "\nOK\n" passes, while "ok", "OK 1" and
    // an empty body fail.
    return TrimSpacesAndControls(joined) == "OK";
}

}  // namespace dw
