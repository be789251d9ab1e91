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

PendingPaste::~PendingPaste() { window->Unbind(wxEVT_BUTTON, &PendingPaste::clicked, this); }

// The answer may come once the window, and this with it, has gone: it finds out from this
// paste's own guard, not from the window, which is still there while its members go.
void PendingPaste::start(std::function<void(const std::optional<std::string>&)> paste)
{
    pasting = true;
    pasted = std::move(paste);
    requestClipboardText(window, [alive = std::weak_ptr<PendingPaste*>(self)](
                                     const std::optional<std::string>& text) {
        if (const std::shared_ptr<PendingPaste*> pending = alive.lock())
            (*pending)->answered(text);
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

// What waited goes on in its order, until it is all done or a paste among it waits in turn. A
// paste that waited behind this one joins it: it pastes the same answer, or nothing with it,
// without asking the clipboard's owner again, so that a held Ctrl+V waits once, not once per
// repeat. A copy among what waited puts another text on the clipboard: a paste after it asks
// anew.
void PendingPaste::answered(const std::optional<std::string>& text)
{
    pasting = false;
    pasted(text);
    bool joining = true;
    while (!pasting && !waitingInputs.empty()) {
        const Input input = waitingInputs.front();
        waitingInputs.pop_front();
        if (input.clickedId != 0) {
            wxCommandEvent click(wxEVT_BUTTON, input.clickedId);
            click.SetEventObject(window->FindWindow(input.clickedId));
            window->GetEventHandler()->ProcessEvent(click);
        } else if (input.key.kind == KeyCommand::Paste && joining) {
            pasted(text);
        } else {
            joining = joining && input.key.kind != KeyCommand::Copy;
            replay(input.key);
        }
    }
}
