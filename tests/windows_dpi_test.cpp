// Calquo.exe at a display scale: starts the program and reads it from inside through
// windows_dpi_probe.dll (see windows_dpi_probe.h), then checks that at the DPI it is given
//   - the window knows that DPI and is aware of it per monitor;
//   - the frame's size and every control's rectangle are the ones of 96 DPI scaled, within a pixel;
//   - every label is drawn whole inside its button, in a font that has a glyph for each of its
//     characters, the font of the dialog (the system's message font) wherever that has them;
//   - the display's text is drawn whole inside the display: at rest, a 21-character result, a
//     30-digit entry and that entry negative; at rest in its full 20 points at that DPI;
//   - the frame's background is the system's dialog colour;
//   - the window's icons are the icon group's images nearest the sizes the DPI asks for;
// and, given --change, that a change of DPI (the message Windows sends a window moved to a
// monitor of another scale) lays the window out at the new scale, its display fitting its text
// there, and the change back lays it out as it was.
// At a text size larger than 100 % (Windows' "Make text bigger"), which --text-size names as
// wine_dpi_test.sh gave it to the prefix, every size is also scaled by the text size, and the
// display's 20 points grow with it. Given --text-change, the text size is changed while the
// program runs, as the setting does, and back: the window is laid out at each, as it was at the
// end.
// wine_dpi_test.sh runs it under Wine at each DPI of its table. It prints what it measures, as a
// row of the table the README gives, and every check that fails.
// Given --hold, it leaves the window showing the 21-character result, prints "holding" and waits
// until the file named exists (wine_dpi_test.sh takes a screenshot meanwhile).
// Usage: windows_dpi_test Calquo.exe windows_dpi_probe.dll DPI [--change DPI] [--hold FILE]
//                         [--text-size PERCENT] [--text-change PERCENT]
#include "win32_window.h"
#include "windows_dpi_probe.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using dpi_probe::Control;
using dpi_probe::Report;

int failures = 0;
std::string stage;  // what is being checked, for the failures' messages
int textSize = 100;  // Windows' text size the window is checked at, in percent

void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char* format, ...)
{
    std::printf("FAIL: %s: ", stage.c_str());
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    ++failures;
}

