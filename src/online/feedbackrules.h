// What the feedback dialog sends and how it judges the answer, as plain values. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "online/webform.h"

namespace dw {

inline constexpr char kLikeMarker[] = "I like it!";
inline constexpr char kDislikeMarker[] = "I dislike it!";
inline constexpr char kFeedbackPath[] = "/php/feedback.php";
inline constexpr int kFeedbackTimeoutMs = 3000;

enum class FeedbackChoice { None, Like, Dislike };

// The choice after a left press on the like or the dislike panel (`pressed`): pressing the chosen
// panel clears the choice, pressing the other one moves it there.
FeedbackChoice PressChoice(FeedbackChoice current, FeedbackChoice pressed);

// The marker the service receives: the English text, followed by " (" + the shown text + ")"
// when the panel shows something else (a translation).
std::string FeedbackMarker(std::string_view english, std::string_view shown);

// The message as typed, trimmed of spaces and control characters at both ends.
std::string FeedbackMessage(std::string_view typed);

// The value of the "feedback" field: the chosen panel's marker and one CR, then the message; the
// message alone without a choice.
std::string FeedbackValue(FeedbackChoice choice, const std::string& likeMarker, const std::string& dislikeMarker,
                          const std::string& message);

// The request's fields in their order: cmd, appname, version, feedback and, only when `address`
// is not empty, email.
FormFields FeedbackFields(const std::string& appFullName, const std::string& appVersion,
                          const std::string& feedbackValue, const std::string& address);

// True when the service took the message: the body, split into lines and joined again with
// CR LF, trimmed of spaces and control characters, is exactly "OK". No body: false.
bool FeedbackAccepted(const std::optional<std::string>& body);

}  // namespace dw
