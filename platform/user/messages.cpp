// The one message queue: posting, taking (with WM_PAINT, WM_TIMER and WM_QUIT made when the
// queue is empty), translating, dispatching, sending, default processing and timers.
#include <platform/kernel/utf.h>
#include <platform/user/window_manager.h>

#include <algorithm>
#include <ctime>

namespace PLATFORM::USER {
namespace {

// PeekMessage loops can run without a pause, so PresentNowAndThen uses this gap to cap presenting
// at about 60 times a second (1000 / 16 = 62.5).
constexpr std::int64_t PRESENT_INTERVAL_MS = 16;
constexpr UINT TIMER_MINIMUM_MS = 10;
// The largest positive 32-bit signed value. A longer interval would make Due - now negative at
// once, and IsDue would take a new timer for an overdue one.
constexpr UINT TIMER_MAXIMUM_MS = 0x7FFFFFFF;

// The pair (0, 0) means no filter at all. Otherwise both ends are included, so first == last picks
// out a single message.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter accepts messages for whichever window, including those posted to none. A given
// filter accepts what IsWithin counts as inside that window, so messages for its descendants can
// pass too.
bool Matches(const MSG& message, HWND filter, UINT first, UINT last) {
  if (filter && !IsWithin(message.hwnd, filter)) return false;
  return InRange(message.message, first, last);
}

bool IsInternal(ROUTE route) {
  return route == ROUTE::NATIVE_FOCUS_GAINED || route == ROUTE::NATIVE_FOCUS_LOST ||
         route == ROUTE::CLICK_ACTIVATION;
}

// Nothing is activated while a live window holds the capture, so a press in the middle of a
// capture does not change the active window. Activating the window that is already active is
// skipped as well.
void Activates(HWND top) {
  STATE& state = State();
  if (top && state.Active != top && !Find(state.Capture)) Activate(top, WA_CLICKACTIVE);
}

// What an entry that dispatches nothing does when its turn comes.
void Perform(const QUEUED_MESSAGE& entry) {
  switch (entry.Route) {
    case ROUTE::NATIVE_FOCUS_GAINED: NativeFocusChanged(entry.Message.hwnd, true); break;
    case ROUTE::NATIVE_FOCUS_LOST: NativeFocusChanged(entry.Message.hwnd, false); break;
    case ROUTE::CLICK_ACTIVATION: Activates(entry.Message.hwnd); break;
    default: break;
  }
}

// Entries are routed in their turn: a focus change or an activating press takes effect before
// the entries behind it are addressed. Without `remove` nothing takes effect, and keys are
// addressed as the focus stands.
bool TakeQueued(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  // The scan runs from the oldest entry to the newest and skips entries that do not match, which
  // keep their places. The first match wins, so order is kept within a filter but not across
  // different filters.
  auto& queue = State().Queue;
  for (std::size_t i = 0; i < queue.size();) {
    // A copy, because the entry is erased before it is acted on, and Perform or Activates may
    // change the queue and leave a reference dangling.
    QUEUED_MESSAGE entry = queue[i];
    if (IsInternal(entry.Route)) {
      if (!remove) {
        ++i;
        continue;
      }
      // Erased before Perform, so that a nested message loop started by the focus change cannot
      // find this entry and perform it a second time.
      queue.erase(queue.begin() + std::ptrdiff_t(i));
      Perform(entry);  // may send messages, which may queue or take others: look again
      i = 0;
      continue;
    }
    if (entry.Route == ROUTE::TO_FOCUS) {
      // The target is worked out when the key is taken, not when it was queued. A key typed before
      // a focus change but taken after it goes to the newly focused window.
      entry.Message.hwnd = KeyTarget();
      if (!entry.Message.hwnd) {
        if (!remove) {
          ++i;
          continue;
        }
        // Nothing may take it; the key state still follows it.
        queue.erase(queue.begin() + std::ptrdiff_t(i));
        TookFromQueue(entry);
        continue;
      }
    }
    if (!Matches(entry.Message, filter, first, last)) {
      ++i;
      continue;
    }
    if (!remove) {
      *out = entry.Message;
      return true;
    }
    // The entry leaves the queue before Activates sends messages, since a handler may run its own
    // loop and would otherwise take the same press again.
    queue.erase(queue.begin() + std::ptrdiff_t(i));
    Activates(entry.Activates);
    *out = entry.Message;
    TookFromQueue(entry);
    return true;
  }
  return false;
}

// Depth first, with a parent before its children. A hidden window ends the search of its whole
// branch. A window outside the filter is not returned, but its children are still searched because
// the filter may name one of them.
HWND WindowToPaint(HWND at, HWND filter) {
  WINDOW* window = Find(at);
  if (!window || !(window->Style & WS_VISIBLE)) return nullptr;
  if (window->HasUpdate && (!filter || IsWithin(at, filter))) return at;
  for (HWND child : window->Children) {
    if (HWND found = WindowToPaint(child, filter)) return found;
  }
  return nullptr;
}

bool TakePaint(MSG* out, HWND filter, UINT first, UINT last) {
  STATE& state = State();
  // WindowsToPaint counts the windows with HasUpdate set, so the common case of nothing to paint
  // costs no walk through the window tree.
  if (state.WindowsToPaint == 0 || !InRange(WM_PAINT, first, last)) return false;
  for (HWND top : state.TopLevels) {
    if (HWND window = WindowToPaint(top, filter)) {
      *out = Made(window, WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

// The signed difference stays right when the tick count wraps. With now = 0xFFFFFFFB and Due = 5,
// Due - now is 10, so the timer is not due yet, although Due is the smaller number.
bool IsDue(const TIMER& timer, DWORD now) { return std::int32_t(timer.Due - now) <= 0; }

bool TakeTimer(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  STATE& state = State();
  if (state.Timers.empty() || !InRange(WM_TIMER, first, last)) return false;
  DWORD now = Now();
  for (TIMER& timer : state.Timers) {
    if (!IsDue(timer, now) || (filter && !IsWithin(timer.Window, filter))) continue;
    *out = Made(timer.Window, WM_TIMER, timer.Id, 0);
    // Counted from now and not from the old due time, so missed periods merge into one message. A
    // 100 ms timer due at 1000 but taken at 1350 gives one WM_TIMER and is next due at 1450. A
    // peek without removal leaves it due.
    if (remove) timer.Due = now + timer.Interval;
    return true;
  }
  return false;
}

// The window and range filters are not consulted, so a loop waiting for one kind of message still
// learns that it must end. Removing the message clears the flag, so one PostQuitMessage gives one
// WM_QUIT.
bool TakeQuit(MSG* out, bool remove) {
  STATE& state = State();
  if (!state.QuitPosted) return false;
  *out = Made(nullptr, WM_QUIT, WPARAM(state.QuitCode), 0);
  if (remove) state.QuitPosted = false;
  return true;
}

// The order is the priority: queued messages, then painting, then timers, then quitting. The ||
// stops at the first source that yields something, so posted work delays painting, and WM_QUIT
// comes only when the other three have nothing that matches.
bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  return TakeQueued(out, filter, first, last, remove) || TakePaint(out, filter, first, last) ||
         TakeTimer(out, filter, first, last, remove) || TakeQuit(out, remove);
}

// Gives the wait in milliseconds until the earliest timer, 0 if one is already overdue, or -1 when
// there are no timers and only an event can end the wait.
int NextTimerWait() {
  STATE& state = State();
  if (state.Timers.empty()) return -1;
  DWORD now = Now();
  std::int32_t wait = INT32_MAX;
  for (const TIMER& timer : state.Timers) wait = std::min(wait, std::int32_t(timer.Due - now));
  return std::max(wait, 0);
}

// The coarse clock is cheaper to read but moves in steps of a few milliseconds, which is enough
// for pacing presents. It is a different clock from Now(), so the two values must not be compared.
std::int64_t CoarseMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PresentNowAndThen() {
  std::int64_t now = CoarseMilliseconds();
  STATE& state = State();
  // What is not presented now is not lost: the surfaces stay dirty until a later call, or until
  // GetMessage presents before it waits.
  if (now - state.LastPresent < PRESENT_INTERVAL_MS) return;
  state.LastPresent = now;
  PresentDirty();
}

// The character TranslateMessage makes for a key press: Enter, Backspace, Tab, Escape and
// Control with a letter. Printable characters come from the desktop's text input instead.
WCHAR CharacterOf(WPARAM key) {
  // GetKeyState sets the top bit of its result while a key is down, so a negative value means
  // pressed and zero or more means released.
  bool control = GetKeyState(VK_CONTROL) < 0;
  switch (key) {
    case VK_RETURN: return control ? u'\n' : u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: break;
  }
  // Control+C gives 'C' - 'A' + 1 = 3. Alt must be up, because AltGr is commonly reported as
  // Control with Alt and is used to type ordinary characters.
  if (control && GetKeyState(VK_MENU) >= 0 && key >= 'A' && key <= 'Z') return WCHAR(key - 'A' + 1);
  return 0;
}

LRESULT EraseBackground(HWND handle, HDC dc) {
  WINDOW* window = Find(handle);
  if (!window || !window->Class) return 0;
  HBRUSH brush = window->Class->Background;
  auto value = reinterpret_cast<UINT_PTR>(brush);
  // A class may give a system colour index plus one in place of a brush handle. COLOR_WINDOW + 1
  // is 6, which becomes index 5 here. Adding one keeps colour 0 apart from a null brush.
  if (value >= 1 && value <= 31) brush = GetSysColorBrush(int(value - 1));
  // Returning 0 says that nothing was erased. BeginPaint turns that into fErase, which tells the
  // paint handler to fill the background itself.
  if (!brush) return 0;
  RECT client;
  GetClientRect(handle, &client);
  FillRect(dc, &client, brush);
  return 1;
}

// The parent has the first word (it answers TRUE to keep the shape it set); then the window
// under the pointer shows its class's cursor. A press over an error area (a window disabled
// by its message box) beeps, and the box comes forward for the user to answer.
LRESULT SetCursorDefault(const WINDOW& window, WPARAM wParam, LPARAM lParam) {
  if (window.Parent && SendMessageW(window.Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // HTERROR is negative (-2) but arrives as the unsigned word 0xFFFE, so it has to be read as a
  // short before the comparison can match.
  if (short(LOWORD(lParam)) == HTERROR) {
    const UINT mouse = HIWORD(lParam);
    if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
      const HWND topLevel = window.Parent ? nullptr : window.Handle;
      MessageBeep(0);
      if (topLevel) ActivateOwnedPopup(topLevel);
    }
    return FALSE;
  }
  // wParam names the window under the pointer. A parent asked on behalf of its child fails this
  // test and returns FALSE, which lets the child go on to set its own cursor.
  if (reinterpret_cast<HWND>(wParam) != window.Handle || LOWORD(lParam) != HTCLIENT) return FALSE;
  if (!window.Class || !window.Class->Cursor) return FALSE;
  SetCursor(window.Class->Cursor);
  return TRUE;
}

// Shift+F10 and the menu key ask for the context menu at no position: (-1, -1).
void SendContextMenuKey(HWND window) {
  SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(-1, -1));
}

LRESULT SetTextDefault(HWND handle, LPCWSTR text) {
  WINDOW* window = Find(handle);
  if (!window) return FALSE;
  window->Text = Terminated(text);
  // The desktop is told only when this window has a native one of its own. For a child the stored
  // text is all that changes.
  if (window->Top && window->Top->Native) {
    Driver().SetNativeTitle(window->Top->Native, KERNEL::Utf16ToUtf8(window->Text));
  }
  return TRUE;
}

LRESULT GetTextDefault(HWND handle, WPARAM capacity, LPWSTR buffer) {
  WINDOW* window = Find(handle);
  if (!window || !buffer || capacity == 0) return 0;
  // The capacity counts the terminating zero. A text of 5 units with room for 3 gives 2 units and
  // the zero, and returns 2. A capacity of 0 was refused above, so the subtraction cannot wrap.
  std::size_t count = std::min<std::size_t>(window->Text.size(), capacity - 1);
  std::copy_n(window->Text.data(), count, buffer);
  buffer[count] = 0;
  return LRESULT(count);
}

// Asks through messages and does not read the stored text, so a window procedure that answers
// WM_GETTEXT itself is respected.
std::u16string TextOf(HWND window) {
  auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::u16string text(std::size_t(length) + 1, u'\0');
  auto copied = SendMessageW(window, WM_GETTEXT, WPARAM(text.size()),
                             reinterpret_cast<LPARAM>(text.data()));
  // The handler's count is not taken at face value: it is clamped to the length asked for, which
  // also drops the extra unit reserved for the terminator.
  text.resize(std::size_t(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

// WM_GETTEXT of SendMessageA: UTF-8 cut at a character boundary to fit the buffer.
LRESULT GetTextUtf8(HWND window, WPARAM capacity, char* buffer) {
  if (!buffer || capacity == 0) return 0;
  std::string text = KERNEL::Utf16ToUtf8(TextOf(window));
  // A byte of the form 10xxxxxx continues a character, so the cut moves back while it would fall
  // on one. "é" is two bytes: with a capacity of 2 the count starts at 1, byte 1 is 0xA9, and the
  // count drops to 0 instead of leaving half a character.
  std::size_t count = std::min<std::size_t>(text.size(), capacity - 1);
  while (count > 0 && count < text.size() && (std::uint8_t(text[count]) & 0xC0) == 0x80) --count;
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
  return LRESULT(count);
}

}  // namespace

DWORD Now() { return GetTickCount(); }

// Time and pointer position are those of the moment the message is made. For WM_PAINT, WM_TIMER
// and WM_QUIT that is when they are taken, as they never wait in the queue.
MSG Made(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return {window, message, wParam, lParam, Now(), State().Cursor};
}

// Calls the window procedure directly and returns its answer, without touching the queue. The
// procedure may destroy the window, so callers must look up their WINDOW pointer again afterwards.
LRESULT Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WINDOW* window = Find(handle);
  if (!window || !window->Proc) return 0;
  return window->Proc(handle, message, wParam, lParam);
}

void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::uint32_t keySerial,
             bool fromText) {
  State().Queue.push_back({Made(window, message, wParam, lParam), keySerial, fromText});
}

void Enqueue(const QUEUED_MESSAGE& queued) { State().Queue.push_back(queued); }

void RemoveQueuedFor(HWND window) {
  auto& queue = State().Queue;
  // The stable partition keeps the remaining messages in their order and gathers the window's own
  // at the end, where they can be accounted for before they are erased.
  auto gone = std::stable_partition(queue.begin(), queue.end(), [&](const QUEUED_MESSAGE& q) {
    return q.Message.hwnd != window;
  });
  // Key and button transitions still count: a release must not be lost with its window.
  for (auto q = gone; q != queue.end(); ++q) {
    QUEUED_MESSAGE dropped = *q;
    dropped.KeySerial = State().TakenKeySerial;
    TookFromQueue(dropped);
  }
  queue.erase(gone, queue.end());
}

void KillTimersOf(HWND window) {
  auto& timers = State().Timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const TIMER& t) { return t.Window == window; }),
               timers.end());
}

}  // namespace PLATFORM::USER

using namespace PLATFORM;
using namespace PLATFORM::USER;

// A null window is accepted and queues a message that belongs to no window. DispatchMessage
// ignores such a message, so the program's own loop has to look for it.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !Find(window)) return FALSE;
  Enqueue(window, message, wParam, lParam);
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(window, message, wParam, lParam);
}

