// What the calculator window asks of the platform below the toolkit: the few things the
// toolkit has no call for on every port. Each function says in gui_native.cpp why it is needed
// and what it does on each platform.
#pragma once

#include "pasted_number.h"

#include <wx/defs.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>

class wxFont;
class wxKeyEvent;
class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

// Keeps a read-only text control from drawing a text cursor while it has the focus.
void hideTextCursor(wxTextCtrl* text);

// Has a text control show each new font at once and keep its text in place as the font changes:
// vertically centred, inside the margins it has now; a click anywhere across its height goes to
// the text.
void keepTextInPlace(wxTextCtrl* text);

// The width in pixels a text control has for its text: its width less its frame and margins.
int textAreaWidth(wxTextCtrl* text);

// The width in pixels a text control draws the text in, in the font given.
int drawnTextWidth(wxTextCtrl* text, const wxString& s, const wxFont& font);

// Has a text control whose text is cut at its right edge show a mark there, where its text goes
// on: the mark's text, drawn over the last of the text area in the control's font and colours,
// in place of the characters it covers, so that no character is half shown. The mark shows while
// the control shows the start of its text; the control's text stays whole. It is drawn anew with
// the control's font and text until removeCutMark.
void showCutMark(wxTextCtrl* text, const wxString& mark);

// Takes the mark of showCutMark away, giving the text its whole area again.
void removeCutMark(wxTextCtrl* text);

// Gives a control the name a screen reader speaks for it in place of its label.
void setAccessibleName(wxWindow* control, const wxString& name);

// Has a screen reader speak the display's new text once, whichever control of the window has
// the focus. name is the display's own name, as given to setAccessibleName.
void announce(wxTextCtrl* display, const wxString& name, const wxString& text);

// The digit, '0' to '9', that a key types on the active layout, or 0 when the key carries none.
// The keypad's digits are matched by their own codes before it is asked.
char mainKeyboardDigit(const wxKeyEvent& event);

// Whether the key is the keypad's decimal key with Num Lock on, where it sends a value the key
// table does not list.
bool isKeypadDecimal(const wxKeyEvent& event);

// Lets a top-level window's content area be made smaller again after the toolkit has pinned it to
// the size the window was given; content is the toolkit's widget of that area. Nothing to do
// where the toolkit pins nothing.
void releaseContentSize(WXWidget content);

// Gives the focus to control when window is first shown, before any other control.
void focusFirst(wxTopLevelWindow* window, wxWindow* control);

// Has the window draw its focus cues (the dotted focus rectangle) from now on, as after the
// keyboard moved the focus.
void showFocusCues(wxWindow* window);

// Puts text on the system clipboard, where other programs paste it from; window is the one
// asking.
void setClipboardText(wxWindow* window, const wxString& text);

// Asks for the text on the system clipboard and hands it to done as UTF-8, or nothing when the
// clipboard holds no text. done runs before this returns, or later from the event loop once the
// program that owns the clipboard has answered.
void requestClipboardText(wxWindow* window,
                          std::function<void(const std::optional<std::string>&)> done);

// The decimal mark and the digit-group mark of the user's locale, read without changing the
// program's own locale.
NumberMarks userNumberMarks();

// --- display scales ---------------------------------------------------------------------------

// Declares the program aware of the DPI of each monitor it is shown on, so that the system draws
// it at every scale itself instead of stretching it. Called before any window exists. Nothing
// to declare where the toolkit scales the window (GTK).
void declareDpiAwareness();

// Has a top-level window follow a move to a monitor of another DPI where the toolkit does not:
// its controls take their fonts for the new DPI, they and the window are told of it
// (wxEVT_DPI_CHANGED) and the window takes the size the system asks for, as the toolkit does
// where it follows. Nothing to do where the toolkit scales the window (GTK).
void followDpiChanges(wxTopLevelWindow* window);

// Gives a control whose font has no glyph for a character of its label a font of the system that
// has them all, at the same size; a control whose font has them keeps it.
void giveLabelGlyphs(wxWindow* control);

// The width in pixels of the widest of the characters, each drawn in the text control in the font
// given, rounded up to whole pixels.
int widestCharacterWidth(wxTextCtrl* text, const wxString& characters, const wxFont& font);

// How much larger than their nominal size the platform draws a window's texts against its other
// sizes: the desktop's text scale on GTK (GNOME's Large Text); 1 on Windows, where the window's
// sizes and its texts scale alike.
double textScale(wxWindow* window);

// Tells a window of each change of the desktop's font or text scale with the event the toolkit
// sends it for a change of theme (wxEVT_SYS_COLOUR_CHANGED). Windows' settings of the same kind
// reach a window as a change of its DPI, which the toolkit reports itself.
void followTextSettings(wxWindow* window);