std::string utf8(const wchar_t* text)
{
    char out[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

// --- the layout of 96 DPI ---------------------------------------------------------------------

// The frame at 96 DPI, and its client area there (the frame less Windows' borders and title bar).
constexpr SIZE kFrame96{255, 355};
constexpr LONG kClientWidth96 = 247;

// The buttons by their labels, at their rows and columns of the grid: at 96 DPI each is 50x30 at
// (5 + 60 * column, 55 + 45 * row), "=" 75 high.
const struct Button {
    const wchar_t* label;
    int row, column, rowSpan;
} kButtons[] = {
    {L"|X|", 0, 0, 1}, {L"X!", 0, 1, 1}, {L"CLR", 0, 2, 1}, {L"\u232B", 0, 3, 1},
    {L"\u221A", 1, 0, 1}, {L"^", 1, 1, 1}, {L"/", 1, 2, 1}, {L"*", 1, 3, 1},
    {L"7", 2, 0, 1}, {L"8", 2, 1, 1}, {L"9", 2, 2, 1}, {L"-", 2, 3, 1},
    {L"4", 3, 0, 1}, {L"5", 3, 1, 1}, {L"6", 3, 2, 1}, {L"+", 3, 3, 1},
    {L"1", 4, 0, 1}, {L"2", 4, 1, 1}, {L"3", 4, 2, 1}, {L"=", 4, 3, 2},
    {L"+/-", 5, 0, 1}, {L"0", 5, 1, 1}, {L".", 5, 2, 1},
};

RECT rect96(const Button& b)
{
    const LONG left = 5 + 60 * b.column, top = 55 + 45 * b.row;
    return {left, top, left + 50, top + (b.rowSpan == 2 ? 75 : 30)};
}

// The display fills the top of the client area less a margin of 5, 40 high. Its width follows
// the client area's, which is the frame's less the system's borders; Wine draws the borders of a
// window of any DPI as thick as at 96 DPI, or near it, not scaled.
constexpr RECT kDisplay96{5, 5, kClientWidth96 - 5, 45};

// The icon group's images.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// --- talking to the probe ---------------------------------------------------------------------

struct Program {
    PROCESS_INFORMATION process{};
    HWND frame = nullptr;
    HANDLE memory = nullptr;
    HANDLE done = nullptr;
    Report* report = nullptr;
    UINT message = 0;
    HHOOK hook = nullptr;
};

HWND child(HWND frame, const wchar_t* className, const wchar_t* text)
{
    for (HWND window = GetWindow(frame, GW_CHILD); window;
         window = GetWindow(window, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (_wcsicmp(name, className) == 0 && (text == nullptr || textOf(window) == text))
            return window;
    }
    return nullptr;
}

// Asks the probe for a report, after a change of DPI when one is given.
bool ask(Program& program, dpi_probe::Request request, UINT dpi = 0)
{
    ZeroMemory(program.report, sizeof(Report));
    ResetEvent(program.done);
    PostMessageW(program.frame, program.message, request, dpi);
    if (WaitForSingleObject(program.done, 20000) != WAIT_OBJECT_0 || !program.report->ready) {
        fail("the probe did not answer");
        return false;
    }
    return true;
}

// Clicks the buttons of a script ("9 * 9 =") as a screen reader's default action does and waits
// until the display shows what it should.
void run(Program& program, const wchar_t* keys, const wchar_t* shown)
{
    std::wstring script(keys);
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find(L' ', at);
        if (end == std::wstring::npos)
            end = script.size();
        const std::wstring label = script.substr(at, end - at);
        at = end + 1;
        if (HWND button = child(program.frame, L"Button", label.c_str()))
            SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        else
            fail("no button labelled %s", utf8(label.c_str()).c_str());
    }
    HWND display = child(program.frame, L"Edit", nullptr);
    for (int i = 0; i < 500 && textOf(display) != shown; ++i)
        Sleep(10);
    if (textOf(display) != shown)
        fail("the display shows [%s], not [%s]", utf8(textOf(display).c_str()).c_str(),
             utf8(shown).c_str());
}

// --- the checks -------------------------------------------------------------------------------

const Control* find(const Report& report, const wchar_t* className, const wchar_t* text)
{
    for (int i = 0; i < report.controlCount; ++i) {
        const Control& c = report.controls[i];
        if (_wcsicmp(c.className, className) == 0 && (text == nullptr || wcscmp(c.text, text) == 0))
            return &c;
    }
    return nullptr;
}

// A rectangle of 96 DPI, scaled to the DPI, edge by edge, within a pixel; its right edge the given
// distance from the right of the client area, if one is given.
void expectScaled(const char* what, const RECT& at96, const RECT& actual, UINT dpi,
                  LONG clientWidth = 0)
{
    const double scale = dpi / 96.0 * textSize / 100.0;
    const double want[4] = {
        at96.left * scale, at96.top * scale,
        clientWidth ? clientWidth - (kClientWidth96 - at96.right) * scale : at96.right * scale,
        at96.bottom * scale};
    const LONG got[4] = {actual.left, actual.top, actual.right, actual.bottom};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(got[i] - want[i]) > 1.0) {
            fail("%s at (%ld,%ld) %ldx%ld, not (%.1f,%.1f) %.1fx%.1f", what, actual.left,
                 actual.top, actual.right - actual.left, actual.bottom - actual.top, want[0],
                 want[1], want[2] - want[0], want[3] - want[1]);
            return;
        }
    }
}

