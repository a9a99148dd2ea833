/*
 * Replaces message boxes with a line on standard error and a record in a list that lasts until it
 * is cleared; nothing waits for a user.
 */
#include "platform/MessageBox.h"
#include "platform/native/MessageLog.h"

#include <cstdio>

namespace platform {

namespace {
std::vector<ShownMessage> shownMessages;
MessageObserver messageObserver = nullptr;
}  // namespace

void ShowMessage(WindowHandle, const char* text, const char* caption, uint32_t style)
{
    // Without a caption a message box is titled "Error".
    if (!caption)
        caption = "Error";
    std::fprintf(stderr, "message \"%s\" \"%s\"\n", caption, text);
    shownMessages.push_back({caption, text, style});
    // Called after the message is stored, so an observer reading ShownMessages() finds it last.
    if (messageObserver)
        messageObserver(shownMessages.back());
}

void SetMessageObserver(MessageObserver observer)
{
    messageObserver = observer;
}

const std::vector<ShownMessage>& ShownMessages()
{
    return shownMessages;
}

void ClearShownMessages()
{
    shownMessages.clear();
}

}  // namespace platform
