// What the native build does with message boxes: each is written to standard
// error, kept in order, and handed to an observer if one is set.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ShownMessage {
    std::string caption;
    std::string text;
    unsigned style;
};

using MessageObserver = void (*)(const ShownMessage& message);

void SetMessageObserver(MessageObserver observer);
const std::vector<ShownMessage>& ShownMessages();
void ClearShownMessages();

}  // namespace platform
