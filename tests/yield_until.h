// Waiting in the tests of the real window: the toolkit's pending work runs until a condition
// holds, with a timeout, instead of a sleep of a guessed length.
#pragma once

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// Runs the toolkit's pending work until the condition holds or the timeout passes; returns
// whether it holds. The default limit is for a sanitizer build on a loaded machine: a test that
// passes waits no longer than its condition takes.
template <typename Condition>
bool yieldUntil(Condition condition, long timeoutMs = 30000)
{
    wxStopWatch watch;
    while (!condition()) {
        if (watch.Time() > timeoutMs)
            return false;
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}
