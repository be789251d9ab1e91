// The display's native half on GTK: the display is a GtkEntry, drawn and measured through GTK
// and Pango.
#include "display_native.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>

// GTK draws the text cursor of a focused entry even when it cannot be edited. A transparent
// cursor colour hides it and nothing else: the focus ring, the text and its place stay.
void hideTextCursor(wxTextCtrl* text)
{
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css, "entry { caret-color: transparent; -gtk-secondary-caret-color: transparent; }", -1,
        nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(text->GetHandle()),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// An entry keeps its text vertically centred and its padding whatever its font. But GTK's own
// theme eases an entry from one style to the next over 200 ms, its font size included: while it
// shrank, a number too wide for the display in between would be shown cut. The display takes
// each style at once.
void keepTextInPlace(wxTextCtrl* text)
{
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "entry { transition: none; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(text->GetHandle()),
                                   GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

namespace {

// The presses of the left button in a row: how many, and the time and place of the last.
struct Presses {
    int count = 0;
    guint32 time = 0;
    double x = 0, y = 0;
};

// GTK's entry takes the press that makes a click double for the start of a selection by words,
// and the point ends a word. The presses after the first of a row are taken here instead, by
// GTK's own measure of a double click, and select the whole text; GTK's entry never sees them,
// nor the drag or the release that follows, and its events of a double and a triple click (which
// follow the press) neither.
gboolean pressed(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
    auto* presses = static_cast<Presses*>(data);
    if (event->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)
        return presses->count > 1;
    if (event->type != GDK_BUTTON_PRESS)
        return FALSE;
    gint time = 0, distance = 0;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &time,
                 "gtk-double-click-distance", &distance, nullptr);
    const bool inRow = presses->count > 0 && event->time - presses->time <= guint32(time) &&
                       std::abs(event->x - presses->x) <= distance &&
                       std::abs(event->y - presses->y) <= distance;
    presses->count = inRow ? presses->count + 1 : 1;
    presses->time = event->time;
    presses->x = event->x;
    presses->y = event->y;
    if (presses->count == 1)
        return FALSE;
    if (!gtk_widget_has_focus(widget))
        gtk_widget_grab_focus(widget);
    // The cursor goes to the start, the selection's other end to the text's end: the view of a
    // text longer than the entry stays at its start.
    GtkEditable* editable = GTK_EDITABLE(widget);
    gtk_editable_select_region(editable, gtk_entry_get_text_length(GTK_ENTRY(widget)), 0);
    return TRUE;
}

}  // namespace

void selectWholeOnRepeatedClicks(wxTextCtrl* text)
{
    g_signal_connect_data(text->GetHandle(), "button-press-event", G_CALLBACK(pressed),
                          new Presses, [](gpointer data, GClosure*) {
                              delete static_cast<Presses*>(data);
                          }, GConnectFlags(0));
}

// --- measuring --------------------------------------------------------------------------------

namespace {

// A layout of the entry's Pango context in the font given: the toolkit's GTK fonts are Pango's
// font descriptions, which its native font information holds (the one place that is read).
PangoLayout* layoutIn(wxTextCtrl* text, const char* s, const wxFont& font)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(text->GetHandle(), s);
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    return layout;
}

}  // namespace

// An entry lays its text out inside its CSS margin, border and padding. They are read from its
// style rather than from its allocation, which GTK makes only once the window is laid out: the
// toolkit's size of the control is already final.
int textAreaWidth(wxTextCtrl* text)
{
    GtkStyleContext* style = gtk_widget_get_style_context(text->GetHandle());
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder margin, border, padding;
    gtk_style_context_get_margin(style, state, &margin);
    gtk_style_context_get_border(style, state, &border);
    gtk_style_context_get_padding(style, state, &padding);
    return text->GetSize().x - margin.left - margin.right - border.left - border.right -
           padding.left - padding.right;
}

// Measured as the entry measures its own text to place it: the logical width of its one line,
// laid out in the entry's Pango context and rounded to whole pixels.
int drawnTextWidth(wxTextCtrl* text, const wxString& s, const wxFont& font)
{
    PangoLayout* layout = layoutIn(text, s.utf8_str(), font);
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    g_object_unref(layout);
    return PANGO_PIXELS(logical.width);
}

// Each character laid out alone as drawnTextWidth lays out a text, its logical width rounded up.
int widestCharacterWidth(wxTextCtrl* text, const wxString& characters, const wxFont& font)
{
    PangoLayout* layout = layoutIn(text, nullptr, font);
    int widest = 0;
    for (const wxUniChar c : characters) {
        pango_layout_set_text(layout, wxString(c).utf8_str(), -1);
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
        widest = std::max(widest, PANGO_PIXELS_CEIL(logical.width));
    }
    g_object_unref(layout);
    return widest;
}

// Pango draws a font of n points n/72 of an inch high at the resolution of the widget's context:
// 96 dots an inch times the desktop's text scale (GDK_DPI_SCALE, or GNOME's text scaling factor
// through the gtk-xft-dpi setting), which sizes in pixels do not follow.
double textScale(wxWindow* window)
{
    const double resolution =
        pango_cairo_context_get_resolution(gtk_widget_get_pango_context(window->GetHandle()));
    return resolution > 0 ? resolution / 96.0 : 1.0;
}

wxDEFINE_EVENT(EVT_TEXT_SETTINGS_CHANGED, TextSettingsEvent);

TextSettingsEvent::TextSettingsEvent() : wxEvent(0, EVT_TEXT_SETTINGS_CHANGED) {}

