// A paste that waits for the clipboard's answer, and what the user does meanwhile: the keys and
// the clicks on buttons wait behind it in their order, each as what it did when it came, and go
// on once the paste is over.
#pragma once

#include "platform.h"

#include <wx/window.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class PendingPaste {
public:
    // Pastes into window, whose keys replay hands back as what they do, and whose clicks on buttons
    // go back through its event handling.
    PendingPaste(wxWindow* window, std::function<void(const KeyCommand&)> replay);
    // Hands the window's clicks back to it; an answer that comes after is dropped.
    ~PendingPaste();
    PendingPaste(const PendingPaste&) = delete;
    PendingPaste& operator=(const PendingPaste&) = delete;

    // Asks the clipboard for its text and hands it to pasted (nothing where it holds none, or its
    // owner has not answered in time), then what waited behind the paste.
    void start(std::function<void(const std::optional<std::string>&)> pasted);

    // Whether a key pressed now waits behind a paste; it is kept if so.
    bool keeps(const KeyCommand& key);

    // Whether a paste still waits for the clipboard's answer.
    bool waiting() const { return pasting; }

private:
    // A key, as what it does, or a click on the button with the id given.
    struct Input {
        KeyCommand key;
        int clickedId = 0;
    };

    void clicked(wxCommandEvent& event);
    void answered(const std::optional<std::string>& text);

    wxWindow* const window;
    const std::function<void(const KeyCommand&)> replay;
    std::function<void(const std::optional<std::string>&)> pasted;  // the waiting paste's
    bool pasting = false;
    std::deque<Input> waitingInputs;
    // What an answer finds to tell whether this paste is still there: it holds it weakly.
    const std::shared_ptr<PendingPaste*> self = std::make_shared<PendingPaste*>(this);
};
