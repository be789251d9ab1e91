// The names a screen reader gets for the real Windows program's display and buttons, from
// outside, through each control's accessibility interface (the IAccessible that
// AccessibleObjectFromWindow gives a screen reader), in the language of the user's display: the
// column of spoken_names.txt for LANGUAGE, for the display and then each button in Tab order.
// Usage: windows_names_test Calquo.exe spoken_names.txt LANGUAGE
#include "win32_window.h"

#include <windows.h>

#include <initguid.h>  // the interface's id defined here: the import library's is no datum
#include <oleacc.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void fail(const std::string& what)
{
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

std::string utf8(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

// The column of the table for language, in UTF-8; empty where the table has no such column.
std::vector<std::string> namesIn(const char* path, const std::string& language)
{
    std::ifstream table(path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            row.push_back(field);
        rows.push_back(row);
    }
    std::vector<std::string> names;
    for (std::size_t column = 0; !rows.empty() && column < rows[0].size(); ++column)
        if (rows[0][column] == language)
            for (std::size_t row = 1; row < rows.size(); ++row)
                names.push_back(column < rows[row].size() ? rows[row][column] : "");
    return names;
}

// What a screen reader gets as the control's name; "(no name)" where it gets none.
std::string accessibleName(HWND control)
{
    IAccessible* accessible = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(found) || accessible == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "(no accessible object: 0x%08lx)", found);
        return text;
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT got = accessible->get_accName(self, &name);
    accessible->Release();
    if (got != S_OK || name == nullptr)
        return "(no name)";
    const std::string text = utf8(std::wstring(name, SysStringLen(name)));
    SysFreeString(name);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s Calquo.exe spoken_names.txt LANGUAGE\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> expected = namesIn(argv[2], argv[3]);
    if (expected.empty()) {
        std::printf("FAIL: %s has no names in %s\n", argv[2], argv[3]);
        return 1;
    }
    CoInitialize(nullptr);
    PROCESS_INFORMATION program = {};
    if (!startProgram(argv[1], program))
        return 1;
    // Wine takes a few seconds to start a program in a cold prefix; the window's controls are
    // named before it is shown.
    HWND frame = nullptr;
    for (int waited = 0; waited < 60000 && frame == nullptr; waited += 50) {
        frame = findFrame(program.dwProcessId);
        if (frame == nullptr)
            Sleep(50);
    }
    std::vector<std::string> names;
    if (frame == nullptr) {
        fail("the program showed no window titled Calquo");
    } else {
        // The display, then the buttons in the order they were made, which is Tab's.
        for (HWND control : childrenOf(frame)) {
            names.push_back(accessibleName(control));
            std::printf("%-12s %-8s named \"%s\"\n", utf8(textOf(control)).c_str(), argv[3],
                        names.back().c_str());
        }
        if (names != expected) {
            std::string want, got;
            for (const std::string& name : expected)
                want += " \"" + name + "\"";
            for (const std::string& name : names)
                got += " \"" + name + "\"";
            fail("the names are" + got + ", not" + want);
        }
        PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
        fail("the program did not end within 10 s of its window's closing");
        TerminateProcess(program.hProcess, 1);
    }
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    CoUninitialize();
    if (failures == 0)
        std::printf("PASS\n");
    return failures == 0 ? 0 : 1;
}
