// The layer below the toolkit on Windows: what the calculator window asks of the system that the
// toolkit has no call for, or that its Windows build is made without.
#include "platform.h"

#include "languages.h"
#include "system.h"

#include <wx/version.h>

// The code below the toolkit is written for one version and one port of it (the build refuses
// others too, where it can tell).
#if !defined(__WXMSW__)
#error "src/msw/ is written for the Windows port of wxWidgets"
#endif
#if !wxCHECK_VERSION(3, 2, 0) || wxCHECK_VERSION(3, 3, 0)
#error "src/msw/ is written for wxWidgets 3.2"
#endif

#include <wx/display.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <wx/msw/wrapwin.h>

#include <commctrl.h>
// The property service's identifiers are defined here, in the one file that uses them.
#include <initguid.h>
#include <oleacc.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogues.h"  // compiled at build time from po/<language>.po: kCatalogues

// --- keys -------------------------------------------------------------------------------------

namespace {

// The keys the calculator knows besides the digit keys, by their virtual-key codes. The keypad's
// decimal key is VK_DECIMAL whether the layout gives it a point or a comma; VK_SEPARATOR, the
// keypad separator of some keyboards, does nothing.
constexpr struct {
    wxUint32 virtualKey;
    KeyCommand::Kind command;
} kKeyTable[] = {
    {VK_MULTIPLY, KeyCommand::Multiply},
    {VK_ADD, KeyCommand::Add},
    {VK_SUBTRACT, KeyCommand::Subtract},
    {VK_DECIMAL, KeyCommand::Point},
    {VK_DIVIDE, KeyCommand::Divide},
    {VK_BACK, KeyCommand::Backspace},
    {VK_RETURN, KeyCommand::Equals},  // the main and the keypad Enter alike
};

// Windows itself gives a window the keys held with Alt and F10: the window's default handling
// turns Alt+F4 into Close, Alt+Space into its window menu, Alt with a letter into a menu's key,
// F10 into the menu, where no window manager takes them first. Alt is held alone, not as AltGr,
// which Windows reports as Ctrl+Alt; a modifier key pressed by itself is no such key, and a
// press of Alt alone would leave the next keys to the menu. Shift+F10 is the focused control's
// context menu, which is its own handling.
bool isSystemKey(const wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_ALT:
    case WXK_SHIFT:
    case WXK_CONTROL:
        return false;
    case WXK_F10:
        return !event.ControlDown() && !event.ShiftDown();
    default:
        return event.AltDown() && !event.ControlDown();
    }
}

}  // namespace

// The toolkit reports a key's virtual-key code as its raw code. The keypad's digits are
// VK_NUMPAD0 .. VK_NUMPAD9 with Num Lock on, and the digit keys of the main keyboard VK_0 ..
// VK_9 on every layout, whatever it prints on them and with Shift or not: the toolkit reports
// each of those as its digit character.
KeyCommand translateKey(const wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB)
        return {event.ShiftDown() ? KeyCommand::FocusPrevious : KeyCommand::FocusNext};
    const wxUint32 virtualKey = event.GetRawKeyCode();
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return {KeyCommand::Digit, static_cast<char>('0' + (virtualKey - VK_NUMPAD0))};
    const wxChar character = event.GetUnicodeKey();
    if (character >= '0' && character <= '9')
        return {KeyCommand::Digit, static_cast<char>(character)};
    if (const KeyCommand clipboard = clipboardKey(event); clipboard.kind != KeyCommand::None)
        return clipboard;
    for (const auto& key : kKeyTable)
        if (key.virtualKey == virtualKey)
            return {key.command};
    if (isSystemKey(event))
        return {KeyCommand::System};
    return {};
}

// --- the clipboard and the locale's number marks ----------------------------------------------

namespace {

// Another program may have the clipboard open for a moment; it is tried a few times. The
// clipboard is opened for the window given, or for the thread that opens it.
bool openClipboard(HWND window)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(window))
            return true;
        Sleep(5);
    }
    return false;
}

}  // namespace

// The system clipboard, as Unicode text: what other programs paste. The toolkit's own
// clipboard is left out of its Windows build, to keep the executable small.
void setClipboardText(wxWindow* window, const wxString& text)
{
    const std::wstring wide = text.ToStdWstring();
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return;
    void* locked = GlobalLock(memory);
    if (locked == nullptr) {
        GlobalFree(memory);
        return;
    }
    std::memcpy(locked, wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (openClipboard(static_cast<HWND>(window->GetHandle()))) {
        EmptyClipboard();
        if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr)
            memory = nullptr;  // the clipboard owns it now
        CloseClipboard();
    }
    if (memory != nullptr)
        GlobalFree(memory);
}

