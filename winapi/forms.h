// The window framework: forms (top-level windows of one class), child controls, message
// handlers keyed by window and message, the one window procedure, the activation list of the
// forms, accelerators and the message loop.
//
// An application window is set up in this order:
//   HWND form = CreateForm("Vendrix", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, nullptr);
//   HWND edit = CreateControl("edit", "x", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
//                             WS_EX_CLIENTEDGE, form, {}, nullptr);
//   HWND draw = CreateControl("button", "Draw", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0,
//                             form, {}, OnDraw);
//   STRINGS::SetText(form, "..."); SetClientSize(form, 600, 300);
//   SetHandler(form, WM_SIZE, OnSize);
//   SetAccelerators(form, {{FVIRTKEY, VK_RETURN, draw}, {FVIRTKEY | FALT, 'E', edit}});
//   ShowForm(form, true);
//   MessageLoop();
//
// Contract shared by everything here:
// - One thread, the one that runs the message loop. Handlers may run re-entrantly (SendMessage,
//   ShowWindow, SetFocus and ProcessMessages all dispatch), so no handler may assume it is the
//   only one running.
// - The framework keeps every record, handler and the class until exit and destroys no window.
// - A handle the framework did not create, given to BringToFront, ShowForm, SetAccelerators or
//   as an accelerator target, raises KEY_NOT_FOUND.
// - Every error a handler raises is caught by WindowProc and shown in the "ERROR" box; the
//   message is answered with 0 and the program goes on.
#pragma once

#include <engine/named_error.h>
#include <platform/win32.h>
#include <winapi/strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace WINAPI::FORMS {

// The two message numbers the application registers handlers for come from the system header.
static_assert(WM_MOUSEWHEEL == 522 && WM_SIZING == 532);

// ---------------------------------------------------------------------------------------------
// Errors

struct CANNOT_REGISTER_CLASS : NAMED<"CANNOT_REGISTER_CLASS"> {};
struct CANNOT_CREATE_WINDOW : NAMED<"CANNOT_CREATE_WINDOW"> {};
struct NO_MAIN_FORM : NAMED<"NO_MAIN_FORM"> {};
// The maps' lookup error: the key was never inserted.
struct KEY_NOT_FOUND : NAMED<"KEY_NOT_FOUND"> {};

// ---------------------------------------------------------------------------------------------
// Handlers

// The six in-out values of a handler. What a handler leaves here is what the next step of
// dispatching sees: WindowProc calls the window's own handler, then the every-window handler of
// the (possibly changed) Msg, and runs DefWindowProcW on the current values when either asked
// for it with CallDefault; otherwise the message is answered with Result.
struct THANDLER_VALUES {
  HWND Wnd;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
  bool CallDefault;
};

// A plain function without captured state; nullptr stands for "none".
using THANDLER = void (*)(THANDLER_VALUES& values);

// Registers `handler` for messages `message` sent to `window`, or to every form of the
// framework's class when `window` is null. Registering again for the same key replaces the
// handler; a null handler registers IgnoreMessage. Takes effect from the next message.
void SetHandler(HWND window, UINT message, THANDLER handler);

// The handler registered for exactly this key; KEY_NOT_FOUND when there is none.
THANDLER GetHandler(HWND window, UINT message);

// Answers the message with the result so far and no default processing (CallDefault = false).
void IgnoreMessage(THANDLER_VALUES& values);

// The built-in every-window handlers, registered by the first CreateForm.
void OnDestroy(THANDLER_VALUES& values);   // WM_DESTROY: posts WM_QUIT, no default processing
void OnClose(THANDLER_VALUES& values);     // WM_CLOSE: closes the front form (see below)
void OnCommand(THANDLER_VALUES& values);   // WM_COMMAND: focus from accelerators, command handler
void OnActivate(THANDLER_VALUES& values);  // WM_ACTIVATE: an activated form goes to the front,
                                           // with the focus on the control it last had
// WM_GETMINMAXINFO: the form's own WM_SIZING handler, if it has one, applied to its frame
// dragged by the bottom-right corner down to nothing, gives the minimum tracking size (window
// size, frame included; never smaller than the size proposed). The system asks WM_SIZING only
// while the user drags the frame; maximising, snapping and sizes the desktop sets ask this.
void OnGetMinMaxInfo(THANDLER_VALUES& values);
// WM_WINDOWPOSCHANGING: a size below that minimum is kept at the minimum by DefWindowProc; the
// form then sets its own place once more (WM_REASSERT_SIZE, posted by WM_WINDOWPOSCHANGED once
// the change is over), because Wine leaves the desktop's native window at the smaller size the
// window manager chose. A desktop that insists on the same size again is left alone.
void OnWindowPosChanging(THANDLER_VALUES& values);
void OnWindowPosChanged(THANDLER_VALUES& values);
// The framework's own message, posted by OnWindowPosChanging.
constexpr UINT WM_REASSERT_SIZE = WM_USER + 0x3A00;
void OnReassertSize(THANDLER_VALUES& values);