// Whether the font of the dialog, at the size the buttons have it, has a glyph for every character
// of a text; checked here, in this program, as the probe does in the calculator.
bool dialogFontHasGlyphs(const wchar_t* face, LONG height, const wchar_t* text)
{
    LOGFONTW description{};
    description.lfHeight = height;
    description.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    WORD glyphs[64];
    const int length = lstrlenW(text);
    bool whole =
        GetGlyphIndicesW(dc, text, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    for (int i = 0; i < length; ++i)
        whole = whole && glyphs[i] != 0xffff;
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return whole;
}

// The first font family of the system that has a glyph for every character of a text, or "none".
std::string familyWithGlyphs(const wchar_t* text)
{
    struct Search {
        const wchar_t* text;
        std::string found = "none";
    } search{text};
    HDC dc = GetDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc, &all,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
            auto* search = reinterpret_cast<Search*>(data);
            if (!dialogFontHasGlyphs(font->lfFaceName, -11, search->text))
                return 1;
            search->found = utf8(font->lfFaceName);
            return 0;
        },
        reinterpret_cast<LPARAM>(&search), 0);
    ReleaseDC(nullptr, dc);
    return search.found;
}

int nearestIcon(LONG asked)
{
    for (int size : kIconSizes)
        if (size >= asked)
            return size;
    return kIconSizes[5];
}

void checkWindow(const Report& report, UINT dpi, bool systemDpi)
{
    // Under a DPI change sent by the test, the system goes on giving the window its own DPI.
    if (systemDpi && report.dpi != dpi)
        fail("the window's DPI is %u, not %u", report.dpi, dpi);
    if (report.awareness != 2)
        fail("the window is not DPI aware per monitor (awareness %d)", report.awareness);
    const RECT frame{0, 0, report.frame.right - report.frame.left,
                     report.frame.bottom - report.frame.top};
    expectScaled("the frame", {0, 0, kFrame96.cx, kFrame96.cy}, frame, dpi);

    for (COLORREF pixel : report.background) {
        if (pixel != report.dialogColour)
            fail("the window's background is #%06lx, not the dialog colour #%06lx",
                 static_cast<unsigned long>(pixel),
                 static_cast<unsigned long>(report.dialogColour));
    }
    if (systemDpi) {
        const SIZE want[2] = {{nearestIcon(report.smallIconAsked.cx), 0},
                              {nearestIcon(report.bigIconAsked.cx), 0}};
        const SIZE got[2] = {report.smallIcon, report.bigIcon};
        const SIZE asked[2] = {report.smallIconAsked, report.bigIconAsked};
        const char* names[2] = {"small", "big"};
        for (int i = 0; i < 2; ++i) {
            if (got[i].cx != want[i].cx || got[i].cy != want[i].cx)
                fail("the %s icon is %ldx%ld, not the icon group's %ldx%ld nearest the %ldx%ld "
                     "asked",
                     names[i], got[i].cx, got[i].cy, want[i].cx, want[i].cx, asked[i].cx,
                     asked[i].cy);
        }
    }

    // The dialog font is the one most buttons have.
    const Control* clr = find(report, L"Button", L"CLR");
    for (const Button& b : kButtons) {
        const Control* c = find(report, L"Button", b.label);
        const std::string label = "the button " + utf8(b.label);
        if (c == nullptr) {
            fail("%s is missing", label.c_str());
            continue;
        }
        expectScaled(label.c_str(), rect96(b), c->rect, dpi);
        if (c->missingGlyphs != 0)
            fail("%s is drawn in %s, which has no glyph for %d of its characters (a font of the "
                 "system that has them all: %s)",
                 label.c_str(), utf8(c->face).c_str(), c->missingGlyphs,
                 familyWithGlyphs(b.label).c_str());
        if (clr != nullptr && dialogFontHasGlyphs(clr->face, clr->fontHeight, b.label) &&
            wcscmp(c->face, clr->face) != 0)
            fail("%s is drawn in %s, though the dialog's font %s has its glyphs", label.c_str(),
                 utf8(c->face).c_str(), utf8(clr->face).c_str());
        // Inside the button's raised edge, 2 pixels at 96 DPI.
        const LONG edge = MulDiv(2, dpi, 96);
        const LONG width = c->client.right - c->client.left - 2 * edge;
        const LONG height = c->client.bottom - c->client.top - 2 * edge;
        if (c->extent.cx > width || c->extent.cy > height)
            fail("%s's label is %ldx%ld, larger than the %ldx%ld inside its edge", label.c_str(),
                 c->extent.cx, c->extent.cy, width, height);
    }
}