// Only records the wish to quit. Messages already queued are still delivered first, and a second
// call before WM_QUIT is taken just replaces the exit code.
void PostQuitMessage(int exitCode) {
  State().QuitPosted = true;
  State().QuitCode = exitCode;
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
  if (!message) return -1;
  for (;;) {
    // Messages already in the queue are served before the driver is polled, so a burst of posted
    // messages costs no polling in between.
    if (TakeQueued(message, window, first, last, true)) return TRUE;
    Driver().PollEvents();
    // The result is false only for WM_QUIT, which is what ends the usual while (GetMessage(...))
    // loop.
    if (Take(message, window, first, last, true)) return message->message != WM_QUIT;
    // The thread is about to sleep, so what has been drawn must reach the screen now. This is not
    // held back by the interval, but the time is recorded so that a following PeekMessage does not
    // present again too soon.
    PresentDirty();
    State().LastPresent = CoarseMilliseconds();
    if (!HasDriver()) {
      // Nothing could ever arrive: end the loop rather than spin.
      PostQuitMessage(0);
      continue;
    }
    // Sleeps until an event arrives or the next timer is due, then goes round again. Waking does
    // not promise a message, because the event may not pass the filter.
    Driver().WaitEvents(NextTimerWait());
  }
}

BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last) {
  return GetMessageA(message, window, first, last);
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  if (!message) return FALSE;
  Driver().PollEvents();
  bool found = Take(message, window, first, last, (remove & PM_REMOVE) != 0);
  // A program that only peeks never reaches the present in GetMessage, so its drawing is shown
  // from here at a limited rate.
  PresentNowAndThen();
  return found;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  return PeekMessageA(message, window, first, last, remove);
}

