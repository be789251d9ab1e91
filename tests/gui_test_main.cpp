// Starts the toolkit once for the whole test program, then runs the tests in it.
#include <gtest/gtest.h>
#include <wx/app.h>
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
    const int failed = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return failed;
}