// The display's text, drawn whole inside the display; at rest, in 20 points at the DPI.
void checkDisplay(const Report& report, UINT dpi, bool atRest)
{
    const Control* d = find(report, L"Edit", nullptr);
    if (d == nullptr) {
        fail("the window has no display");
        return;
    }
    expectScaled("the display", kDisplay96, d->rect, dpi, report.client.cx);
    if (d->missingGlyphs != 0)
        fail("the display's font %s has no glyph for %d characters", utf8(d->face).c_str(),
             d->missingGlyphs);
    if (d->firstCharacter.x < d->format.left ||
        d->firstCharacter.x + d->extent.cx > d->format.right)
        fail("the text, %ld wide, is drawn from %ld in a text area from %ld to %ld",
             d->extent.cx, d->firstCharacter.x, d->format.left, d->format.right);
    if (d->extent.cy > d->client.bottom - d->client.top || d->client.top < d->rect.top ||
        d->client.bottom > d->rect.bottom)
        fail("its line, %ld high, is drawn in %ld pixels of a display %ld high", d->extent.cy,
             d->client.bottom - d->client.top, d->rect.bottom - d->rect.top);
    const int points = (20 * textSize + 50) / 100;
    if (atRest && d->fontHeight != -MulDiv(points, dpi, 72))
        fail("its font is %ld pixels high, not the %d of %d points", -d->fontHeight,
             MulDiv(points, dpi, 72), points);
}

// The window back at the scale it started at, after a change and back: its frame the size it
// had, every control where it was and in its font.
void expectAsAtStart(const Report& start, const Report& back)
{
    if (back.frame.right - back.frame.left != start.frame.right - start.frame.left ||
        back.frame.bottom - back.frame.top != start.frame.bottom - start.frame.top)
        fail("the frame is not the size it had");
    for (int i = 0; i < back.controlCount && i < start.controlCount; ++i) {
        const RECT& a = start.controls[i].rect;
        const RECT& b = back.controls[i].rect;
        if (!EqualRect(&a, &b) || start.controls[i].fontHeight != back.controls[i].fontHeight)
            fail("%s is not where it was, or not in its font", utf8(back.controls[i].text).c_str());
    }
}

// One row of the table of scales: the frame, the client area, the display, a button, and the
// display after 99999999 * 99999999 =.
void printRow(UINT dpi, const Report& atRest, const Report& result)
{
    const Control* d = find(atRest, L"Edit", nullptr);
    const Control* b = find(atRest, L"Button", L"7");
    const Control* r = find(result, L"Edit", nullptr);
    if (!d || !b || !r)
        return;
    std::printf("| %u | %ldx%ld | %ldx%ld | %ldx%ld | %ldx%ld | %s: %ld of %ld pixels wide, line "
                "%ld in %ld |\n",
                dpi, atRest.frame.right - atRest.frame.left, atRest.frame.bottom - atRest.frame.top,
                atRest.client.cx, atRest.client.cy, d->rect.right - d->rect.left,
                d->rect.bottom - d->rect.top, b->rect.right - b->rect.left,
                b->rect.bottom - b->rect.top, utf8(r->text).c_str(), r->extent.cx,
                r->format.right - r->format.left, r->extent.cy, r->client.bottom - r->client.top);
}