BOOL TranslateMessage(const MSG* message) {
  if (!message) return FALSE;
  switch (message->message) {
    case WM_KEYDOWN:
      if (WCHAR character = CharacterOf(message->wParam)) {
        QUEUED_MESSAGE queued{*message, State().TakenKeySerial, false};
        queued.Message.message = WM_CHAR;
        queued.Message.wParam = character;
        // Put at the front so that WM_CHAR is taken right after its key press, before keys that
        // were already waiting. At the back, characters could arrive after later key presses.
        State().Queue.push_front(queued);
      }
      return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return TRUE;
    default: return FALSE;
  }
}

LRESULT DispatchMessageA(const MSG* message) {
  // Messages without a window, WM_QUIT among them, and messages whose window has since been
  // destroyed end here with 0.
  if (!message || !Find(message->hwnd)) return 0;
  HWND handle = message->hwnd;
  if (message->message != WM_PAINT) {
    return Send(handle, message->message, message->wParam, message->lParam);
  }
  // Cleared before the handler runs, and set by BeginPaint and ValidateRect, so that afterwards it
  // tells whether this handler dealt with its update.
  Find(handle)->Validated = false;
  LRESULT result = Send(handle, WM_PAINT, message->wParam, message->lParam);
  // A paint handler that neither painted nor validated would get WM_PAINT for ever.
  if (WINDOW* window = Find(handle); window && window->HasUpdate && !window->Validated) {
    ValidateRect(handle, nullptr);
  }
  return result;
}

