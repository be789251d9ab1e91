// The floor the benchmark measures Calquo against: the smallest wxWidgets program with the
// calculator's controls. One 255x355 frame, a read-only right-aligned text control in a
// 20-point font, and 23 buttons in the same places; digit keys type into the text and
// Backspace removes its last character. Nothing else: no icon, no tooltips, no arithmetic.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

class FloorFrame : public wxFrame {
public:
    FloorFrame();

private:
    void onKey(wxKeyEvent& event);

    wxTextCtrl* text;
};

FloorFrame::FloorFrame()
    : wxFrame(nullptr, wxID_ANY, "Calquo floor", wxDefaultPosition, wxSize(255, 355))
{
    text = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxSize(300, 40),
                          wxTE_READONLY | wxTE_RIGHT);
    text->SetFont(wxFont(20, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));

    static const struct {
        const wchar_t* label;
        int row, column, rowSpan;
    } buttons[] = {
        {L"=", 4, 3, 2},   {L"CLR", 0, 2, 1}, {L"\u232B", 0, 3, 1}, {L"|X|", 0, 0, 1},
        {L"\u221A", 1, 0, 1}, {L"^", 1, 1, 1}, {L"/", 1, 2, 1},     {L"*", 1, 3, 1},
        {L"X!", 0, 1, 1},  {L"7", 2, 0, 1},   {L"8", 2, 1, 1},      {L"9", 2, 2, 1},
        {L"+", 3, 3, 1},   {L"4", 3, 0, 1},   {L"5", 3, 1, 1},      {L"6", 3, 2, 1},
        {L"-", 2, 3, 1},   {L"1", 4, 0, 1},   {L"2", 4, 1, 1},      {L"3", 4, 2, 1},
        {L"+/-", 5, 0, 1}, {L"0", 5, 1, 1},   {L".", 5, 2, 1},
    };
    wxGridBagSizer* grid = new wxGridBagSizer(5, 0);
    for (const auto& b : buttons) {
        wxButton* button = new wxButton(this, wxID_ANY, b.label, wxDefaultPosition,
                                        wxSize(50, b.rowSpan == 2 ? 75 : 30));
        grid->Add(button, wxGBPosition(b.row, b.column), wxGBSpan(b.rowSpan, 1), wxALL, 5);
        button->Bind(wxEVT_KEY_DOWN, &FloorFrame::onKey, this);
    }
    text->Bind(wxEVT_KEY_DOWN, &FloorFrame::onKey, this);
    Bind(wxEVT_KEY_DOWN, &FloorFrame::onKey, this);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 0, wxALL, 5);
    column->Add(grid);
    SetSizer(column);
    Centre();
}

// A digit replaces a lone "0" or is appended; Backspace takes the last character away and
// leaves "0" rather than nothing.
void FloorFrame::onKey(wxKeyEvent& event)
{
    // Keypad digits carry no character, only their key code.
    const int code = event.GetKeyCode();
    wxChar character = event.GetUnicodeKey();
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        character = static_cast<wxChar>('0' + (code - WXK_NUMPAD0));
    const long length = text->GetLastPosition();
    if (character >= '0' && character <= '9') {
        if (text->GetValue() == "0")
            text->SetValue(wxString(character));
        else
            text->AppendText(wxString(character));
    } else if (code == WXK_BACK) {
        if (length <= 1)
            text->SetValue("0");
        else
            text->Remove(length - 1, length);
    }
}

class FloorApp : public wxApp {
public:
    bool OnInit() override
    {
        (new FloorFrame)->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(FloorApp);