namespace {

// The clipboard's text, as UTF-8, read with the clipboard open; a text with unpaired surrogates
// has replacement characters in their place. Nothing for a clipboard without text, and for a
// text longer than kClipboardTextMaxBytes, which is measured only as far as the limit and never
// converted: each UTF-16 unit is at least one byte of UTF-8.
std::optional<std::string> clipboardText()
{
    std::optional<std::string> text;
    if (!openClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            const size_t units =
                std::min(GlobalSize(data) / sizeof(wchar_t), kClipboardTextMaxBytes + 1);
            const size_t length = wcsnlen(chars, units);
            if (length <= kClipboardTextMaxBytes) {
                static_assert(3 * kClipboardTextMaxBytes <= INT_MAX);
                std::string utf8(3 * length, '\0');
                const int bytes =
                    length == 0
                        ? 0
                        : WideCharToMultiByte(CP_UTF8, 0, chars, static_cast<int>(length), &utf8[0],
                                              static_cast<int>(utf8.size()), nullptr, nullptr);
                utf8.resize(static_cast<size_t>(bytes));
                if (utf8.size() <= kClipboardTextMaxBytes)
                    text = std::move(utf8);
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A paste from another program is read by a process of its own: the program started again with
// this as its one argument, which reads the clipboard, writes what it read to its standard
// output ("1" and the text, or "0" for none) and ends. The system lets the reader of a text that
// its owner renders when asked (delayed rendering, WM_RENDERFORMAT) wait for the owner as long
// as 30 seconds, the clipboard open all the while, and nothing cuts that wait short but the end
// of the thread waiting: a thread of the program cannot be ended safely (the system's own calls
// hold the process's locks in it), a process can. So the paste that gives up ends its reader, and
// the system closes the clipboard it held: a copy made then lands, and other programs have the
// clipboard again.
const wchar_t kReaderArgument[] = L" --calquo-clipboard-reader";

// What a reader writes at most: the mark and the longest text a paste takes.
constexpr size_t kReaderOutputMaxBytes = 1 + kClipboardTextMaxBytes;

// The reader: the program started with the argument above does nothing else. It is told so as
// the program is loaded, before the toolkit starts.
const struct ClipboardReader {
    ClipboardReader()
    {
        const std::wstring commandLine = GetCommandLineW();
        const size_t length = std::wcslen(kReaderArgument);
        if (commandLine.size() <= length ||
            commandLine.compare(commandLine.size() - length, length, kReaderArgument) != 0)
            return;
        const std::optional<std::string> text = clipboardText();
        const std::string output = text ? "1" + *text : "0";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output.data(), static_cast<DWORD>(output.size()),
                  &written, nullptr);
        ExitProcess(0);
    }
} clipboardReader;

// One read of the clipboard for a paste, shared by the window and the thread that reads: the
// window may go first, the thread may end first, and the last of them frees it. The reader
// process is ended by the window when the paste gives up; the thread reads its output.
struct ClipboardRead {
    HANDLE process = nullptr;  // nullptr when the thread reads the clipboard itself
    HANDLE output = nullptr;
    SRWLOCK lock = SRWLOCK_INIT;
    std::optional<std::string> text;  // what was read, once the thread has told the window

    ClipboardRead() = default;
    ClipboardRead(const ClipboardRead&) = delete;
    ClipboardRead& operator=(const ClipboardRead&) = delete;
    ~ClipboardRead()
    {
        if (process != nullptr)
            CloseHandle(process);
        if (output != nullptr)
            CloseHandle(output);
    }

    // Gives the clipboard back, where the read still holds it: its process ends.
    void giveUp()
    {
        if (process != nullptr)
            TerminateProcess(process, 1);
    }
};

// Starts the reader process for a read; false where it cannot be started. The process inherits
// the pipe's end it writes to; the system shows no busy pointer for it.
bool startReader(ClipboardRead& read)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return false;
        if (length < path.size())
            break;
        path.resize(path.size() * 2);
    }
    std::wstring commandLine = L"\"" + std::wstring(path.data()) + L"\"" + kReaderArgument;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup.hStdOutput = writeEnd;
    PROCESS_INFORMATION started{};
    const bool ok = CreateProcessW(path.data(), &commandLine[0], nullptr, nullptr, TRUE,
                                   CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
    CloseHandle(writeEnd);
    if (!ok) {
        CloseHandle(readEnd);
        return false;
    }
    CloseHandle(started.hThread);
    read.process = started.hProcess;
    read.output = readEnd;
    return true;
}

// What the reader process wrote, no more than a reader writes: nothing for a reader that wrote
// no text, or was ended.
std::optional<std::string> readerOutput(HANDLE output)
{
    std::string written;
    char buffer[1024];
    DWORD count = 0;
    while (written.size() <= kReaderOutputMaxBytes &&
           ReadFile(output, buffer, sizeof buffer, &count, nullptr) && count > 0)
        written.append(buffer, count);
    if (written.empty() || written[0] != '1' || written.size() > kReaderOutputMaxBytes)
        return std::nullopt;
    return written.substr(1);
}

// The pastes a window waits for, by number, kept with its window.
const wchar_t kWaitingPastes[] = L"calquo-waiting-pastes";

struct WaitingPaste {
    std::function<void(const std::optional<std::string>&)> done;
    std::shared_ptr<ClipboardRead> read;
};

struct WaitingPastes {
    unsigned next = 1;
    std::map<unsigned, WaitingPaste> waiting;
};

// The message a reading thread posts the window with the number of its paste, once what it read
// is in the paste's read; a message of the program's own, which no other code of the window
// sends.
UINT clipboardReadMessage()
{
    static const UINT message = RegisterWindowMessageW(L"calquo-clipboard-read");
    return message;
}

// Each paste's wait is a timer of the window, numbered from here.
constexpr UINT_PTR kPasteTimers = 0xca1c0000;

// A paste given up ends its read first, which gives the clipboard back.
void finishPaste(HWND window, WaitingPastes& pastes, unsigned paste,
                 const std::optional<std::string>& text, bool givenUp)
{
    KillTimer(window, kPasteTimers + paste);
    const auto found = pastes.waiting.find(paste);
    if (found == pastes.waiting.end())
        return;  // given up already, or read already
    const WaitingPaste finished = std::move(found->second);
    pastes.waiting.erase(found);
    if (givenUp)
        finished.read->giveUp();
    finished.done(text);
}

LRESULT CALLBACK waitingPastesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data)
{
    auto* pastes = reinterpret_cast<WaitingPastes*>(data);
    if (message != 0 && message == clipboardReadMessage()) {
        const auto paste = static_cast<unsigned>(wParam);
        const auto found = pastes->waiting.find(paste);
        if (found != pastes->waiting.end()) {
            ClipboardRead& read = *found->second.read;
            AcquireSRWLockExclusive(&read.lock);
            const std::optional<std::string> text = std::move(read.text);
            ReleaseSRWLockExclusive(&read.lock);
            finishPaste(window, *pastes, paste, text, false);
        }
        return 0;
    }
    switch (message) {
    case WM_TIMER:
        if (wParam > kPasteTimers && wParam - kPasteTimers < pastes->next) {
            finishPaste(window, *pastes, static_cast<unsigned>(wParam - kPasteTimers), std::nullopt,
                        true);
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // The pastes still waiting give the clipboard back; what their threads read is freed
        // with their reads, by the last to let go of each.
        for (auto& [paste, waiting] : pastes->waiting)
            waiting.read->giveUp();
        RemoveWindowSubclass(window, waitingPastesProc, 0);
        RemovePropW(window, kWaitingPastes);
        delete pastes;
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// A thread of its own reads for a paste, from the reader process or from the clipboard itself,
// and tells the window when it has read; a window that has gone by then is told nothing. No
// exception leaves the thread: a read that fails is one of no text.
struct ReadingThread {
    HWND window;
    unsigned paste;
    std::shared_ptr<ClipboardRead> read;
};

DWORD WINAPI readClipboard(void* data)
{
    const std::unique_ptr<ReadingThread> thread(static_cast<ReadingThread*>(data));
    std::optional<std::string> text;
    try {
        text = thread->read->output ? readerOutput(thread->read->output) : clipboardText();
    } catch (...) {
        text.reset();
    }
    AcquireSRWLockExclusive(&thread->read->lock);
    thread->read->text = std::move(text);
    ReleaseSRWLockExclusive(&thread->read->lock);
    PostMessageW(thread->window, clipboardReadMessage(), thread->paste, 0);
    return 0;
}

// Whether the clipboard holds what the program itself put there, which is there already, never
// rendered late.
bool ownsClipboard()
{
    DWORD process = 0;
    const HWND owner = GetClipboardOwner();
    return owner != nullptr && GetWindowThreadProcessId(owner, &process) != 0 &&
           process == GetCurrentProcessId();
}

}  // namespace

// The paste waits for its read in the window's messages and gives up, as one of no text, when it
// has not been answered in time, ending the reader process. The program's own text is read at
// once by the thread itself, as is any where the reader process cannot be started. Without a
// timer to end the wait the paste is given up at once.
void requestClipboardText(wxWindow* window,
                          std::function<void(const std::optional<std::string>&)> done)
{
    const HWND handle = static_cast<HWND>(window->GetHandle());
    auto* pastes = static_cast<WaitingPastes*>(GetPropW(handle, kWaitingPastes));
    if (pastes == nullptr) {
        pastes = new WaitingPastes;
        SetPropW(handle, kWaitingPastes, pastes);
        SetWindowSubclass(handle, waitingPastesProc, 0, reinterpret_cast<DWORD_PTR>(pastes));
    }
    const unsigned paste = pastes->next++;
    auto read = std::make_shared<ClipboardRead>();
    if (!ownsClipboard())
        startReader(*read);
    pastes->waiting.emplace(paste, WaitingPaste{std::move(done), read});
    if (clipboardReadMessage() == 0 ||
        SetTimer(handle, kPasteTimers + paste, kPasteWaitMs, nullptr) == 0) {
        finishPaste(handle, *pastes, paste, std::nullopt, true);
        return;
    }
    auto* thread = new ReadingThread{handle, paste, read};
    if (const HANDLE started = CreateThread(nullptr, 0, readClipboard, thread, 0, nullptr)) {
        CloseHandle(started);
    } else {
        delete thread;
        finishPaste(handle, *pastes, paste, std::nullopt, true);
    }
}

// The user's own choice of marks in the system's regional settings; the program's C runtime
// locale is not touched.
NumberMarks userNumberMarks()
{
    const auto mark = [](LCTYPE type) {
        wchar_t text[8] = {};
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 8) == 0)
            return std::string();
        return std::string(wxString(text).utf8_str());
    };
    NumberMarks marks{mark(LOCALE_SDECIMAL), mark(LOCALE_STHOUSAND)};
    if (marks.decimal.empty())
        marks.decimal = ".";
    return marks;
}

// --- the user's language ----------------------------------------------------------------------

namespace {

// The catalogue of the user's language, or none for the sources' English. The catalogues are
// compiled into the program as data (the executable is all there is of the program, and its
// resources hold the icon and the manifest alone) and read by the program itself: the toolkit's
// translations would make the executable an eighth larger (some 220 KB).
std::string_view userCatalogue;

}  // namespace

// The user's display languages, the most wanted first (Windows Vista and later keep a list).
void useUserLanguage()
{
    std::vector<std::string> asked;
    ULONG count = 0, length = 0;
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) && length > 0) {
        std::vector<wchar_t> names(length);
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length))
            for (const wchar_t* name = names.data(); *name != L'\0'; name += wcslen(name) + 1)
                asked.push_back(wxString(name).ToStdString());
    }
    std::vector<std::string> available;
    for (const BuiltInCatalogue& catalogue : kCatalogues)
        available.push_back(catalogue.language);
    const std::optional<std::string> chosen = catalogueFor(asked, available);
    for (const BuiltInCatalogue& catalogue : kCatalogues)
        if (chosen == catalogue.language)
            userCatalogue = std::string_view(catalogue.data, catalogue.size);
}

