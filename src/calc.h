// The application object: starts the calculator window.
#pragma once

#include <wx/app.h>

class App : public wxApp {
public:
    ~App() override;
    bool OnInit() override;
};

wxDECLARE_APP(App);
