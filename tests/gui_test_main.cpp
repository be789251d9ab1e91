// Starts the toolkit once for the whole test program, then runs the tests in it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs at build time, where there may be no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit did not start: no display? run under xvfb-run\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    int failed;
    {
        // The tests run outside any main loop, so one is made active for them: on Windows
        // wxYield() dispatches the queued window messages (real clicks and key presses among
        // them) only through the active loop, and without one it leaves them all queued.
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        failed = RUN_ALL_TESTS();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return failed;
}