LRESULT DispatchMessageW(const MSG* message) { return DispatchMessageA(message); }

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
    case EM_REPLACESEL: {
      if (!lParam) return Send(window, message, wParam, 0);
      // The converted text lives only until Send returns, so a handler that wants to keep it must
      // copy it.
      std::u16string text = KERNEL::Utf8ToUtf16(reinterpret_cast<const char*>(lParam));
      return Send(window, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    case WM_GETTEXT: return GetTextUtf8(window, wParam, reinterpret_cast<char*>(lParam));
    // The length has to be counted after conversion, since UTF-8 and UTF-16 lengths differ: "é" is
    // one UTF-16 unit but two bytes.
    case WM_GETTEXTLENGTH: return LRESULT(KERNEL::Utf16ToUtf8(TextOf(window)).size());
    default: return Send(window, message, wParam, lParam);
  }
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WINDOW* found = Find(window);
  if (!found) return 0;
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SETTEXT: return SetTextDefault(window, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: return GetTextDefault(window, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH: return LRESULT(found->Text.size());
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint clears the update and erases the background if asked to, so a window without a
      // paint handler still shows its class's background.
      if (BeginPaint(window, &paint)) EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR: return SetCursorDefault(*found, wParam, lParam);
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create) SetTextDefault(window, create->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // The client area the styles leave (a window's own non-client area is not kept).
      auto* rect = reinterpret_cast<RECT*>(lParam);
      // With wParam set, lParam points to a larger structure, and the rectangle is left as
      // proposed. With wParam zero, the frame is taken off, and the result is kept from turning
      // inside out when the window is smaller than its frame.
      if (rect && !wParam) {
        const RECT frame = FrameOf(*found);
        *rect = {rect->left + frame.left, rect->top + frame.top, rect->right - frame.right,
                 rect->bottom - frame.bottom};
        rect->right = std::max(rect->right, rect->left);
        rect->bottom = std::max(rect->bottom, rect->top);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // An overlapped window or one with a sizing border stays within its tracking sizes.
      auto* place = reinterpret_cast<WINDOWPOS*>(lParam);
      if (place && !(place->flags & SWP_NOSIZE) && State().DesktopPlace != window) {
        // The limits are applied as if the bottom right corner were being dragged, so the top left
        // corner stays and only the width and height are written back. Negative sizes count as 0.
        const RECT kept = WithinTrackingSizes(
            window, WMSZ_BOTTOMRIGHT,
            {place->x, place->y, place->x + std::max(place->cx, 0),
             place->y + std::max(place->cy, 0)});
        place->cx = Width(kept);
        place->cy = Height(kept);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* place = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (place) {
        // Moves and sizes are reported from here, so a window procedure that handles
        // WM_WINDOWPOSCHANGED without passing it on does not get them by this path. The flags say
        // what did not change, hence the negations.
        SendPlaceMessages(window, !(place->flags & SWP_NOMOVE), !(place->flags & SWP_NOSIZE));
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      // Passed upwards one parent at a time until some procedure handles it. At a window without a
      // parent it ends with 0.
      return found->Parent ? SendMessageW(found->Parent, message, wParam, lParam) : 0;
    case WM_RBUTTONUP: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &at);
      // WM_CONTEXTMENU carries screen coordinates while the button message has client ones. The
      // WORD casts keep the low 16 bits, so a negative position on a monitor to the left survives
      // when it is read back as signed.
      return SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                          MAKELPARAM(WORD(at.x), WORD(at.y)));
    }
    case WM_ACTIVATE:
      // A nonzero high word means that the window is minimized, and a minimized window should not
      // take the keyboard focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(window);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is set while Alt is held, so this is Alt+F4. The request goes to the
      // top-level window even when a child has the focus, and it is posted so that this key
      // message finishes first.
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29))) {
        PostMessageW(Top(*found).Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) SendContextMenuKey(window);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_APPS) SendContextMenuKey(window);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam for itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    default: return 0;
  }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window's timer is its id; a thread timer (no window) is known by the id SetTimer made for
