/*
 * Writes events as text lines to an optional file. The Log methods build their line and hand it to
 * WriteLine, which holds the lock over the file check and the whole write, so lines from two
 * threads cannot mix. OpenFile takes no lock and belongs before any logging.
 */
#include "EventLog.h"

EventLog::~EventLog()
{
    if (file_)
        std::fclose(file_);
}

bool EventLog::OpenFile(const std::string& path, std::string& error)
{
    if (path.empty())
        return true;
    // Binary mode: lines end in a bare line feed on Windows too.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot create the log file " + path;
        return false;
    }
    return true;
}

void EventLog::LogMessage(const std::string& caption, const std::string& text)
{
    WriteLine("message \"" + caption + "\" \"" + text + "\"");
}

void EventLog::LogToken(uint16_t token)
{
    // "token 0x", four digits and the terminator take 13 bytes.
    char line[16];
    std::snprintf(line, sizeof line, "token 0x%04x", token);
    WriteLine(line);
}

void EventLog::LogTokenInterrupt()
{
    WriteLine("tokeninterrupt");
}

void EventLog::LogDrawDone()
{
    WriteLine("drawdone");
}

void EventLog::LogOpen()
{
    WriteLine("open");
}

void EventLog::LogClose()
{
    WriteLine("close");
}

void EventLog::WriteLine(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!file_)
        return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}