wxString translated(const char* text)
{
    if (const std::optional<std::string_view> translation = catalogueText(userCatalogue, text))
        return wxString::FromUTF8(translation->data(), translation->size());
    return text;
}

// --- screen readers ---------------------------------------------------------------------------

namespace {

// Two identifiers of the accessibility of Windows 8, which the compiler's headers lack or give
// only to programs that require Windows 8: the event a live region raises when what it shows has
// changed, and the UI Automation property that makes a window a live region, with its value for
// changes that are spoken once the screen reader has finished what it is saying.
constexpr DWORD kLiveRegionChangedEvent = 0x8019;
const GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kLiveSettingPolite = 1;

// The system's accessibility property service keeps what it is given for a control's window, and
// screen readers read it there. One service object serves a top-level window for its life, made
// on first use; each control given properties holds it too, until it has cleared them as it goes,
// as the service asks of those who use it. Where there is no service nothing is asked again. Both
// ends are the toolkit's events of a window's destruction, while the window still exists: a
// subclass of each control's window would have every message to it looked up in the window's
// properties first, which under Wine is a call to its server each time.
const wchar_t kPropertyService[] = L"calquo-property-service";
const wchar_t kNoPropertyService[] = L"calquo-no-property-service";
const wchar_t kHoldsPropertyService[] = L"calquo-holds-property-service";
const wchar_t kLiveRegion[] = L"calquo-live-region";

// The service for a control's window, which will clear what it is given as it goes; nullptr
// where there is none.
IAccPropServices* propertyServiceFor(wxWindow* control)
{
    wxWindow* top = wxGetTopLevelParent(control);
    const HWND topWindow = static_cast<HWND>(top->GetHandle());
    auto* services = static_cast<IAccPropServices*>(GetPropW(topWindow, kPropertyService));
    if (services == nullptr) {
        if (GetPropW(topWindow, kNoPropertyService) != nullptr)
            return nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IAccPropServices, reinterpret_cast<void**>(&services))))
            services = nullptr;
        SetPropW(topWindow, services ? kPropertyService : kNoPropertyService,
                 services ? static_cast<HANDLE>(services) : reinterpret_cast<HANDLE>(1));
        top->Bind(wxEVT_DESTROY, [top, topWindow, services](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != top)
                return;
            RemovePropW(topWindow, kPropertyService);
            RemovePropW(topWindow, kNoPropertyService);
            if (services != nullptr)
                services->Release();
        });
        if (services == nullptr)
            return nullptr;
    }
    const HWND window = static_cast<HWND>(control->GetHandle());
    if (GetPropW(window, kHoldsPropertyService) == nullptr) {
        services->AddRef();
        SetPropW(window, kHoldsPropertyService, services);
        control->Bind(wxEVT_DESTROY, [control, window, services](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != control)
                return;
            RemovePropW(window, kHoldsPropertyService);
            RemovePropW(window, kLiveRegion);
            MSAAPROPID given[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION, kLiveSettingProperty};
            services->ClearHwndProps(window, OBJID_CLIENT, CHILDID_SELF, given, 3);
            services->Release();
        });
    }
    return services;
}

