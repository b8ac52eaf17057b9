// The window's fixed status texts, and the blank that sets the program's other messages off.
#include "io/fixed_texts.h"

#include <array>

namespace ss {

// Tests whether a message begins with a fixed text; the other two functions use that answer to
// strip one leading blank or to add one.
bool IsFixedText(std::string_view message) {
  static constexpr std::array kTexts = {
      kNoEdiLoaded,    kNfreqNotFound, kFreqHeaderNotFound, kBadFrequencyCount, kTooManyFrequencies,
      kBadFrequencies, kBadRotation,   kBadTensor,          kNoModelLoaded,     kBadModel,
      kTemixNotLoaded, kTemixNoData,   kTemixUnreadable,    kNoTdemModel,       kTdemNeedsMt,
  };
  for (const std::string_view text : kTexts) {
    // substr stops at the message's end, so a shorter message simply compares unequal.
    if (message.substr(0, text.size()) == text) return true;
  }
  return false;
}

std::string_view Unpadded(std::string_view message) {
  // An ordinary message keeps a blank it begins with.
  if (IsFixedText(message) && !message.empty() && message.front() == ' ') message.remove_prefix(1);
  return message;
}

std::string StatusText(std::string_view message) {
  if (message.empty() || IsFixedText(message)) return std::string(message);
  return " " + std::string(message);
}

}  // namespace ss
