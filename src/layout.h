// The calculator window's layout: where the display and the buttons go, given in pixels at 96 DPI
// (the toolkit's DIPs) and at the desktop's usual text size, each edge scaled to the DPI the
// window is laid out at and to the desktop's text size.
#pragma once

#include <wx/gdicmn.h>

#include <utility>
#include <vector>

class TextSettingsEvent;
class wxTopLevelWindow;
class wxWindow;

class FrameLayout {
public:
    // The window's size at 96 DPI: it opens at its largest and can be made 5 pixels smaller each
    // way.
    static const wxSize kLargest;
    static const wxSize kSmallest;

    // The layout of a window, scaled to the DPI it is shown at and to the desktop's text size,
    // which it follows from then on.
    explicit FrameLayout(wxTopLevelWindow* window);
    // Stops following them.
    ~FrameLayout();
    FrameLayout(const FrameLayout&) = delete;
    FrameLayout& operator=(const FrameLayout&) = delete;

    // Gives the window its largest size and its limits.
    void open();

    // The size of a button spanning rowSpan rows of the grid.
    wxSize buttonSize(int rowSpan) const;

    // Places a button in the cell of the grid at row and column, spanning rowSpan rows; the
    // display goes at the top.
    void addButton(wxWindow* button, int row, int column, int rowSpan);
    void setDisplay(wxWindow* display);

    // Places the display and the buttons in the window at its size now.
    void layOut();

    // Scales the limits and the layout anew for the DPI the window is now shown at.
    void dpiChanged(const wxSize& dpi);

private:
    void textSettingsChanged(TextSettingsEvent& event);
    int pixels(int length) const;
    wxSize pixels(const wxSize& size) const;

    wxTopLevelWindow* const window;
    wxWindow* display = nullptr;
    int dpi;                                                   // the DPI the layout is scaled to
    double textScale;  // and the text size, against the usual one; never below 1
    std::vector<std::pair<wxWindow*, wxRect>> buttonPlaces;  // each button's place at 96 DPI
};
