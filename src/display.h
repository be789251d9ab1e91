// The calculator's display: the read-only text control that holds the number, and what it does
// beyond holding it. It fits its font to the number; a number too long for it shows its start,
// with a mark where it goes on and its magnitude, and is given whole in the tooltip; screen
// readers are told of each change; and every copy of it writes the number for the user's locale.
// The calculator only sets its text.
#pragma once

#include <wx/textctrl.h>

class NumberDisplay : public wxTextCtrl {
public:
    // A display showing "0" in the given window, named for screen readers by spokenName.
    NumberDisplay(wxWindow* parent, const wxString& spokenName);

    // Starts fitting the text to the display, once the window has given the display its size.
    void startFitting();

    // The DPI the display is shown at, as the platform knows it best.
    wxSize GetDPI() const override;

    // Puts the part of the text the user selected, or else the whole text however long, on the
    // system clipboard, with the decimal mark of the user's locale in place of the point
    // (copiedNumber). The control's own copies (its context menu's Copy) come here too.
    void copyNumber();

private:
    void textChanged(wxCommandEvent& event);
    void focusMoved(wxFocusEvent& event);
    void clickStarted(wxMouseEvent& event);
    void clickEnded(wxMouseEvent& event);
    void copied(wxClipboardTextEvent& event);
    void returnToStart(bool keepSelection);
    void resized(wxSizeEvent& event);
    void measureCharacters();
    void appearanceChanged(wxEvent& event);
    void countSurelyFittingCharacters();
    void fitFont();
    void announceText();

    // The display's name for screen readers.
    const wxString spokenName;

    // What a screen reader was last told the display shows, and whether a change of the display
    // waits to be told.
    wxString announcedText;
    bool announcementPending = false;

    // Whether the left mouse button went down in the display and has not come up yet.
    bool clicking = false;

    // The display's font size in points, and its full size; the width of the widest character it
    // can show, at its full size (0 until the characters are first measured), and how many
    // characters of any kind therefore fit at that size; the smallest size; whether the text is
    // too long to fit even at the smallest size.
    int points = 0;
    int fullPoints;
    int widestCharacter = 0;
    long surelyFitting = 0;
    int smallestPoints = 1;
    bool overflows = false;
};