namespace {

// A window that follows the text settings, and what it follows them with: the handlers of the
// settings' changes, and whether a change waits for the widget's restyling.
struct TextSettingsFollower {
    wxWindow* window;
    GtkSettings* settings;
    gulong handlers[2];
    bool changed = false;
};

void tellOfTextSettings(TextSettingsFollower* follower)
{
    auto* event = new TextSettingsEvent;
    event->SetEventObject(follower->window);
    follower->window->GetEventHandler()->QueueEvent(event);
}

void textSettingsChanged(GObject*, GParamSpec*, gpointer data)
{
    auto* follower = static_cast<TextSettingsFollower*>(data);
    follower->changed = true;
    tellOfTextSettings(follower);
}

void restyled(GtkWidget*, gpointer data)
{
    auto* follower = static_cast<TextSettingsFollower*>(data);
    if (follower->changed) {
        follower->changed = false;
        tellOfTextSettings(follower);
    }
}

// The toolkit destroys a window's widget first thing as the window goes, while the widget itself
// may live on (its accessible object holds it): the settings are no longer followed from then on.
void destroyed(GtkWidget* widget, gpointer data)
{
    auto* follower = static_cast<TextSettingsFollower*>(data);
    for (const gulong handler : follower->handlers)
        g_signal_handler_disconnect(follower->settings, handler);
    g_signal_handlers_disconnect_by_data(widget, follower);
    delete follower;
}

}  // namespace

// The toolkit tells its windows of a change of GTK's theme, but not of its font or resolution.
// GTK gives the widget's texts their new size only once it restyles the widget, when it next lays
// it out: the window is told of a change at once, and again after that restyling.
void followTextSettings(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    auto* follower = new TextSettingsFollower{window, gtk_settings_get_default(), {}};
    const char* const signals[] = {"notify::gtk-xft-dpi", "notify::gtk-font-name"};
    for (size_t i = 0; i < 2; ++i)
        follower->handlers[i] = g_signal_connect(follower->settings, signals[i],
                                                 G_CALLBACK(textSettingsChanged), follower);
    g_signal_connect(widget, "style-updated", G_CALLBACK(restyled), follower);
    g_signal_connect(widget, "destroy", G_CALLBACK(destroyed), follower);
}

// --- the cut mark -----------------------------------------------------------------------------

// The mark is drawn after GTK has drawn the entry, while the entry shows the start of its text:
// over the character the mark's place begins in and all after it, on the text's line, a box of
// the entry's own background, and on it the mark, in the entry's font and colour, on its text's line, ending
// where the text area ends. The handler is connected only while there is a mark, so a text that
// fits costs no drawing at all.
namespace {

const char kCutMark[] = "calquo-cut-mark";
const char kCutMarkHandler[] = "calquo-cut-mark-handler";

gboolean drawCutMark(GtkWidget* widget, cairo_t* cr, gpointer)
{
    const auto* mark = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kCutMark));
    gint scrolled = 0;
    g_object_get(widget, "scroll-offset", &scrolled, nullptr);
    if (mark == nullptr || scrolled != 0)
        return FALSE;
    GtkEntry* entry = GTK_ENTRY(widget);
    GdkRectangle area;
    gtk_entry_get_text_area(entry, &area);
    PangoLayout* markLayout = gtk_widget_create_pango_layout(widget, mark);
    int markWidth = 0;
    pango_layout_get_pixel_size(markLayout, &markWidth, nullptr);
    // The first character that does not end left of the mark's place.
    PangoLayout* layout = gtk_entry_get_layout(entry);
    int x = 0, y = 0;
    gtk_entry_get_layout_offsets(entry, &x, &y);
    const int room = (area.x + area.width - markWidth - x) * PANGO_SCALE;
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, room, 0, &index, &trailing);
    PangoRectangle character;
    pango_layout_index_to_pos(layout, index, &character);
    int cut = character.x;
    if (character.x + character.width <= room)
        cut += character.width;
    cut = x + PANGO_PIXELS(cut);

    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GdkRGBA* background = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color",
                          &background, nullptr);
    // The box covers the text's line alone: the rest of the text area's height may hold the
    // theme's focus ring, drawn inside the entry's border.
    int lineHeight = 0;
    pango_layout_get_pixel_size(layout, nullptr, &lineHeight);
    const int top = std::max(area.y, y);
    const int bottom = std::min(area.y + area.height, y + lineHeight);
    if (background != nullptr && bottom > top) {
        cairo_save(cr);
        cairo_rectangle(cr, cut, top, area.x + area.width - cut, bottom - top);
        gdk_cairo_set_source_rgba(cr, background);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (background != nullptr)
        gdk_rgba_free(background);
    gtk_render_layout(style, cr, area.x + area.width - markWidth, y, markLayout);
    g_object_unref(markLayout);
    return FALSE;
}

}  // namespace

void showCutMark(wxTextCtrl* text, const wxString& mark)
{
    GObject* entry = G_OBJECT(text->GetHandle());
    g_object_set_data_full(entry, kCutMark, g_strdup(mark.utf8_str()), g_free);
    if (g_object_get_data(entry, kCutMarkHandler) == nullptr) {
        const gulong handler = g_signal_connect_after(entry, "draw", G_CALLBACK(drawCutMark),
                                                      nullptr);
        g_object_set_data(entry, kCutMarkHandler, GSIZE_TO_POINTER(handler));
    }
    gtk_widget_queue_draw(text->GetHandle());
}

void removeCutMark(wxTextCtrl* text)
{
    GObject* entry = G_OBJECT(text->GetHandle());
    if (const gpointer handler = g_object_get_data(entry, kCutMarkHandler)) {
        g_signal_handler_disconnect(entry, GPOINTER_TO_SIZE(handler));
        g_object_set_data(entry, kCutMarkHandler, nullptr);
    }
    g_object_set_data(entry, kCutMark, nullptr);
    gtk_widget_queue_draw(text->GetHandle());
}
