// What the calculator window asks of the platform below the toolkit, beyond its display (whose
// native half is display_native.h): the few things the toolkit has no call for on every port.
// Each port has its own file, src/gtk/platform.cpp and src/msw/platform.cpp, which the build
// picks, in the order of the sections here; each function says there why it is needed and what it
// does on that port.
#pragma once

#include "pasted_number.h"

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

// --- the program's start ----------------------------------------------------------------------

// Gives the window the calculator icon, every size of it, so that its title bar and its task
// switcher show the one they ask for at the window's DPI, or the nearest larger, where a single
// icon would be stretched. Defined in the port's start-up file (src/gtk/start.cpp,
// src/msw/start.cpp), which is built into the program alone: it holds the program's own icons,
// and what the port does before the toolkit starts.
void giveIcon(wxTopLevelWindow* window);

// --- keys -------------------------------------------------------------------------------------

// What a key press does in the calculator: type a digit, press one of the keypad's operators,
// the point, Backspace or Enter, copy or paste, move the focus, go on to the window system's own
// handling of the window (System), or nothing.
struct KeyCommand {
    enum Kind {
        None,
        Digit,
        Multiply,
        Add,
        Subtract,
        Point,
        Divide,
        Backspace,
        Equals,
        Copy,
        Paste,
        FocusNext,
        FocusPrevious,
        System,
    };
    Kind kind = None;
    char digit = 0;  // '0' to '9', for a Digit
};

// What a key-down does, worked out when the key is pressed, from the event and from what the
// platform says of the press (its layout, its modifiers). The tests come in this order: Tab and
// Shift+Tab; a keypad digit, by its raw code, so that a keypad 7 types a 7 whatever the layout
// prints on it; a digit the key types; the clipboard keys (a digit typed with Ctrl or Shift held
// stays a digit); the key table (the keypad's operators and decimal key, Backspace, both Enter
// keys); a key the window system gives the window a meaning for, where the port has such keys
// (System); everything else is nothing.
KeyCommand translateKey(const wxKeyEvent& event);

// The clipboard keys, the same on every port: Ctrl+C and Ctrl+Insert copy, Ctrl+V and
// Shift+Insert paste, with no other modifier held (Ctrl+Alt is AltGr on Windows). For a key that
// is neither, None.
inline KeyCommand clipboardKey(const wxKeyEvent& event)
{
    const int modifiers = event.GetModifiers();
    const int keyCode = event.GetKeyCode();
    const bool insert = keyCode == WXK_INSERT || keyCode == WXK_NUMPAD_INSERT;
    if (modifiers == wxMOD_CONTROL && (keyCode == 'C' || insert))
        return {KeyCommand::Copy};
    if ((modifiers == wxMOD_CONTROL && keyCode == 'V') || (modifiers == wxMOD_SHIFT && insert))
        return {KeyCommand::Paste};
    return {};
}

// --- the clipboard and the locale's number marks ----------------------------------------------

// Puts text on the system clipboard, where other programs paste it from; window is the one
// asking.
void setClipboardText(wxWindow* window, const wxString& text);

// Asks for the text on the system clipboard and hands it to done, once, as UTF-8, or nothing when
// the clipboard holds no text, its owner has not answered within kPasteWaitMs, or the text is
// longer than kClipboardTextMaxBytes of UTF-8: no number a paste takes comes near that, and a
// longer text is refused without being converted whole. done runs before this returns, or later
// from the event loop; an answer that comes after done has run is dropped.
constexpr int kPasteWaitMs = 1000;
constexpr std::size_t kClipboardTextMaxBytes = 4096;
void requestClipboardText(wxWindow* window,
                          std::function<void(const std::optional<std::string>&)> done);

// The decimal mark and the digit-group mark of the user's locale, read without changing the
// program's own locale.
NumberMarks userNumberMarks();

// --- the user's language ----------------------------------------------------------------------

