// Logs each message box of the plugin while it lives. The Windows host
// watches for the dialogs from a thread and presses their default button, so
// that a run never waits for a user; the native core reports its messages to
// an observer.
#pragma once

#include "EventLog.h"

#include <memory>

class MessageWatcher {
public:
    explicit MessageWatcher(EventLog& log);
    MessageWatcher(const MessageWatcher&) = delete;
    MessageWatcher& operator=(const MessageWatcher&) = delete;
    ~MessageWatcher();

private:
    struct State;
    std::unique_ptr<State> state_;
};
