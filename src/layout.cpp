#include "layout.h"

#include "platform.h"

#include <wx/toplevel.h>

#include <algorithm>

namespace {

// The DPI of the layout's sizes.
constexpr int kLayoutDpi = 96;

// The display fills the top of the window, less a margin of 5 around it (at most 300 wide), 40
// high. Below it, each button lies in a cell of the grid, 50x30 with a margin of 5 around it, a
// cell 60 wide; the rows have a gap of 5 between them, so they are 45 apart. A button spanning
// two rows covers the gap and the margins between them: 75 high.
constexpr int kMargin = 5;
constexpr int kDisplayMaxWidth = 300;
constexpr int kDisplayHeight = 40;
constexpr int kGridTop = kMargin + kDisplayHeight + kMargin;
constexpr int kColumnWidth = 60;
constexpr int kRowDistance = 45;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 30;
constexpr int kTallButtonHeight = 75;

}  // namespace

// On Windows these are frame sizes; on GTK sizes of the content area (see openAtSize).
const wxSize FrameLayout::kLargest(255, 355);
const wxSize FrameLayout::kSmallest(250, 350);

FrameLayout::FrameLayout(wxTopLevelWindow* window)
    : window(window), dpi(layoutDpi(window->GetDPI()))
{
}

void FrameLayout::open() { openAtSize(window, pixels(kSmallest), pixels(kLargest)); }

// A length of the layout, in pixels at the window's DPI: rounded to the nearest, halves up, as the
// toolkit's DIP conversion rounds.
int FrameLayout::pixels(int length) const { return (length * dpi + kLayoutDpi / 2) / kLayoutDpi; }

wxSize FrameLayout::pixels(const wxSize& size) const
{
    return wxSize(pixels(size.x), pixels(size.y));
}

wxSize FrameLayout::buttonSize(int rowSpan) const
{
    return pixels(wxSize(kButtonWidth, rowSpan == 2 ? kTallButtonHeight : kButtonHeight));
}

void FrameLayout::addButton(wxWindow* button, int row, int column, int rowSpan)
{
    const wxRect place(kMargin + kColumnWidth * column, kGridTop + kMargin + kRowDistance * row,
                       kButtonWidth, rowSpan == 2 ? kTallButtonHeight : kButtonHeight);
    buttonPlaces.emplace_back(button, place);
}

void FrameLayout::setDisplay(wxWindow* shown) { display = shown; }

// Each edge is scaled from 96 DPI on its own and rounded, so that every control and every space
// between them stays within a pixel of its size at 96 DPI times the scale. (Sizes scaled and
// rounded one by one, a margin of 5 becoming 8 at 150 %, would add up down the six rows and put
// the last one pixels away from its place.) The display takes the width of the window less its
// margins.
void FrameLayout::layOut()
{
    const int right = std::min(pixels(kMargin + kDisplayMaxWidth),
                               window->GetClientSize().x - pixels(kMargin));
    display->SetSize(pixels(kMargin), pixels(kMargin), right - pixels(kMargin),
                     pixels(kMargin + kDisplayHeight) - pixels(kMargin));
    for (const auto& [button, place] : buttonPlaces) {
        const int left = pixels(place.x), top = pixels(place.y);
        button->SetSize(left, top, pixels(place.x + place.width) - left,
                        pixels(place.y + place.height) - top);
    }
}

// Every control has its font for the new DPI by now, and the window takes the size the system
// asks for once the change is handled.
void FrameLayout::dpiChanged(const wxSize& shownAt)
{
    dpi = layoutDpi(shownAt);
    limitSize(window, pixels(kSmallest), pixels(kLargest));
    layOut();
}
