// The calculator window with its state opened up to the tests and fuzzers that drive it; it
// adds no behaviour of its own.
#pragma once

#include "gui.h"

class Probe : public CalcFrame {
public:
    Probe() : CalcFrame("Calquo") {}
    using CalcFrame::currentOperation;
    using CalcFrame::display;
    using CalcFrame::memory;
    using CalcFrame::pasteWaiting;
    using CalcFrame::showingResult;
};
