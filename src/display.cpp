#include "display.h"

#include "display_native.h"
#include "pasted_number.h"
#include "platform.h"

#include <wx/font.h>

#include <algorithm>
#include <string>

namespace {

// The display's font: its full size, and the smallest it shrinks to for a text that is too wide.
// At 8 points the longest text typing makes (a minus and 30 digits) still fits whole; 8 points is
// the small print of desktop programs and still reads well.
constexpr int kDisplayPoints = 20;
constexpr int kDisplayMinPoints = 8;

// Every character a display text can hold: the digits, the point, the minus and the letters of
// "inf" and "nan".
const char kDisplayCharacters[] = "0123456789.-infa";

// A text too long for the display is also shown in its tooltip, in lines of this many characters.
constexpr size_t kTipLineLength = 50;

// The full size in points, at the desktop's text size where that is larger than usual: where the
// platform draws texts larger itself (textScale, GTK's text scale), the size stays; on Windows,
// whose text size grows the system's fonts alone, the display's own font grows with it.
int fullPointsIn(wxWindow* display)
{
    const double scale = std::max(1.0, textSizeScale(display)) / std::max(1.0, textScale(display));
    return std::max(kDisplayPoints, static_cast<int>(kDisplayPoints * scale + 0.5));
}

// A number written out in full, in scientific notation with five significant digits:
// "121932631112635269120.0000" gives "1.2193e+20", "-0.00012340" gives "-1.2340e-4". It is
// worked out from the digits, as no conversion reaches the smallest results.
wxString scientificForm(const wxString& text)
{
    std::string digits;  // every digit, without the point
    size_t beforePoint = wxString::npos;
    for (const wxUniChar c : text) {
        if (c == '.')
            beforePoint = digits.size();
        else if (c >= '0' && c <= '9')
            digits += static_cast<char>(c);
    }
    if (beforePoint == wxString::npos)
        beforePoint = digits.size();
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return text;
    long exponent = static_cast<long>(beforePoint) - static_cast<long>(first) - 1;
    std::string mantissa = digits.substr(first, 5);
    mantissa.resize(5, '0');
    if (first + 5 < digits.size() && digits[first + 5] >= '5') {
        // Rounds up, carrying; 9.99995 becomes 1.0000 of the next power of ten.
        size_t i = mantissa.size();
        while (i > 0 && mantissa[i - 1] == '9')
            mantissa[--i] = '0';
        if (i > 0) {
            ++mantissa[i - 1];
        } else {
            mantissa[0] = '1';
            ++exponent;
        }
    }
    return wxString(text.StartsWith("-") ? "-" : "") + mantissa[0] + "." + mantissa.substr(1) +
           wxString::Format("e%+ld", exponent);
}

}  // namespace

// The display takes no typing of its own; the calculator keeps the entry's limit itself, since a
// control limit would also cut the long results written into it.
NumberDisplay::NumberDisplay(wxWindow* parent, const wxString& spokenName)
    : wxTextCtrl(parent, wxID_ANY, "0", wxDefaultPosition, wxSize(300, 40),
                 wxTE_READONLY | wxTE_RIGHT),
      spokenName(spokenName), fullPoints(fullPointsIn(this))
{
    SetFont(wxFont(fullPoints, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                   false, wxEmptyString, wxFONTENCODING_DEFAULT));
    hideTextCursor(this);
    setAccessibleName(this, spokenName);
    Bind(wxEVT_TEXT, &NumberDisplay::textChanged, this);
    Bind(wxEVT_SET_FOCUS, &NumberDisplay::focusMoved, this);
    Bind(wxEVT_KILL_FOCUS, &NumberDisplay::focusMoved, this);
    Bind(wxEVT_LEFT_DOWN, &NumberDisplay::clickStarted, this);
    Bind(wxEVT_LEFT_UP, &NumberDisplay::clickEnded, this);
    Bind(wxEVT_TEXT_COPY, &NumberDisplay::copied, this);
    selectWholeOnRepeatedClicks(this);
    announcedText = GetValue();
}

// ----------------------------------------------------------------------------
// the font
// ----------------------------------------------------------------------------

