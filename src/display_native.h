// The display's native half: what the display asks of the text control below the toolkit, on
// each port in a file of its own (src/gtk/display_native.cpp, src/msw/display_native.cpp), which
// the build picks. Each function says there why it is needed and what it does on that port.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

class wxFont;
class wxTextCtrl;
class wxWindow;

// Keeps a read-only text control from drawing a text cursor while it has the focus.
void hideTextCursor(wxTextCtrl* text);

// Has a text control show each new font at once and keep its text in place as the font changes:
// vertically centred, inside the margins it has now; a click anywhere across its height goes to
// the text.
void keepTextInPlace(wxTextCtrl* text);

// Has a double or a triple click in a text control select its whole text, as one, leaving the
// view of it where it is; a drag selects the characters it passes over, as before.
void selectWholeOnRepeatedClicks(wxTextCtrl* text);

// --- measuring --------------------------------------------------------------------------------

// The width in pixels a text control has for its text: its width less its frame and margins.
int textAreaWidth(wxTextCtrl* text);

// The width in pixels a text control draws the text in, in the font given.
int drawnTextWidth(wxTextCtrl* text, const wxString& s, const wxFont& font);

// The width in pixels of the widest of the characters, each drawn in the text control in the font
// given, rounded up to whole pixels.
int widestCharacterWidth(wxTextCtrl* text, const wxString& characters, const wxFont& font);

// How much larger than their nominal size the platform draws a window's texts against its other
// sizes: the desktop's text scale on GTK (GNOME's Large Text); 1 on Windows, where the window's
// sizes and its texts scale alike.
double textScale(wxWindow* window);

// What a window that follows the desktop's text settings is told when they change: an event of
// the program's own, which, unlike a command event, goes to that window alone.
class TextSettingsEvent : public wxEvent {
public:
    TextSettingsEvent();
    wxEvent* Clone() const override { return new TextSettingsEvent(*this); }
};
wxDECLARE_EVENT(EVT_TEXT_SETTINGS_CHANGED, TextSettingsEvent);

// Tells a window of each change of the desktop's font or text scale (on Windows of its text size
// and fonts), and of no other setting, with EVT_TEXT_SETTINGS_CHANGED, until the window is
// destroyed.
void followTextSettings(wxWindow* window);

// --- the cut mark -----------------------------------------------------------------------------

// Has a text control whose text is cut at its right edge show a mark there, where its text goes
// on: the mark's text, drawn over the last of the text area in the control's font and colours,
// in place of the characters it covers, so that no character is half shown. The mark shows while
// the control shows the start of its text; the control's text stays whole. It is drawn anew with
// the control's font and text until removeCutMark.
void showCutMark(wxTextCtrl* text, const wxString& mark);

// Takes the mark of showCutMark away, giving the text its whole area again.
void removeCutMark(wxTextCtrl* text);
