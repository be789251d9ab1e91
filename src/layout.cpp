#include "layout.h"

#include "display_native.h"
#include "platform.h"

#include <wx/event.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>

namespace {

// The DPI of the layout's sizes.
constexpr int kLayoutDpi = 96;

// The text size the layout follows: the desktop's, where it is larger than usual. A text smaller
// than usual leaves the window as it is, its fonts as the desktop makes them.
double layoutTextScale(wxWindow* window) { return std::max(1.0, textSizeScale(window)); }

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

// The desktop's fonts and its text size reach the window as an event of their own
// (followTextSettings); each control follows what it draws itself, the display its font.
FrameLayout::FrameLayout(wxTopLevelWindow* window)
    : window(window), dpi(layoutDpi(window->GetDPI())), textScale(layoutTextScale(window))
{
    followTextSettings(window);
    window->Bind(EVT_TEXT_SETTINGS_CHANGED, &FrameLayout::textSettingsChanged, this);
}

FrameLayout::~FrameLayout()
{
    window->Unbind(EVT_TEXT_SETTINGS_CHANGED, &FrameLayout::textSettingsChanged, this);
}

void FrameLayout::open() { openAtSize(window, pixels(kSmallest), pixels(kLargest)); }

// A length of the layout, in pixels at the window's DPI and text size: rounded to the nearest,
// halves up, as the toolkit's DIP conversion rounds. At the usual text size it is the DPI's
// scaling alone, to the pixel: the product is whole, and its quotient by 96 is a half exactly or
// at least 1/96 away from one.
int FrameLayout::pixels(int length) const
{
    return static_cast<int>(std::floor(length * dpi * textScale / kLayoutDpi + 0.5));
}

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

// A change of the desktop's text size lays the window out anew at the new size, as a change of
// its DPI does, the window taking the size it would open at; the buttons take the desktop's font
// at its new size first, where the platform does not give it them itself. The controls are told
// of the change once the window is laid out anew.
void FrameLayout::textSettingsChanged(TextSettingsEvent& event)
{
    event.Skip();
    const double scale = layoutTextScale(window);
    if (scale == textScale)
        return;
    textScale = scale;
    for (const auto& place : buttonPlaces)
        renewLabelFont(place.first);
    resizeWithin(window, pixels(kSmallest), pixels(kLargest));
    layOut();
}