// The display shows its whole text in the largest font that holds it, from its full 20 points
// (at the usual text size) down to 8; the font is back at its full size as soon as the text fits
// there again. Every change of
// the text comes here, as does every change of the display's width. A text of no more characters
// than surely fit at 20 points, whichever they are, is not measured; nor is a single character,
// which at the largest text scale the desktops offer (three times the usual) is still less than a
// third of the display's width. The characters themselves are measured when the first text of
// more than one comes, so that the window's start, which shows "0", measures nothing.
void NumberDisplay::startFitting()
{
    points = GetFont().GetPointSize();
    keepTextInPlace(this);
    Bind(wxEVT_SIZE, &NumberDisplay::resized, this);
    // The characters are measured again whenever what they measure may have changed: the DPI
    // (a move to another monitor), the theme, and on GTK the desktop's font and text scale.
    Bind(wxEVT_DPI_CHANGED, &NumberDisplay::appearanceChanged, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &NumberDisplay::appearanceChanged, this);
    Bind(EVT_TEXT_SETTINGS_CHANGED, &NumberDisplay::appearanceChanged, this);
    followTextSettings(this);
}

// The widest character at the full size, its width rounded up, so that a text no longer than the
// count of characters that surely fit is never wider than the display; and the smallest size,
// counted as the reader sees it: where the desktop draws texts larger than their size in points
// (GTK's text scale), the largest whole size that looks 8 points at most.
void NumberDisplay::measureCharacters()
{
    wxFont full = GetFont();
    full.SetPointSize(fullPoints);
    widestCharacter = std::max(1, widestCharacterWidth(this, kDisplayCharacters, full));
    smallestPoints = std::max(1, static_cast<int>(kDisplayMinPoints / textScale(this) + 0.01));
}

void NumberDisplay::appearanceChanged(wxEvent& event)
{
    event.Skip();
    fullPoints = fullPointsIn(this);
    measureCharacters();
    countSurelyFittingCharacters();
    fitFont();
}

// The toolkit makes each font the display takes for the display's DPI, as the platform knows it
// best (shownDpi).
wxSize NumberDisplay::GetDPI() const { return shownDpi(this, wxTextCtrl::GetDPI()); }

void NumberDisplay::resized(wxSizeEvent& event)
{
    event.Skip();
    // The mark's strip is no part of the area a text is fitted to.
    if (overflows)
        removeCutMark(this);
    countSurelyFittingCharacters();
    fitFont();
}

void NumberDisplay::countSurelyFittingCharacters()
{
    if (widestCharacter == 0)
        return;  // counted once the characters are measured
    surelyFitting = std::max(0, textAreaWidth(this)) / widestCharacter;
}

// A text too long for the smallest size is shown from its start, where a number's leading
// digits are, and where it is cut a mark says that it goes on and gives its magnitude
// ("… ≈1.3611e+39"); its tooltip gives the magnitude and all of its digits, its description for
// screen readers the magnitude alone.
void NumberDisplay::fitFont()
{
    // The text is fitted to the whole area, the mark's strip included.
    if (overflows)
        removeCutMark(this);
    int fittingPoints = fullPoints;
    bool tooLong = false;
    wxString text;
    const long length = GetLastPosition();
    if (length > 1 && widestCharacter == 0) {
        measureCharacters();
        countSurelyFittingCharacters();
    }
    if (length > 1 && length > surelyFitting) {
        text = GetValue();
        const int area = textAreaWidth(this);
        wxFont font = GetFont();
        const auto fits = [&](int size) {
            font.SetPointSize(size);
            return drawnTextWidth(this, text, font) <= area;
        };
        if (!fits(fullPoints)) {
            // Every size up to `fitting` fits and none from `tooWide` on; the gap is halved until
            // they meet. smallestPoints - 1 stands for no size at all.
            int fitting = smallestPoints - 1;
            int tooWide = fullPoints;
            while (tooWide - fitting > 1) {
                const int middle = (fitting + tooWide) / 2;
                (fits(middle) ? fitting : tooWide) = middle;
            }
            tooLong = fitting < smallestPoints;
            fittingPoints = std::max(fitting, smallestPoints);
        }
    }
    if (fittingPoints != points) {
        // Noted first: the control may report a change of its size while it takes the font.
        points = fittingPoints;
        wxFont font = GetFont();
        font.SetPointSize(fittingPoints);
        SetFont(font);
    }
    if (tooLong) {
        SetInsertionPoint(0);
        const wxString magnitude = scientificForm(text);
        showCutMark(this, L"\u2026 \u2248" + magnitude);
        const wxString about = L"\u2248 " + magnitude;
        wxString tip = about;
        for (size_t at = 0; at < text.length(); at += kTipLineLength)
            tip += "\n" + text.Mid(at, kTipLineLength);
        SetToolTip(tip);
        // A screen reader reads the number itself as the display's text: its description gives
        // the magnitude alone, where the tooltip's digits would have it read the number twice.
        setAccessibleDescription(this, about);
    } else if (overflows) {
        UnsetToolTip();
        setAccessibleDescription(this, wxEmptyString);
    }
    overflows = tooLong;
}

