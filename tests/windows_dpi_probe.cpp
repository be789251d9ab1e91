// windows_dpi_probe.dll: reads the running Calquo.exe from inside, for windows_dpi_test (see
// windows_dpi_probe.h). It runs on the program's own thread, as a hook of its message loop that
// the test installs, so it sees the program's fonts and windows as the program draws with them.
#include "windows_dpi_probe.h"

namespace {

using dpi_probe::Control;
using dpi_probe::Report;

// A function of user32 that older systems lack, looked up by name.
template <typename Function>
Function user32(const char* name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT windowDpi(HWND window)
{
    const auto get = user32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    return get ? get(window) : 0;
}

int awarenessOf(HWND window)
{
    const auto context = user32<HANDLE(WINAPI*)(HWND)>("GetWindowDpiAwarenessContext");
    const auto awareness = user32<int(WINAPI*)(HANDLE)>("GetAwarenessFromDpiAwarenessContext");
    return context && awareness ? awareness(context(window)) : -1;
}

int metricAt(int index, UINT dpi)
{
    const auto get = user32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return get && dpi ? get(index, dpi) : GetSystemMetrics(index);
}

SIZE iconSize(HICON icon)
{
    SIZE size{0, 0};
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return size;
    BITMAP bitmap{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        size = {bitmap.bmWidth, bitmap.bmHeight};
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bitmap, &bitmap)) {
        size = {bitmap.bmWidth, bitmap.bmHeight / 2};  // the mask above the image
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

RECT inFrame(HWND frame, HWND from, RECT rect)
{
    MapWindowPoints(from, frame, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void copy(wchar_t* to, size_t size, const wchar_t* from)
{
    lstrcpynW(to, from, static_cast<int>(size));
}

void readControl(HWND frame, HWND window, Control& control)
{
    GetClassNameW(window, control.className, 32);
    wchar_t text[1024] = {};
    const int length = GetWindowTextW(window, text, 1024);
    copy(control.text, 64, text);

    RECT rect;
    GetWindowRect(window, &rect);
    control.rect = inFrame(frame, nullptr, rect);
    GetClientRect(window, &rect);
    control.client = inFrame(frame, window, rect);

    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    copy(control.face, 32, description.lfFaceName);
    control.fontHeight = description.lfHeight;

    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    control.extent = {extent.cx, metrics.tmHeight};
    WORD glyphs[1024];
    control.missingGlyphs = 0;
    if (length > 0 && GetGlyphIndicesW(dc, text, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) !=
                          GDI_ERROR) {
        for (int i = 0; i < length; ++i)
            control.missingGlyphs += glyphs[i] == 0xffff;
    }
    SelectObject(dc, previous);
    ReleaseDC(window, dc);

    if (lstrcmpiW(control.className, L"Edit") == 0) {
        RECT format{};
        SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        control.format = inFrame(frame, window, format);
        const LRESULT first = SendMessageW(window, EM_POSFROMCHAR, 0, 0);
        POINT at{static_cast<short>(LOWORD(first)), static_cast<short>(HIWORD(first))};
        MapWindowPoints(window, frame, &at, 1);
        control.firstCharacter = at;
    }
}

void readWindow(HWND frame, Report& report)
{
    report.dpi = windowDpi(frame);
    HDC screen = GetDC(nullptr);
    report.screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    report.awareness = awarenessOf(frame);
    GetWindowRect(frame, &report.frame);
    RECT client;
    GetClientRect(frame, &client);
    report.client = {client.right, client.bottom};

    // The window is drawn before it is read: its pixels are what it painted.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN |
                                              RDW_UPDATENOW | RDW_ERASENOW);
    HDC dc = GetDC(frame);
    report.background[0] = GetPixel(dc, 2, 2);
    report.background[1] = GetPixel(dc, client.right - 3, client.bottom - 3);
    ReleaseDC(frame, dc);
    report.dialogColour = GetSysColor(COLOR_BTNFACE);

    const UINT dpi = report.dpi ? report.dpi : report.screenDpi;
    const auto icon = [&](WPARAM which) {
        return iconSize(reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, which, 0)));
    };
    report.smallIcon = icon(ICON_SMALL);
    report.bigIcon = icon(ICON_BIG);
    report.smallIconAsked = {metricAt(SM_CXSMICON, dpi), metricAt(SM_CYSMICON, dpi)};
    report.bigIconAsked = {metricAt(SM_CXICON, dpi), metricAt(SM_CYICON, dpi)};

    report.controlCount = 0;
    for (HWND child = GetWindow(frame, GW_CHILD); child && report.controlCount < 32;
         child = GetWindow(child, GW_HWNDNEXT))
        readControl(frame, child, report.controls[report.controlCount++]);
}

// The window, told its DPI changed to the one asked, as when it moves to a monitor of that DPI: it
// is offered its rectangle scaled by the change, about its centre. The DPI it had is the one of
// the last change sent, or the window's own.
void changeDpi(HWND frame, UINT dpi)
{
    static UINT current = 0;
    if (current == 0)
        current = windowDpi(frame);
    RECT rect;
    GetWindowRect(frame, &rect);
    const LONG width = MulDiv(rect.right - rect.left, dpi, current);
    const LONG height = MulDiv(rect.bottom - rect.top, dpi, current);
    const LONG x = (rect.left + rect.right - width) / 2;
    const LONG y = (rect.top + rect.bottom - height) / 2;
    RECT suggested{x, y, x + width, y + height};
    current = dpi;
    SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Windows' text size set as its setting sets it. It is done from inside the program, whose own
// reading of the system's settings is then the one changed.
void changeTextSize(DWORD percent)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key, L"TextScaleFactor", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&percent), sizeof percent);
        RegCloseKey(key);
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    static LONG usualHeight = 0;
    if (usualHeight == 0)
        usualHeight = metrics.lfMessageFont.lfHeight;
    metrics.lfMessageFont.lfHeight = MulDiv(usualHeight, static_cast<int>(percent), 100);
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics,
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

void answer(HWND frame, WPARAM request, LPARAM argument)
{
    wchar_t name[64];
    dpi_probe::name(name, L"report", GetCurrentProcessId());
    HANDLE memory = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    dpi_probe::name(name, L"done", GetCurrentProcessId());
    HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (memory == nullptr || done == nullptr)
        return;
    auto* report =
        static_cast<Report*>(MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, sizeof(Report)));
    if (report != nullptr) {
        if (request == dpi_probe::kChangeDpi)
            changeDpi(frame, static_cast<UINT>(argument));
        if (request == dpi_probe::kChangeTextSize)
            changeTextSize(static_cast<DWORD>(argument));
        readWindow(frame, *report);
        report->ready = 1;
        UnmapViewOfFile(report);
    }
    SetEvent(done);
    CloseHandle(done);
    CloseHandle(memory);
}

}  // namespace

// The hook: the probe's message is answered and taken out of the program's way.
extern "C" __declspec(dllexport) LRESULT CALLBACK probeGetMessage(int code, WPARAM removed,
                                                                  LPARAM data)
{
    static UINT message = 0;
    if (message == 0)
        message = RegisterWindowMessageW(dpi_probe::kMessageName);
    auto* msg = reinterpret_cast<MSG*>(data);
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == message) {
        answer(msg->hwnd, msg->wParam, msg->lParam);
        msg->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, removed, data);
}