// Has the texts given to translated come in the user's language from now on, from the catalogue
// of that language the program has (po/<language>.po); a language it has none for gets the
// English of the sources. The language is the user's language of messages: on GTK from the
// environment as gettext reads it, on Windows the first of the user's display languages that
// has a catalogue. The program's own locale, and with it how numbers are written and read,
// stays the plain one. Called once as the program starts, before its window is made; windows
// made without it (the tests') have the English texts.
void useUserLanguage();

// A text of the sources (English, marked for the catalogues' template with wxTRANSLATE) in the
// language useUserLanguage chose.
wxString translated(const char* text);

// --- screen readers ---------------------------------------------------------------------------

// Gives a control the name a screen reader speaks for it in place of its label.
void setAccessibleName(wxWindow* control, const wxString& name);

// Gives a control the description a screen reader reads for it, in place of its tooltip; an
// empty one gives it none.
void setAccessibleDescription(wxWindow* control, const wxString& description);

// Has a screen reader speak the display's new text once, whichever control of the window has
// the focus. name is the display's own name, as given to setAccessibleName.
void announce(wxTextCtrl* display, const wxString& name, const wxString& text);

// --- the focus --------------------------------------------------------------------------------

// Gives the focus to control when window is first shown, before any other control.
void focusFirst(wxTopLevelWindow* window, wxWindow* control);

// Has the window draw its focus cues (the dotted focus rectangle) from now on, as after the
// keyboard moved the focus.
void showFocusCues(wxWindow* window);

// --- the window's size and DPI ----------------------------------------------------------------

// The DPI a layout given in pixels at 96 DPI is scaled to in a window shown at dpi: the toolkit
// reports a window's DPI the same way on every port, but only some of them scale the window
// themselves.
int layoutDpi(const wxSize& dpi);

// The DPI a window is shown at, as the platform knows it best, where the toolkit's is toolkits.
wxSize shownDpi(const wxWindow* window, const wxSize& toolkits);

// How much larger than its usual size the desktop makes its text, which the window's sizes follow
// as they follow the DPI: GTK's text scale, the resolution Pango draws the window's texts at
// against 96 DPI (the Xft/DPI setting, which GNOME's Large Text and its text scaling factor set,
// times GDK_DPI_SCALE); Windows' text size (Accessibility, Text size: 100 % to 225 %). 1 where the
// desktop has no such setting.
double textSizeScale(wxWindow* window);

// Gives a top-level window its largest size and lets it be made as small as smallest, in pixels
// at the DPI the layout is scaled to (see layoutDpi); limitSize gives new limits alone. The sizes
// are the window's as the platform counts them: on Windows the frame's, whose borders and title
// bar the window draws inside its size; on GTK the content's, which decorations come around. A
// window too large for the work area of its monitor opens as large as fits there, and no smaller
// than smallest. resizeWithin gives a window that is shown new limits and the size it would open
// at with them.
void openAtSize(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest);
void limitSize(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest);
void resizeWithin(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest);

// The largest size up to largest that room holds, each way; never below smallest.
inline wxSize sizeWithin(const wxSize& room, const wxSize& smallest, const wxSize& largest)
{
    const auto within = [](int room, int smallest, int largest) {
        return room >= largest ? largest : room > smallest ? room : smallest;
    };
    return wxSize(within(room.x, smallest.x, largest.x), within(room.y, smallest.y, largest.y));
}

// Has a top-level window follow a move to a monitor of another DPI where the toolkit does not:
// its controls take their fonts for the new DPI, they and the window are told of it
// (wxEVT_DPI_CHANGED) and the window takes the size the system asks for, as the toolkit does
// where it follows.
void followDpiChanges(wxTopLevelWindow* window);

// --- the window's face ------------------------------------------------------------------------

// Gives a top-level window that holds controls the background of a dialog, following the
// system's colours.
void giveDialogFace(wxTopLevelWindow* window);

// Gives a control whose font has no glyph for a character of its label a font of the system that
// has them all, at the same size; a control whose font has them keeps it.
void giveLabelGlyphs(wxWindow* control);

// Gives a button the desktop's font for controls as it is now, after a change of the desktop's
// text size, with the glyphs of its label (giveLabelGlyphs).
void renewLabelFont(wxWindow* button);
