// The native core hands each message box to an observer as it is shown.
#include "MessageWatcher.h"

#include "platform/native/MessageLog.h"

namespace {

// The observer is a plain function, so the log it writes to is kept here.
EventLog* observedLog = nullptr;

void LogShownMessage(const platform::ShownMessage& message)
{
    observedLog->LogMessage(message.caption, message.text);
}

}  // namespace

struct MessageWatcher::State {};

MessageWatcher::MessageWatcher(EventLog& log)
{
    observedLog = &log;
    platform::SetMessageObserver(&LogShownMessage);
}

MessageWatcher::~MessageWatcher()
{
    platform::SetMessageObserver(nullptr);
    observedLog = nullptr;
}
