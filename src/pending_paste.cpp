#include "pending_paste.h"

#include <wx/event.h>

#include <utility>

// A click reaches the window's handlers here before its event table, which is left the click to
// handle when no paste waits.
PendingPaste::PendingPaste(wxWindow* window, std::function<void(const KeyCommand&)> replay)
    : window(window), replay(std::move(replay))
{
    window->Bind(wxEVT_BUTTON, &PendingPaste::clicked, this);
}

void PendingPaste::start(std::function<void(const std::optional<std::string>&)> pasted)
{
    pasting = true;
    const wxWeakRef<wxWindow> alive(window);
    requestClipboardText(window, [this, alive, pasted = std::move(pasted)](
                                     const std::optional<std::string>& text) {
        if (alive)
            answered(text, pasted);
    });
}

bool PendingPaste::keeps(const KeyCommand& key)
{
    if (pasting)
        waitingInputs.push_back({key});
    return pasting;
}

void PendingPaste::clicked(wxCommandEvent& event)
{
    if (pasting)
        waitingInputs.push_back({{}, event.GetId()});
    else
        event.Skip();
}

// What waited goes on in its order, until it is all done or a paste among it waits in turn.
void PendingPaste::answered(const std::optional<std::string>& text,
                            const std::function<void(const std::optional<std::string>&)>& pasted)
{
    pasting = false;
    pasted(text);
    while (!pasting && !waitingInputs.empty()) {
        const Input input = waitingInputs.front();
        waitingInputs.pop_front();
        if (input.clickedId == 0) {
            replay(input.key);
            continue;
        }
        wxCommandEvent click(wxEVT_BUTTON, input.clickedId);
        click.SetEventObject(window->FindWindow(input.clickedId));
        window->GetEventHandler()->ProcessEvent(click);
    }
}