// What a control says of itself where the property service keeps nothing (Wine has one whose
// every call fails): the control answers a screen reader's request for its accessible object
// (WM_GETOBJECT) with the system's standard object for it, through a wrapper that gives the name
// and the description the control was given, and what the standard object says for the rest.
// The control's window holds them for its life; an object a screen reader holds keeps them
// after it.
struct OwnProperties {
    std::optional<std::wstring> name, description;
};

class OwnAccessible final : public IAccessible {
public:
    OwnAccessible(IAccessible* standard, std::shared_ptr<const OwnProperties> own)
        : standard(standard), own(std::move(own))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard->QueryInterface(id, object);  // the window it stands for, its children
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return given(own->name, child, name) ? S_OK : standard->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return given(own->description, child, description)
                   ? S_OK
                   : standard->get_accDescription(child, description);
    }

    // The rest as the standard object says it.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        return standard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT which, LCID locale, ITypeInfo** info) override
    {
        return standard->GetTypeInfo(which, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override
    {
        return standard->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* wrong) override
    {
        return standard->Invoke(member, id, locale, flags, parameters, result, exception, wrong);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override
    {
        return standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return standard->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override
    {
        return standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override
    {
        return standard->accSelect(how, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override
    {
        return standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT from, VARIANT* to) override
    {
        return standard->accNavigate(direction, from, to);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        return standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return standard->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard->put_accValue(child, value);
    }

private:
    ~OwnAccessible() { standard->Release(); }

    // The text the control was given for the control itself, into text; false where it was
    // given none.
    static bool given(const std::optional<std::wstring>& own, const VARIANT& child, BSTR* text)
    {
        if (!own || child.vt != VT_I4 || child.lVal != CHILDID_SELF || text == nullptr)
            return false;
        *text = SysAllocStringLen(own->data(), static_cast<UINT>(own->size()));
        return *text != nullptr;
    }

    IAccessible* standard;
    std::shared_ptr<const OwnProperties> own;
    ULONG references = 1;
};

const wchar_t kOwnProperties[] = L"calquo-own-properties";

LRESULT CALLBACK ownPropertiesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data)
{
    auto* own = reinterpret_cast<std::shared_ptr<OwnProperties>*>(data);
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        IAccessible* standard = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                                reinterpret_cast<void**>(&standard)))) {
            auto* accessible = new OwnAccessible(standard, *own);
            const LRESULT result = LresultFromObject(IID_IAccessible, wParam, accessible);
            accessible->Release();
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, ownPropertiesProc, 0);
        RemovePropW(window, kOwnProperties);
        delete own;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The properties a control says of itself, made on first use.
OwnProperties& ownPropertiesOf(HWND control)
{
    auto* own = static_cast<std::shared_ptr<OwnProperties>*>(GetPropW(control, kOwnProperties));
    if (own == nullptr) {
        own = new std::shared_ptr<OwnProperties>(std::make_shared<OwnProperties>());
        SetPropW(control, kOwnProperties, own);
        SetWindowSubclass(control, ownPropertiesProc, 0, reinterpret_cast<DWORD_PTR>(own));
    }
    return **own;
}

// Gives a control's window a text property for screen readers (its name or description); an
// empty description takes the control's own back. Through the property service where it keeps
// it, else by the control itself.
void giveText(wxWindow* window, const MSAAPROPID& property, const wxString& text)
{
    const HWND control = static_cast<HWND>(window->GetHandle());
    const bool name = property == PROPID_ACC_NAME;
    if (IAccPropServices* services = propertyServiceFor(window)) {
        MSAAPROPID given[] = {property};
        if (SUCCEEDED(text.empty() && !name
                          ? services->ClearHwndProps(control, OBJID_CLIENT, CHILDID_SELF, given, 1)
                          : services->SetHwndPropStr(control, OBJID_CLIENT, CHILDID_SELF, property,
                                                     text.wc_str())))
            return;
    }
    OwnProperties& own = ownPropertiesOf(control);
    std::optional<std::wstring>& kept = name ? own.name : own.description;
    if (text.empty() && !name)
        kept.reset();
    else
        kept = text.ToStdWstring();
}

}  // namespace

// The toolkit is built without its accessibility layer, and Windows names a control by its
// text. The property service keeps another name for the control's window, which screen readers
// get in place of the text, else the control gives it itself.
void setAccessibleName(wxWindow* control, const wxString& name)
{
    giveText(control, PROPID_ACC_NAME, name);
}

// Kept as the name is; an empty description takes the control's own back (an edit control has
// none).
void setAccessibleDescription(wxWindow* control, const wxString& description)
{
    giveText(control, PROPID_ACC_DESCRIPTION, description);
}

// The display is a live region, as a control becomes one without an automation provider of its
// own: the live setting through the property service, given once, and the live region's event
// for each change, raised on the display's window. Both calls are older than Windows Vista, so
// the program starts on every system it supports; one older than Windows 8 lets the property and
// the event pass unread. Narrator and NVDA speak the name of a live region that changed, not its
// text, so the name carries the text after its own ("Displej 5.0000"); the value stays the text
// alone. Without the service (Wine has none) the event is raised all the same.
void announce(wxTextCtrl* display, const wxString& name, const wxString& text)
{
    const HWND window = static_cast<HWND>(display->GetHandle());
    IAccPropServices* services = propertyServiceFor(display);
    if (services != nullptr && GetPropW(window, kLiveRegion) == nullptr) {
        VARIANT polite{};
        polite.vt = VT_I4;
        polite.lVal = kLiveSettingPolite;
        services->SetHwndProp(window, OBJID_CLIENT, CHILDID_SELF, kLiveSettingProperty, polite);
        SetPropW(window, kLiveRegion, reinterpret_cast<HANDLE>(1));
    }
    giveText(display, PROPID_ACC_NAME, name + " " + text);
    NotifyWinEvent(kLiveRegionChangedEvent, window, OBJID_CLIENT, CHILDID_SELF);
}

// --- the focus --------------------------------------------------------------------------------

// The toolkit gives a frame's first focus to the first control that takes it from the keyboard,
// which a read-only text control does not. A control the frame is told of through the toolkit's
// own hook (WXSetPendingFocus, used here alone) comes first instead, when the frame is first
// activated.
void focusFirst(wxTopLevelWindow* window, wxWindow* control) { window->WXSetPendingFocus(control); }

// Windows draws focus rectangles once the keyboard has been used to move between controls; a
// frame whose keys are handled by the program is told so itself.
void showFocusCues(wxWindow* window)
{
    SendMessageW(static_cast<HWND>(window->GetHandle()), WM_CHANGEUISTATE,
                 MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

// --- the window's size and DPI ----------------------------------------------------------------

// The window's layout is scaled to its DPI.
int layoutDpi(const wxSize& dpi) { return dpi.y; }

// Windows' text size is the value its setting writes, in percent; the system's fonts for text
// (the message font that buttons have among them) grow with it, its sizes do not. The value is
// read rather than worked out from the message font against its usual size, which differs from
// one version and language of Windows to the next (Segoe UI at 9 points, Tahoma at 8 under Wine,
// Yu Gothic UI in Japanese), and which a font the user chose would also change. Windows before 10
// has no such setting; its "larger text" is a larger DPI.
double textSizeScale(wxWindow*)
{
    DWORD percent = 0;
    DWORD size = sizeof percent;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                     RRF_RT_REG_DWORD, nullptr, &percent, &size) != ERROR_SUCCESS)
        return 1.0;
    return percent / 100.0;
}

// A Windows frame's size is its outer size, borders and title bar included, and its content area
// takes what the frame leaves it.
void openAtSize(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest)
{
    window->SetSizeHints(smallest, largest);
    window->SetSize(sizeWithin(wxDisplay(window).GetClientArea().GetSize(), smallest, largest));
}

void limitSize(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest)
{
    window->SetSizeHints(smallest, largest);
}

// A window that grows keeps its top left corner, unless it would then reach past the work area:
// it is moved back into it as far as it fits, its top left corner last.
void resizeWithin(wxTopLevelWindow* window, const wxSize& smallest, const wxSize& largest)
{
    const wxRect area = wxDisplay(window).GetClientArea();
    window->SetSizeHints(smallest, largest);
    wxRect rect(window->GetPosition(), sizeWithin(area.GetSize(), smallest, largest));
    rect.x = std::max(area.x, std::min(rect.x, area.x + area.width - rect.width));
    rect.y = std::max(area.y, std::min(rect.y, area.y + area.height - rect.height));
    window->SetSize(rect);
}

namespace {

// The DPI the window was last laid out for, kept with its window.
const wchar_t kWindowDpi[] = L"calquo-dpi";

}  // namespace

// The toolkit makes each font a control takes for the control's DPI, which it asks of the system.
// The system does not always give the DPI of a monitor the window moved to (Windows 8.1 and Wine
// go on giving the main monitor's), while the change it reports does: where the window follows
// such moves itself, the DPI it was last laid out for is the one.
wxSize shownDpi(const wxWindow* window, const wxSize& toolkits)
{
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(window));
    const auto dpi = top ? reinterpret_cast<UINT_PTR>(GetPropW(top->GetHWND(), kWindowDpi)) : 0;
    return dpi != 0 ? wxSize(static_cast<int>(dpi), static_cast<int>(dpi)) : toolkits;
}

namespace {

LRESULT CALLBACK followDpiChangesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data)
{
    switch (message) {
    case WM_DPICHANGED: {
        auto* frame = reinterpret_cast<wxTopLevelWindow*>(data);
        const int from = static_cast<int>(reinterpret_cast<UINT_PTR>(GetPropW(window, kWindowDpi)));
        const int to = HIWORD(wParam);
        SetPropW(window, kWindowDpi, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(to)));
        // The toolkit's own response to the change (MSWUpdateOnDPIChange, used here alone): it
        // gives every control its fonts for the new DPI and sends wxEVT_DPI_CHANGED.
        frame->MSWUpdateOnDPIChange(wxSize(from, from), wxSize(to, to));
        const RECT& asked = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, asked.left, asked.top, asked.right - asked.left,
                     asked.bottom - asked.top, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->Refresh();
        return 0;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, followDpiChangesProc, 0);
        RemovePropW(window, kWindowDpi);
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// The toolkit follows a change of DPI only in a window aware per monitor in the second way: not
// on Windows 8.1 and Windows 10 before 1703, nor under Wine, which knows only the first way. The
// window then follows it here, the same way.
void followDpiChanges(wxTopLevelWindow* window)
{
    const HWND handle = static_cast<HWND>(window->GetHandle());
    using Context = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using Equal = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    const auto context = lookUp<Context>(user32(), "GetWindowDpiAwarenessContext");
    const auto equal = lookUp<Equal>(user32(), "AreDpiAwarenessContextsEqual");
    if (context && equal && equal(context(handle), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        return;
    const auto dpi = static_cast<UINT_PTR>(window->GetDPI().y);
    SetPropW(handle, kWindowDpi, reinterpret_cast<HANDLE>(dpi));
    SetWindowSubclass(handle, followDpiChangesProc, 0, reinterpret_cast<DWORD_PTR>(window));
}

// --- the window's face ------------------------------------------------------------------------

// The toolkit paints a frame in the colour of an application's workspace, the grey behind the
// documents of a program that has several, unless it is told another. The calculator's frame
// takes the system's colour of dialogs and of buttons' faces, and follows the system's colours.
void giveDialogFace(wxTopLevelWindow* window)
{
    window->SetOwnBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    window->Bind(wxEVT_SYS_COLOUR_CHANGED, [window](wxSysColourChangedEvent& event) {
        event.Skip();  // the toolkit tells the controls too
        window->SetOwnBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        window->Refresh();
    });
}

namespace {

// Whether a font has a glyph for each character of a text; given a family, whether the font is of
// that family, not one the system put in the place of a family it lacks.
bool hasGlyphs(HDC dc, const wxFont& font, const wxString& text, const wxString& family = "")
{
    const std::wstring characters = text.ToStdWstring();
    std::vector<WORD> glyphs(characters.size());
    wchar_t face[LF_FACESIZE] = {};
    HGDIOBJ previous = SelectObject(dc, font.GetHFONT());
    const bool found = GetGlyphIndicesW(dc, characters.c_str(), static_cast<int>(characters.size()),
                                        glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, previous);
    return found && std::find(glyphs.begin(), glyphs.end(), 0xffff) == glyphs.end() &&
           (family.empty() || family.CmpNoCase(face) == 0);
}

// The system's font families that map characters to glyphs by Unicode, each once.
std::vector<wxString> fontFamilies(HDC dc)
{
    std::vector<wxString> families;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc, &all,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
            auto& families = *reinterpret_cast<std::vector<wxString>*>(data);
            const wxString name(font->lfFaceName);
            // Not a font for vertical writing ("@..."), a symbol font or a bitmap font.
            if (!name.StartsWith("@") && font->lfCharSet != SYMBOL_CHARSET &&
                (type & TRUETYPE_FONTTYPE) &&
                std::find(families.begin(), families.end(), name) == families.end())
                families.push_back(name);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families), 0);
    return families;
}

}  // namespace

// A button draws its label in its one font, with no other font for a character that font lacks:
// the dialog font of Windows before 10 (Segoe UI; Tahoma under Wine) has no "⌫", which it draws
// as an empty box. Such a label takes the first font that has every one of its characters, of the
// system's symbol font first, then of the families the system has, at the button's size.
void giveLabelGlyphs(wxWindow* control)
{
    const wxString label = control->GetLabel();
    const HWND window = static_cast<HWND>(control->GetHandle());
    HDC dc = GetDC(window);
    const auto takeFontOf = [&](const wxString& family) {
        wxFont font = control->GetFont();
        font.SetFaceName(family);
        if (!hasGlyphs(dc, font, label, family))
            return false;
        control->SetFont(font);
        return true;
    };
    if (!hasGlyphs(dc, control->GetFont(), label) && !takeFontOf("Segoe UI Symbol")) {
        for (const wxString& family : fontFamilies(dc))
            if (takeFontOf(family))
                break;
    }
    ReleaseDC(window, dc);
}

// The toolkit gives each control the message font it read when it made its first control, which it
// keeps: the font is read anew here, at the system's DPI as the toolkit reads it, and made for the
// button's DPI as the toolkit makes every font a control takes.
void renewLabelFont(wxWindow* button)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    button->SetFont(wxFont(wxNativeFontInfo(metrics.lfMessageFont, nullptr)));
    giveLabelGlyphs(button);
}