// it, which replaces that timer when given again, and is otherwise ignored for a new one.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, void*) {
  STATE& state = State();
  if (window && !Find(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const auto existing = [&](UINT_PTR wanted) {
    return std::any_of(state.Timers.begin(), state.Timers.end(),
                       [&](const TIMER& t) { return !t.Window && t.Id == wanted; });
  };
  if (!window && (id == 0 || !existing(id))) {
    do {
      // The counter may wrap, so 0 is skipped because it would mean failure, and ids of living
      // thread timers are skipped so that none is replaced by accident.
      id = state.NextTimerId++;
    } while (id == 0 || existing(id));
  }
  UINT interval = std::clamp(milliseconds, TIMER_MINIMUM_MS, TIMER_MAXIMUM_MS);
  DWORD due = Now() + interval;
  for (TIMER& timer : state.Timers) {
    if (timer.Window == window && timer.Id == id) {
      // Setting an existing timer again restarts its period from now, so a timer that is set again
      // often enough never fires.
      timer.Interval = interval;
      timer.Due = due;
      return id ? id : 1;
    }
  }
  state.Timers.push_back({window, id, interval, due});
  // A window may use the id 0, which is stored as 0. The result is then 1, because returning 0
  // would report failure.
  return id ? id : 1;
}

// WM_TIMER is made from this list on demand, so once the timer is erased no leftover message waits
// in the queue.
BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = State().Timers;
  auto found = std::find_if(timers.begin(), timers.end(),
                            [&](const TIMER& t) { return t.Window == window && t.Id == id; });
  if (found == timers.end()) return FALSE;
  timers.erase(found);
  return TRUE;
}