void printControls(const Report& report)
{
    for (int i = 0; i < report.controlCount; ++i) {
        const Control& c = report.controls[i];
        std::printf("  %-6s %-8s (%ld,%ld) %ldx%ld  %s %ld: text %ldx%ld, %d missing\n",
                    utf8(c.className).c_str(), utf8(c.text).substr(0, 8).c_str(), c.rect.left,
                    c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top,
                    utf8(c.face).c_str(), c.fontHeight, c.extent.cx, c.extent.cy, c.missingGlyphs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    UINT changeTo = 0;
    int textChange = 0;
    const char* hold = nullptr;
    bool usage = argc < 4 || argc % 2 != 0;
    for (int i = 4; !usage && i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--change")
            changeTo = std::atoi(argv[i + 1]);
        else if (std::string(argv[i]) == "--hold")
            hold = argv[i + 1];
        else if (std::string(argv[i]) == "--text-size")
            textSize = std::atoi(argv[i + 1]);
        else if (std::string(argv[i]) == "--text-change")
            textChange = std::atoi(argv[i + 1]);
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: %s Calquo.exe windows_dpi_probe.dll DPI [--change DPI] "
                             "[--hold FILE] [--text-size PERCENT] [--text-change PERCENT]\n",
                     argv[0]);
        return 2;
    }
    const UINT dpi = std::atoi(argv[3]);
    setvbuf(stdout, nullptr, _IONBF, 0);

    Program program;
    if (!startProgram(argv[1], program.process))
        return 1;
    wchar_t name[64];
    dpi_probe::name(name, L"report", program.process.dwProcessId);
    program.memory = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(Report), name);
    dpi_probe::name(name, L"done", program.process.dwProcessId);
    program.done = CreateEventW(nullptr, TRUE, FALSE, name);
    program.report = static_cast<Report*>(
        MapViewOfFile(program.memory, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Report)));
    program.message = RegisterWindowMessageW(dpi_probe::kMessageName);

    stage = "at start";
    // Wine takes a few seconds to start a program in a cold prefix.
    for (int i = 0; i < 600 && !(program.frame = findFrame(program.process.dwProcessId)); ++i)
        Sleep(100);
    HMODULE probe = LoadLibraryA(argv[2]);
    const auto hookProc = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                      GetProcAddress(probe, "probeGetMessage")))
                                : nullptr;
    if (program.frame == nullptr) {
        fail("the program showed no window titled Calquo");
    } else if (hookProc == nullptr) {
        fail("no probe in %s", argv[2]);
    } else {
        program.hook = SetWindowsHookExW(WH_GETMESSAGE, hookProc, probe,
                                         GetWindowThreadProcessId(program.frame, nullptr));
        if (program.hook == nullptr)
            fail("could not hook the program (error %lu)", GetLastError());
    }

    Report start{}, result{};
    if (program.hook != nullptr && ask(program, dpi_probe::kReport)) {
        start = *program.report;
        std::printf("at %u DPI (the window's %u, its screen's %u, awareness %d), text size %d %%, "
                    "at rest:\n", dpi, start.dpi, start.screenDpi, start.awareness, textSize);
        printControls(start);
        checkWindow(start, dpi, true);
        checkDisplay(start, dpi, true);

        const struct {
            const char* label;
            const wchar_t* keys;
            const wchar_t* shown;
        } kTexts[] = {
            {"a short number", L"CLR 1 2 + 3 =", L"15.0000"},
            {"a 21-character result", L"CLR 9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =",
             L"9999999800000000.0000"},
            {"a 30-digit entry",
             L"CLR 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0",
             L"123456789012345678901234567890"},
            {"the 30-digit entry negative", L"+/-", L"-123456789012345678901234567890"},
        };
        for (const auto& text : kTexts) {
            stage = std::string(text.label) + " at " + std::to_string(dpi) + " DPI";
            run(program, text.keys, text.shown);
            if (!ask(program, dpi_probe::kReport))
                break;
            checkDisplay(*program.report, dpi, false);
            if (wcscmp(text.shown, L"9999999800000000.0000") == 0)
                result = *program.report;
        }
        printRow(dpi, start, result);

        if (changeTo != 0) {
            // To the other DPI and back: the layout follows each change, and the display fits its
            // text at the new scale.
            stage = "moved to " + std::to_string(changeTo) + " DPI";
            run(program, L"CLR", L"0");
            if (ask(program, dpi_probe::kChangeDpi, changeTo)) {
                std::printf("moved to %u DPI:\n", changeTo);
                printControls(*program.report);
                checkWindow(*program.report, changeTo, false);
                checkDisplay(*program.report, changeTo, true);
                for (const auto& text : kTexts) {
                    stage = std::string(text.label) + " moved to " + std::to_string(changeTo) +
                            " DPI";
                    run(program, text.keys, text.shown);
                    if (!ask(program, dpi_probe::kReport))
                        break;
                    checkDisplay(*program.report, changeTo, false);
                }
                // The font the display takes back at rest is made for the new DPI too.
                stage = "at rest again, moved to " + std::to_string(changeTo) + " DPI";
                run(program, L"CLR", L"0");
                if (ask(program, dpi_probe::kReport))
                    checkDisplay(*program.report, changeTo, true);
            }
            stage = "moved back to " + std::to_string(dpi) + " DPI";
            run(program, L"CLR", L"0");
            if (ask(program, dpi_probe::kChangeDpi, dpi)) {
                const Report& back = *program.report;
                checkWindow(back, dpi, true);
                checkDisplay(back, dpi, true);
                expectAsAtStart(start, back);
            }
        }

        if (textChange != 0) {
            // To the other text size and back. The window follows a change once it has handled
            // what it was told of it: the test waits until its frame has the new height.
            const int startSize = textSize;
            const auto changeTextSize = [&](int percent) {
                run(program, L"CLR", L"0");
                if (!ask(program, dpi_probe::kChangeTextSize, percent))
                    return false;
                textSize = percent;
                const double height = kFrame96.cy * dpi / 96.0 * percent / 100.0;
                for (int i = 0; i < 500; ++i) {
                    if (!ask(program, dpi_probe::kReport))
                        return false;
                    const Report& r = *program.report;
                    if (std::abs(r.frame.bottom - r.frame.top - height) <= 1.0)
                        break;
                    Sleep(10);
                }
                return true;
            };
            stage = "the text size changed to " + std::to_string(textChange) + " %";
            if (changeTextSize(textChange)) {
                std::printf("the text size changed to %d %%:\n", textChange);
                printControls(*program.report);
                checkWindow(*program.report, dpi, true);
                checkDisplay(*program.report, dpi, true);
                for (const auto& text : kTexts) {
                    stage = std::string(text.label) + " at a text size of " +
                            std::to_string(textChange) + " %";
                    run(program, text.keys, text.shown);
                    if (!ask(program, dpi_probe::kReport))
                        break;
                    checkDisplay(*program.report, dpi, false);
                }
            }
            stage = "the text size changed back to " + std::to_string(startSize) + " %";
            if (changeTextSize(startSize)) {
                const Report& back = *program.report;
                checkWindow(back, dpi, true);
                checkDisplay(back, dpi, true);
                expectAsAtStart(start, back);
            }
        }
    }

    if (hold != nullptr && program.frame != nullptr) {
        stage = "held";
        run(program, L"CLR 9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 =", L"9999999800000000.0000");
        std::printf("holding\n");
        for (int i = 0; i < 600 && GetFileAttributesA(hold) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(100);
    }

    stage = "at the end";
    if (program.hook != nullptr)
        UnhookWindowsHookEx(program.hook);
    if (program.frame != nullptr)
        PostMessageW(program.frame, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program.process.hProcess, 10000) != WAIT_OBJECT_0) {
        fail("the program did not end when its window was closed");
        TerminateProcess(program.process.hProcess, 1);
    } else {
        DWORD status = 0;
        GetExitCodeProcess(program.process.hProcess, &status);
        if (status != 0)
            fail("the program ended with status %lu", status);
    }
    if (failures != 0) {
        std::printf("FAIL: %d check(s) at %u DPI\n", failures, dpi);
        return 1;
    }
    std::printf("PASS: at %u DPI%s\n", dpi,
                changeTo ? (", and moved to " + std::to_string(changeTo) + " DPI and back").c_str()
                         : "");
    return 0;
}