// ----------------------------------------------------------------------------
// the view of a text too long for the display
// ----------------------------------------------------------------------------

// A text too long for the display shows its start again whenever no selection is being made in
// it: when the focus comes or goes (a selection lasts while the display keeps the focus), and
// when a click ends without a selection. While the mouse selects, the control scrolls as it
// does. The toolkit and the platform are done with the event first: a click inside a selection
// places the text cursor only when it ends. The focus a click brings leaves the view to the
// click: the text cursor it placed is where a drag selects from, and the click's end comes back
// to the start if it selected nothing.
void NumberDisplay::focusMoved(wxFocusEvent& event)
{
    event.Skip();
    if (event.GetEventType() == wxEVT_KILL_FOCUS)
        clicking = false;
    if (overflows && !(clicking && event.GetEventType() == wxEVT_SET_FOCUS))
        CallAfter(&NumberDisplay::returnToStart, false);
}

void NumberDisplay::clickStarted(wxMouseEvent& event)
{
    event.Skip();
    clicking = true;
}

void NumberDisplay::clickEnded(wxMouseEvent& event)
{
    event.Skip();
    clicking = false;
    if (overflows)
        CallAfter(&NumberDisplay::returnToStart, true);
}

// Putting the text cursor at the start scrolls the control back to it and ends any selection.
// The control then draws its text again, not always the mark beside it: all of it is drawn anew.
void NumberDisplay::returnToStart(bool keepSelection)
{
    if (!overflows || (keepSelection && HasSelection()))
        return;
    SetInsertionPoint(0);
    Refresh();
}

// ----------------------------------------------------------------------------
// copying
// ----------------------------------------------------------------------------

// The display's text is the calculator's, written with a point; where the text goes, it is read
// with the desktop's marks, so a copy writes the decimal mark the user's locale reads (the marks
// a paste reads too).
void NumberDisplay::copyNumber()
{
    const wxString selected = GetStringSelection();
    const wxString shown = selected.empty() ? GetValue() : selected;
    const std::string copied = copiedNumber(std::string(shown.utf8_str()), userNumberMarks());
    setClipboardText(this, wxString::FromUTF8(copied));
}

// The toolkit tells of every copy the control would make itself, the Copy of its context menu
// (on GTK the entry's copy-clipboard signal, on Windows the edit control's WM_COPY); the event
// is not skipped, so that the control copies nothing of its own.
void NumberDisplay::copied(wxClipboardTextEvent&) { copyNumber(); }

// ----------------------------------------------------------------------------
// screen readers
// ----------------------------------------------------------------------------

// Before the display is fitted, only screen readers follow its changes.
void NumberDisplay::textChanged(wxCommandEvent& event)
{
    event.Skip();
    if (points != 0)
        fitFont();
    // A key or a click may change the display more than once (a clear, then a digit); a screen
    // reader is told the text it ends with, once, when the key or click has been handled.
    if (!announcementPending) {
        announcementPending = true;
        CallAfter(&NumberDisplay::announceText);
    }
}

void NumberDisplay::announceText()
{
    announcementPending = false;
    const wxString text = GetValue();
    if (text != announcedText) {
        announcedText = text;
        announce(this, spokenName, text);
    }
}