// The window procedure of the framework's class. Never lets an exception out: errors of
// handlers are shown with ShowError, and when that fails too, written to standard error.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// While at least one guard lives, WindowProc calls no handler at all and hands every message to
// DefWindowProcW.
class THANDLER_BLOCK {
 public:
  THANDLER_BLOCK();
  ~THANDLER_BLOCK();
  THANDLER_BLOCK(const THANDLER_BLOCK&) = delete;
  THANDLER_BLOCK& operator=(const THANDLER_BLOCK&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Forms and controls

// Creates an invisible top-level window of the framework's class, placed at a quarter of the
// screen with half its size. The first successful call registers the class, named after its
// caption, makes the shared font and registers the built-in handlers. The caption is passed to
// the A call unconverted: set a non-ASCII caption afterwards with STRINGS::SetText.
// Raises CANNOT_REGISTER_CLASS (nothing is recorded; the next call tries the set-up again) or
// CANNOT_CREATE_WINDOW (also once all WINDOW_COUNT records are taken: records are never reused).
HWND CreateForm(std::string_view caption, DWORD style, HWND parent);

struct TBOUNDS {
  std::int32_t X;
  std::int32_t Y;
  std::int32_t Width;
  std::int32_t Height;
};

// Creates a child control of a system class ("edit", "button") with the shared font. Its
// control identifier is its index in the registry, which WM_COMMAND carries; `command` (or
// none) is called by OnCommand for every WM_COMMAND of the control and for its accelerator.
// Raises CANNOT_CREATE_WINDOW (as CreateForm does); nothing is recorded then.
HWND CreateControl(std::string_view className, std::string_view text, DWORD style,
                   DWORD exStyle, HWND parent, TBOUNDS bounds, THANDLER command);

// A message box with the error icon and the caption "ERROR", owned by the front form.
// Raises NO_MAIN_FORM when no form has been shown or activated yet.
void ShowError(std::string_view text);

// What the error box says of the exception being handled (call only inside a catch block):
// "Exception name: " and the name of one of our named errors; for any other exception its type
// and, when it has one, a line "Message: " with its text.
std::string DescribeCurrentError();

// ---------------------------------------------------------------------------------------------
// Activation, showing and closing

// Moves the form to the head of the activation list.
void BringToFront(HWND window);

// Shows the form and puts it in front. The very first form shown gets neither focus nor
// owner. A later form gets the focus; a modal one disables the form that was in front, which
// is enabled and shown again when the modal form is closed.
//
// WM_CLOSE (OnClose) closes the front form, whatever window it was sent to: the form is hidden
// and the one behind it comes to the front with the focus; closing the last form of the list
// posts WM_QUIT and leaves it shown. A form destroys itself only when its own WM_CLOSE handler
// leaves CallDefault true; its WM_DESTROY then posts WM_QUIT.
void ShowForm(HWND form, bool modal);

// ---------------------------------------------------------------------------------------------
// Keyboard and message loop

struct TACCELERATOR {
  BYTE Flags;   // FVIRTKEY, FSHIFT, FCONTROL, FALT
  WORD Key;     // a virtual-key code with FVIRTKEY
  HWND Target;  // a control or form of the framework
};

// Replaces the form's accelerator table (an empty list leaves it without one). Only the front
// form's accelerators are active. An accelerator focuses its target and then runs the target's
// command handler, as a click would; the key produces no character.
void SetAccelerators(HWND form, std::initializer_list<TACCELERATOR> items);
void SetAccelerators(HWND form, const std::vector<TACCELERATOR>& items);

// Accelerators of the front form, else TranslateMessage and DispatchMessageW.
void PumpMessage(MSG& message);

// Dispatches messages until WM_QUIT. Raises NO_MAIN_FORM before any form has been shown.
void MessageLoop();

// Dispatches whatever is queued and returns how many messages it dispatched; one PeekMessageW
// on an empty queue. Called from long computations inside a handler. A WM_QUIT it meets is
// posted again and ends this call, so the enclosing MessageLoop still ends on it.
std::int32_t ProcessMessages();

// ---------------------------------------------------------------------------------------------
// Layout

// Resizes the window about its centre until its client area is width x height. Stops after a
// few rounds, or when a round changes nothing, if the window cannot take that size.
void SetClientSize(HWND window, std::int32_t width, std::int32_t height);

// The client position of a packed screen point (the lParam of WM_MOUSEWHEEL); each half is
// read as a signed 16-bit number, so points left of or above the screen stay negative.
POINT ScreenToClientPoint(HWND window, DWORD packedPoint);

// ---------------------------------------------------------------------------------------------
// Windows as tables of rows

// A form's controls are described by a table, one row per control, from top to bottom:
//   HWND Edit, Accept;
//   constexpr TROW ROWS[] = {
//       {TKIND::EDIT, "0 0", TEXT_STYLE, WS_EX_CLIENTEDGE, Share(1), nullptr, Alt('P'), &Edit},
//       {TKIND::BUTTON, "Accept (&A)", BUTTON_STYLE, 0, Fixed(20), OnAccept, Alt('A'), &Accept},
//   };
//   CreateRows(form, ROWS);  ...  SetHandler(form, WM_SIZE, OnSizeStackRows);
// A KEY row makes no control: it is one more accelerator of the form, whose WM_COMMAND the
// form's own handler sees (its identifier is the form's index).

enum class TKIND : BYTE { EDIT, BUTTON, KEY };

// A row's height: fixed pixels, or a share of what the fixed rows leave.
struct THEIGHT {
  std::int32_t Pixels;
  std::int32_t Share;  // 0: fixed
};
constexpr THEIGHT Fixed(std::int32_t pixels) { return {pixels, 0}; }
constexpr THEIGHT Share(std::int32_t share) { return {0, share}; }

// An accelerator key; Flags 0 for none.
struct TKEY {
  BYTE Flags;  // FVIRTKEY, FSHIFT, FCONTROL, FALT
  WORD Key;    // a virtual-key code
};
constexpr TKEY NO_KEY{0, 0};
constexpr TKEY Key(WORD key) { return {FVIRTKEY, key}; }
constexpr TKEY Alt(WORD key) { return {FVIRTKEY | FALT, key}; }
constexpr TKEY ControlShift(WORD key) { return {FVIRTKEY | FCONTROL | FSHIFT, key}; }

struct TROW {
  TKIND Kind;
  std::string_view Text;
  DWORD Style;  // a row without WS_VISIBLE takes no room
  DWORD ExStyle;
  THEIGHT Height;
  THANDLER Command;  // as for CreateControl; none for a KEY row
  TKEY Key;
  HWND* Handle;  // where the control is kept for the window's code, or nullptr
};

// Creates the rows' controls on `form` in order (CreateControl, with its errors) and replaces
// the form's accelerators by the rows' keys. The form remembers its visible controls for
// StackRows; the table itself need not outlive the call.
void CreateRows(HWND form, std::span<const TROW> rows);

// The one layout rule: the form's visible rows placed in `box` (client coordinates) one below
// the other, each as wide as the box. A fixed row takes its pixels; the share rows divide what
// the fixed rows leave in proportion to their shares, the last one taking what rounding leaves.
// Each row's top is the sum of the heights above it, also when less than nothing is left; a
// height below 0 is given as 0. Nothing for a form without rows.
void StackRows(HWND form, RECT box);

// A WM_SIZE handler: the form's rows stacked over its whole client area.
void OnSizeStackRows(THANDLER_VALUES& values);

// ---------------------------------------------------------------------------------------------
// The registry. Callers read it (tests, diagnostics) through State; only the framework
// writes it.

struct TWINDOW_INFO {
  HWND Wnd;
  DWORD Index;  // position in Windows; for a control also its identifier
  HACCEL Accel;
  TWINDOW_INFO* Newer;  // activation list: towards the front
  TWINDOW_INFO* Older;  // activation list: the form that was in front before
  TWINDOW_INFO* Owner;  // the form disabled when this one was shown modally
};

// CRC-32 of the reflected polynomial 0xEDB88320, starting at 0xFFFFFFFF, without the final
// complement: the hash of both maps.
std::uint32_t Crc32(const BYTE* bytes, std::size_t count, std::uint32_t hash = 0xFFFFFFFFu);

// A hash map hashed with Crc32 over the key's bytes as KEY_BYTES lays them out; bucket =
// hash mod bucket count. Insert-or-replace, Contains, Lookup, and no removal.
template <typename KEY, typename VALUE, std::uint32_t (*HASH)(const KEY&)>
class HASH_MAP {
 public:
  void Insert(const KEY& key, const VALUE& value) {
    if (VALUE* found = Find(key)) {
      *found = value;
      return;
    }
    if (Count >= Buckets.size()) Grow();
    Buckets[HASH(key) % Buckets.size()].push_back({key, value});
    ++Count;
  }
  bool Contains(const KEY& key) const { return Find(key) != nullptr; }
  VALUE& Lookup(const KEY& key) {
    if (VALUE* found = Find(key)) return *found;
    throw KEY_NOT_FOUND();
  }
  const VALUE& Lookup(const KEY& key) const {
    if (const VALUE* found = Find(key)) return *found;
    throw KEY_NOT_FOUND();
  }
  // The value of the key, or nullptr: Contains and Lookup in one hash.
  VALUE* Find(const KEY& key) {
    for (ENTRY& entry : Buckets[HASH(key) % Buckets.size()])
      if (entry.Key == key) return &entry.Value;
    return nullptr;
  }
  const VALUE* Find(const KEY& key) const {
    for (const ENTRY& entry : Buckets[HASH(key) % Buckets.size()])
      if (entry.Key == key) return &entry.Value;
    return nullptr;
  }
  std::size_t Size() const { return Count; }
  std::size_t BucketCount() const { return Buckets.size(); }

 private:
  struct ENTRY {
    KEY Key;
    VALUE Value;
  };
  void Grow() {
    std::vector<std::vector<ENTRY>> old(Buckets.size() * 2);
    old.swap(Buckets);
    for (std::vector<ENTRY>& bucket : old)
      for (ENTRY& entry : bucket) Buckets[HASH(entry.Key) % Buckets.size()].push_back(entry);
  }
  std::vector<std::vector<ENTRY>> Buckets = std::vector<std::vector<ENTRY>>(64);
  std::size_t Count = 0;
};

struct HANDLER_KEY {
  HWND Wnd;
  UINT Msg;
  bool operator==(const HANDLER_KEY&) const = default;
};

// The four bytes of the handle number little-endian, then (for HANDLER_KEY) the four bytes of
// the message number.
std::uint32_t HashWindow(const HWND& window);
std::uint32_t HashHandlerKey(const HANDLER_KEY& key);

using HWND_AWI_MAPS = HASH_MAP<HWND, TWINDOW_INFO*, HashWindow>;
using HWND_FOCUS_MAPS = HASH_MAP<HWND, HWND, HashWindow>;
using HM_HANDLER_MAPS = HASH_MAP<HANDLER_KEY, THANDLER, HashHandlerKey>;

// A control as StackRows places it.
struct TPLACED_ROW {
  HWND Control;
  THEIGHT Height;
};
using HWND_ROWS_MAPS = HASH_MAP<HWND, std::vector<TPLACED_ROW>, HashWindow>;

constexpr std::size_t WINDOW_COUNT = 65536;

// COUNT entries of a plain type, every one all zero bits (null pointers, 0) until written,
// and never moved. The memory comes from calloc, which hands a table this large out as fresh
// pages of the system's zeroed memory: a page costs nothing until an entry on it is used.
template <typename ENTRY, std::size_t COUNT>
class ZEROED_TABLE {
  static_assert(std::is_trivially_default_constructible_v<ENTRY> &&
                std::is_trivially_copyable_v<ENTRY> && std::is_trivially_destructible_v<ENTRY>);

 public:
  ZEROED_TABLE() : Entries(static_cast<ENTRY*>(std::calloc(COUNT, sizeof(ENTRY)))) {
    if (!Entries) throw std::bad_alloc();
  }
  ~ZEROED_TABLE() { std::free(Entries); }
  ZEROED_TABLE(const ZEROED_TABLE&) = delete;
  ZEROED_TABLE& operator=(const ZEROED_TABLE&) = delete;

  ENTRY& operator[](std::size_t i) { return Entries[i]; }
  const ENTRY& operator[](std::size_t i) const { return Entries[i]; }

 private:
  ENTRY* Entries;
};

// The module's state, one object for the whole program. The tables have WINDOW_COUNT entries
// from the start and never change size: the maps point into Windows.
struct TFORMS_STATE {
  ZEROED_TABLE<TWINDOW_INFO, WINDOW_COUNT> Windows;
  ZEROED_TABLE<THANDLER, WINDOW_COUNT> Commands;  // none: nullptr
  WORD NextIndex = 0;  // the index of the next window or control created
  HWND_AWI_MAPS WindowMap;
  HWND_FOCUS_MAPS LastFocus;  // form -> its control that had the focus when it was deactivated
  HM_HANDLER_MAPS Handlers;
  HWND_ROWS_MAPS Rows;  // form -> its visible rows, from CreateRows
  TWINDOW_INFO* Front = nullptr;  // head of the activation list
  int BlockCount = 0;             // live THANDLER_BLOCK guards
  bool FirstForm = true;          // until the first CreateForm has succeeded
  STRINGS::AWIDE ClassName;       // the first form's caption
  HFONT FormFont = nullptr;       // given to every window and control
  HINSTANCE Instance = nullptr;
  HWND Reasserted = nullptr;  // the form whose size OnWindowPosChanging set again last,
  SIZE Refused{};             // and the size it refused then
  bool ReassertDue = false;   // to be posted when the change of Reasserted's place is over
};

// The state, for reading; only the framework writes it.
extern const TFORMS_STATE& State;

}  // namespace WINAPI::FORMS
