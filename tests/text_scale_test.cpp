// The window at the desktop's text scale, on GTK: GNOME's Large Text, its text scaling factor, or
// GDK_DPI_SCALE, draws every text larger than its size in points, and the window grows with it.
// CMake runs this program at each scale of its table, given in CALQUO_TEXT_SCALE as in
// GDK_DPI_SCALE. At every scale the content area is 255x355 times the scale and every label lies
// whole inside its button; the display shows whole each text it shows whole at the usual one, the
// longest entry typed (a minus and 30 digits) included, digit by digit; its smallest size is the
// largest that looks 8 points at most; and a change of the scale while the program runs lays the
// window out anew and fits the display's text to it.
#include "display_native.h"
#include "window_probe.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

double tableScale()
{
    const char* scale = std::getenv("CALQUO_TEXT_SCALE");
    return scale ? std::atof(scale) : 1.0;
}

double resolution(wxWindow* window)
{
    return pango_cairo_context_get_resolution(gtk_widget_get_pango_context(window->GetHandle()));
}

// Where GTK draws a button's label, in the button's parent's coordinates: the room inside the
// button's border, and the text's logical rectangle, where the label lays it out.
struct LabelPlace {
    GdkRectangle inside;
    GdkRectangle text;
};

LabelPlace labelPlace(wxWindow* button)
{
    GtkWidget* widget = button->GetHandle();
    LabelPlace place{};
    gtk_widget_get_allocation(widget, &place.inside);
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GtkBorder border;
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    place.inside.x += border.left;
    place.inside.y += border.top;
    place.inside.width -= border.left + border.right;
    place.inside.height -= border.top + border.bottom;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (label == nullptr || !GTK_IS_LABEL(label)) {
        ADD_FAILURE() << "the button " << button->GetLabel().utf8_str().data() << " has no label";
        return place;
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), nullptr, &logical);
    gtk_label_get_layout_offsets(GTK_LABEL(label), &place.text.x, &place.text.y);
    place.text.x += logical.x;
    place.text.y += logical.y;
    place.text.width = logical.width;
    place.text.height = logical.height;
    return place;
}

class TextScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.reset(openWindow());
        ASSERT_NE(nullptr, frame) << "the window was never shown";
    }
    void TearDown() override
    {
        frame.reset();
        wxYield();
    }

    // Clicks the button of that name ("CLR", "+/-", "7"), and the buttons of a script of them.
    void click(const wxString& name)
    {
        EXPECT_TRUE(clickButton(frame.get(), buttonId(name))) << "no button named " << name;
    }
    void run(const wxString& keys)
    {
        const wxString unknown = clickScript(frame.get(), keys);
        EXPECT_EQ("", unknown) << "no button named " << unknown;
    }

    // What GTK draws once it draws the display in the font the program gave it.
    DrawnText settled()
    {
        const int points = frame->display->GetFont().GetPointSize();
        EXPECT_TRUE(yieldUntil([&] { return drawnText(frame->display).points == points; }))
            << "the display is not drawn in its font of " << points << " points";
        wxYield();
        return drawnText(frame->display);
    }

    // The width of the display's text laid out as the display lays it out, at another size.
    int widthAt(int points)
    {
        GtkWidget* entry = frame->display->GetHandle();
        PangoLayout* shown = gtk_entry_get_layout(GTK_ENTRY(entry));
        PangoFontDescription* font = pango_font_description_copy(
            pango_context_get_font_description(pango_layout_get_context(shown)));
        pango_font_description_set_size(font, points * PANGO_SCALE);
        PangoLayout* layout = gtk_widget_create_pango_layout(entry, pango_layout_get_text(shown));
        pango_layout_set_font_description(layout, font);
        PangoRectangle line;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &line);
        g_object_unref(layout);
        pango_font_description_free(font);
        return PANGO_PIXELS(line.width);
    }

    // What GTK draws once it has laid the display out at its size and the desktop's scale now:
    // the entry keeps the layout of its text until it next lays it out, which a change of the
    // scale alone does not always bring at once.
    DrawnText settledAfterChange()
    {
        GtkWidget* entry = frame->display->GetHandle();
        EXPECT_TRUE(yieldUntil([&] {
            GtkAllocation allocation;
            gtk_widget_get_allocation(entry, &allocation);
            return allocation.width == frame->display->GetSize().x &&
                   drawnText(frame->display).width ==
                       widthAt(frame->display->GetFont().GetPointSize());
        })) << "the display is not laid out at the scale";
        return settled();
    }

    // The display's text is drawn whole inside its text area.
    void expectWhole(const char* what)
    {
        const DrawnText d = settled();
        EXPECT_LE(d.width, d.area) << what << ": " << frame->display->GetValue().utf8_str().data()
                                   << " at " << d.points << " points";
        EXPECT_GE(d.left, 0) << what;
        EXPECT_LE(d.left + d.width, d.area) << what;
    }

    // The window laid out at a text scale: its content area 255x355 times the scale (never less
    // than at the usual one), within a pixel, and every label drawn whole inside its button.
    void expectLaidOutAt(double scale, const char* what)
    {
        const double grown = std::max(1.0, scale);
        const wxSize content = frame->GetClientSize();
        EXPECT_NEAR(255 * grown, content.x, 1.0) << what << ": the content area's width";
        EXPECT_NEAR(355 * grown, content.y, 1.0) << what << ": the content area's height";
        for (wxWindow* child : frame->GetChildren()) {
            if (child == frame->display)
                continue;
            const LabelPlace place = labelPlace(child);
            const GdkRectangle& in = place.inside;
            const GdkRectangle& text = place.text;
            EXPECT_TRUE(text.x >= in.x && text.x + text.width <= in.x + in.width &&
                        text.y >= in.y && text.y + text.height <= in.y + in.height)
                << what << ": the label " << child->GetLabel().utf8_str().data() << ", "
                << text.width << "x" << text.height << " at (" << text.x << "," << text.y
                << "), runs past its button's border, inside it " << in.width << "x" << in.height
                << " at (" << in.x << "," << in.y << ")";
        }
    }

    // Each text of the table's, drawn whole in the display.
    void expectTextsWhole(const char* what)
    {
        const struct {
            const char* label;
            const char* keys;
            const char* shown;
        } kTexts[] = {
            {"a short number", "1 2 + 3 =", "15.0000"},
            {"a 21-character result", "9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =",
             "9999999800000000.0000"},
            {"the 30-digit entry", "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0",
             "123456789012345678901234567890"},
            {"that entry negative", "+/-", "-123456789012345678901234567890"},
        };
        for (const auto& text : kTexts) {
            if (std::string(text.keys) != "+/-")
                click("CLR");
            run(text.keys);
            EXPECT_EQ(text.shown, frame->display->GetValue());
            expectWhole((what + std::string(": ") + text.label).c_str());
        }
    }

    std::unique_ptr<Probe> frame;
};

}  // namespace

