// The display at the desktop's text scale, on GTK: GNOME's Large Text, or GDK_DPI_SCALE, draws
// every text larger than its size in points while the window keeps its size in pixels. CMake runs
// this program at each scale of its table, given in CALQUO_TEXT_SCALE as in GDK_DPI_SCALE. At every
// scale the display shows whole each text it shows whole at the usual one, the longest entry
// typed (a minus and 30 digits) included, digit by digit; its smallest size is the largest that
// looks 8 points at most; and a change of the scale while the program runs fits the display's
// text to it anew.
#include "window_probe.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>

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

    // The display's text is drawn whole inside its text area.
    void expectWhole(const char* what)
    {
        const DrawnText d = settled();
        EXPECT_LE(d.width, d.area) << what << ": " << frame->display->GetValue().utf8_str().data()
                                   << " at " << d.points << " points";
        EXPECT_GE(d.left, 0) << what;
        EXPECT_LE(d.left + d.width, d.area) << what;
    }

    std::unique_ptr<Probe> frame;
};

}  // namespace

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
// scale anew, at the largest size it fits in.
TEST_F(TextScaleTest, FollowsAChangeOfTheScale)
{
    GtkSettings* settings = gtk_settings_get_default();
    int dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    run("9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =");
    const DrawnText before = settled();
    const double scale = resolution(frame->display) / 96;

    g_object_set(settings, "gtk-xft-dpi", dpi * 3 / 2, nullptr);
    EXPECT_TRUE(yieldUntil([&] { return resolution(frame->display) / 96 > scale * 1.4; }));
    const DrawnText larger = [&] {
        yieldUntil([&] { return frame->display->GetFont().GetPointSize() < before.points; });
        return settled();
    }();
    EXPECT_LT(larger.points, before.points) << "the display did not follow the larger scale";
    EXPECT_LE(larger.width, larger.area);

    g_object_set(settings, "gtk-xft-dpi", dpi, nullptr);
    yieldUntil([&] { return frame->display->GetFont().GetPointSize() == before.points; });
    EXPECT_EQ(before.points, settled().points) << "the display did not grow back";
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
            told += event.GetEventType() == wxEVT_SYS_COLOUR_CHANGED;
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
