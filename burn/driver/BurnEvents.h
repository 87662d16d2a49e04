#pragma once

#include <string>

namespace zd::burn {

// What the recorder drivers and the burn job report while a disc is written. The burn dialog,
// the command line and the tests implement it; calls come from the burn worker thread.
class BurnEvents {
public:
    virtual ~BurnEvents() = default;

    // Lead-in progress of the raw-mode driver (message 1228): numerator over denominator as a
    // permille value.
    virtual void leadInProgress(long numerator, long denominator) { (void)numerator, (void)denominator; }
    // Closing progress (message 1230).
    virtual void closingProgress(long numerator, long denominator) { (void)numerator, (void)denominator; }
    // "Flushing Cache..." with a full bar (message 1237).
    virtual void flushingCache() { }
    // "Please wait..." with an empty bar (message 1238).
    virtual void pleaseWait() { }
    // A line for the log window (message 1629); `error` lines are shown in the error colour.
    virtual void logLine(std::string const& text, bool error) { (void)text, (void)error; }
};

}