// The window at the scale of the table: it grows with the desktop's text as with its DPI, and
// its labels and the display's texts are drawn whole.
TEST_F(TextScaleTest, TheWindowGrowsWithTheScale)
{
    expectLaidOutAt(tableScale(), "at the table's scale");
    expectTextsWhole("at the table's scale");
}

// GNOME's Large Text switched on while the program runs, and off again: the window is laid out
// anew at each scale, and back at the first one exactly as it was. (From the largest scale of
// the table the change goes down, a larger one passing the height of the test's screen.)
TEST_F(TextScaleTest, TheWindowFollowsAChangeOfTheScale)
{
    GtkSettings* settings = gtk_settings_get_default();
    int dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    const double from = resolution(frame.get()) / 96;
    const double factor = from * 1.5 <= 3.0 ? 1.5 : 2.0 / 3.0;
    const wxSize before = frame->GetClientSize();
    std::vector<wxRect> places;
    for (wxWindow* child : frame->GetChildren())
        places.push_back(child->GetRect());

    const double to = from * factor;
    g_object_set(settings, "gtk-xft-dpi", static_cast<int>(dpi * factor), nullptr);
    EXPECT_TRUE(yieldUntil([&] {
        return std::abs(frame->GetClientSize().y - 355 * std::max(1.0, to)) <= 1.0;
    })) << "the window did not follow the change of the scale from " << from << " to " << to;
    wxYield();
    expectLaidOutAt(to, "after the change");
    expectTextsWhole("after the change");

    click("CLR");
    g_object_set(settings, "gtk-xft-dpi", dpi, nullptr);
    EXPECT_TRUE(yieldUntil([&] { return frame->GetClientSize() == before; }))
        << "the window did not take its size back";
    wxYield();
    size_t i = 0;
    for (wxWindow* child : frame->GetChildren())
        EXPECT_EQ(places[i++], child->GetRect()) << child->GetLabel().utf8_str().data()
                                                 << " is not where it was";
    expectLaidOutAt(from, "back at the table's scale");
}

