// The --log file: one line per event, written and flushed as it happens. The
// Windows host logs message boxes from its watcher thread, so every write
// takes a lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

class EventLog {
public:
    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog();

    // An empty path logs nothing. False with a reason when the file cannot be
    // created.
    bool OpenFile(const std::string& path, std::string& error);

    void LogMessage(const std::string& caption, const std::string& text);  // message "CAPTION" "TEXT"
    void LogToken(uint16_t token);                                         // token 0xNNNN
    void LogTokenInterrupt();                                              // tokeninterrupt
    void LogDrawDone();                                                    // drawdone
    void LogOpen();                                                        // open
    void LogClose();                                                       // close

private:
    void WriteLine(const std::string& line);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
};