// The scale of the table is the one GTK draws texts at: a font of n points is n/72 of an inch of
// 96 pixels times the scale.
TEST_F(TextScaleTest, TheDesktopsScaleIsInEffect)
{
    EXPECT_DOUBLE_EQ(96 * tableScale(), resolution(frame->display));
}

TEST_F(TextScaleTest, EveryTextTheDisplayShowsWholeAtTheUsualScaleItShowsWhole)
{
    const struct {
        const char* label;
        const char* keys;
    } kTexts[] = {
        {"a short result", "1 2 + 3 ="},
        {"a 21-character result", "9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 ="},
        {"20!, 24 characters", "2 0 X!"},
        {"123456789 * 987654321 * 1000, 26 characters",
         "1 2 3 4 5 6 7 8 9 * 9 8 7 6 5 4 3 2 1 * 1 0 0 0 ="},
    };
    for (const auto& text : kTexts) {
        click("CLR");
        run(text.keys);
        expectWhole(text.label);
    }

    // The longest entry, digit by digit, then negative.
    click("CLR");
    const wxString digits = "123456789012345678901234567890";
    for (const wxUniChar digit : digits) {
        click(wxString(digit));
        expectWhole(wxString::Format("the entry of %d digits",
                                     static_cast<int>(frame->display->GetValue().length()))
                        .utf8_str());
    }
    click("+/-");
    ASSERT_EQ("-" + digits, frame->display->GetValue());
    expectWhole("the 30-digit entry negative");
}

// Too long for every size, the smallest double is shown at the smallest size: the largest whole
// size that the reader sees as 8 points at most.
TEST_F(TextScaleTest, TheSmallestSizeLooksEightPointsAtMost)
{
    run("0 . 5 ^ 1 0 7 4 * 1 +/- =");
    const int points = settled().points;
    const double scale = resolution(frame->display) / 96;
    EXPECT_LE(points * scale, 8.0 + 1e-9) << points << " points at a scale of " << scale;
    EXPECT_GT((points + 1) * scale, 8.0) << points << " points at a scale of " << scale;
}

// GNOME's Large Text switched on and off while the program runs: the display fits its text to each
// scale anew, at the largest size it fits in. The window grows with the scale, and the display
// with it, so the size the text fits at may stay: one point more must not fit.
TEST_F(TextScaleTest, FollowsAChangeOfTheScale)
{
    GtkSettings* settings = gtk_settings_get_default();
    int dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    run("9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =");
    const DrawnText before = settled();
    const double scale = resolution(frame->display) / 96;
    const int height = frame->GetClientSize().y;

    g_object_set(settings, "gtk-xft-dpi", dpi * 3 / 2, nullptr);
    EXPECT_TRUE(yieldUntil([&] { return resolution(frame->display) / 96 > scale * 1.4; }));
    yieldUntil([&] { return frame->GetClientSize().y > height; });
    const DrawnText larger = settledAfterChange();
    EXPECT_LE(larger.width, larger.area);
    if (larger.points < 20) {
        EXPECT_GT(widthAt(larger.points + 1), larger.area)
            << "the display did not follow the larger scale: its text fits at "
            << larger.points + 1 << " points, shown at " << larger.points;
    }

    g_object_set(settings, "gtk-xft-dpi", dpi, nullptr);
    yieldUntil([&] { return frame->GetClientSize().y == height; });
    yieldUntil([&] { return frame->display->GetFont().GetPointSize() == before.points; });
    EXPECT_EQ(before.points, settledAfterChange().points) << "the display did not grow back";
    expectWhole("back at the table's scale");
}

// The display stops following the desktop's text settings as its window goes, though its widget
// may live on (an accessible object a screen reader holds keeps it): a change of them afterwards
// tells no window of it.
TEST_F(TextScaleTest, StopsFollowingTheSettingsWithTheWindow)
{
    struct : wxEventFilter {
        int FilterEvent(wxEvent& event) override
        {
            told += event.GetEventType() == EVT_TEXT_SETTINGS_CHANGED;
            return Event_Skip;
        }
        int told = 0;
    } changes;
    wxEvtHandler::AddFilter(&changes);
    GtkWidget* entry = frame->display->GetHandle();
    g_object_ref(entry);
    frame.reset();

    GtkSettings* settings = gtk_settings_get_default();
    int dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    g_object_set(settings, "gtk-xft-dpi", dpi * 5 / 4, nullptr);
    wxYield();
    g_object_set(settings, "gtk-xft-dpi", dpi, nullptr);
    wxYield();
    g_object_unref(entry);
    wxYield();
    wxEvtHandler::RemoveFilter(&changes);
    EXPECT_EQ(0, changes.told) << "a window that is gone was told of the settings";
}
