#include <platform/sdl/x11_selection.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <vector>

namespace PLATFORM::SDL::X11 {
namespace {

using CLOCK = std::chrono::steady_clock;

struct OWNED {
  std::string Text;
  std::vector<CLIPBOARD_ITEM> Data;  // in place of the text, when HoldsData
  std::vector<Atom> DataTargets;     // the atoms of the data's types
  bool HoldsData = false;
  bool Owned = false;
  Time Since = CurrentTime;
};

// A text handed out in pieces: each goes into the requestor's property once it has deleted the
// one before; an empty piece ends the transfer.
struct OUTGOING {
  Window Requestor;
  Atom Property;
  Atom Type;
  std::string Bytes;
  std::size_t Sent = 0;
  bool Ended = false;  // the empty piece is written
  CLOCK::time_point Deadline;
};

}  // namespace

struct SELECTIONS::STATE {
  Display* Connection = nullptr;
  Window Self = 0;
  Atom Targets = 0, Utf8 = 0, Text = 0, PlainUtf8 = 0, Incr = 0, Clipboard = 0, Property = 0;
  std::array<OWNED, 2> Owned;
  std::vector<OUTGOING> Outgoing;

  Atom AtomOf(SELECTION which) const {
    return which == SELECTION::PRIMARY ? XA_PRIMARY : Clipboard;
  }
  OWNED* Of(Atom selection) {
    if (selection == XA_PRIMARY) return &Owned[0];
    if (selection == Clipboard) return &Owned[1];
    return nullptr;
  }
  ~STATE() {
    if (!Connection) return;
    if (Self) XDestroyWindow(Connection, Self);
    XCloseDisplay(Connection);
  }
};

namespace {

// Errors about windows of other programs (a requestor that went away before its answer) are
// theirs, not this program's; Xlib's default handler would end the process for them.
Display* trappedConnection = nullptr;
XErrorHandler outerHandler = nullptr;

int IgnoreTrapped(Display* display, XErrorEvent* error) {
  if (display == trappedConnection) return 0;
  return outerHandler ? outerHandler(display, error) : 0;
}

class ERROR_TRAP {
 public:
  explicit ERROR_TRAP(Display* display) : Display_(display) {
    XSync(Display_, False);
    trappedConnection = Display_;
    outerHandler = XSetErrorHandler(IgnoreTrapped);
  }
  ERROR_TRAP(const ERROR_TRAP&) = delete;
  ERROR_TRAP& operator=(const ERROR_TRAP&) = delete;
  ~ERROR_TRAP() {
    XSync(Display_, False);
    XSetErrorHandler(outerHandler);
    trappedConnection = nullptr;
  }

 private:
  Display* Display_;
};

// A timestamp from the server, as the rules for selections ask of an owner: the time of a
// property change on the program's own window.
Time ServerTime(const SELECTIONS::STATE& state) {
  XChangeProperty(state.Connection, state.Self, state.Property, XA_STRING, 8, PropModeAppend,
                  nullptr, 0);
  XEvent event;
  XWindowEvent(state.Connection, state.Self, PropertyChangeMask, &event);
  return event.xproperty.time;
}

// The largest piece: what one request may carry, with room for the request's own fields, and
// no more than PIECE_BYTES.
long PieceBytes(Display* display) {
  long units = XExtendedMaxRequestSize(display);
  if (units <= 0) units = XMaxRequestSize(display);
  return std::min(units * 4 - 64, SELECTIONS::PIECE_BYTES);
}

// Waits until the connection has something to read or the deadline passes.
bool WaitReadable(Display* display, CLOCK::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - CLOCK::now()).count();
  if (left <= 0) return false;
  pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
  return poll(&descriptor, 1, int(left)) > 0;
}

// The length of the UTF-8 sequence `lead` starts and its payload bits; 0 for a byte that
// starts none.
int SequenceLength(unsigned char lead, char32_t& bits) {
  if (lead < 0x80) return bits = lead, 1;
  if ((lead & 0xE0) == 0xC0) return bits = lead & 0x1F, 2;
  if ((lead & 0xF0) == 0xE0) return bits = lead & 0x0F, 3;
  if ((lead & 0xF8) == 0xF0) return bits = lead & 0x07, 4;
  return 0;
}

}  // namespace

std::string Utf8ToLatin1(const std::string& utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    int length = SequenceLength(static_cast<unsigned char>(utf8[i]), code);
    bool whole = length > 0 && i + std::size_t(length) <= utf8.size();
    for (int k = 1; whole && k < length; ++k) {
      auto next = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    latin1 += whole && code < 0x100 ? char(code) : '?';
    i += whole ? std::size_t(length) : 1;
  }
  return latin1;
}

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string utf8;
  utf8.reserve(latin1.size());
  for (char c : latin1) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += char(0xC0 | (byte >> 6));
      utf8 += char(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::unique_ptr<SELECTIONS> SELECTIONS::Open() {
  auto state = std::make_unique<STATE>();
  state->Connection = XOpenDisplay(nullptr);
  if (!state->Connection) return nullptr;
  Display* display = state->Connection;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  state->Self = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0,
                              CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
  state->Targets = XInternAtom(display, "TARGETS", False);
  state->Utf8 = XInternAtom(display, "UTF8_STRING", False);
  state->Text = XInternAtom(display, "TEXT", False);
  state->PlainUtf8 = XInternAtom(display, "text/plain;charset=utf-8", False);
  state->Incr = XInternAtom(display, "INCR", False);
  state->Clipboard = XInternAtom(display, "CLIPBOARD", False);
  state->Property = XInternAtom(display, "VENDRIX_SELECTION", False);
  XFlush(display);
  return std::make_unique<SELECTIONS>(std::move(state));
}

SELECTIONS::SELECTIONS(std::unique_ptr<STATE> state) : State_(std::move(state)) {}

SELECTIONS::~SELECTIONS() = default;

void SELECTIONS::Own(SELECTION which, const std::string& utf8) {
  Serve();  // a loss of the selection that waits is noted first
  OWNED& owned = State_->Owned[std::size_t(which)];
  owned.Text = utf8;
  owned.Data.clear();
  owned.DataTargets.clear();
  owned.HoldsData = false;
  Take(which);
}

void SELECTIONS::OwnData(SELECTION which, std::vector<CLIPBOARD_ITEM> items) {
  Serve();
  STATE& state = *State_;
  OWNED& owned = state.Owned[std::size_t(which)];
  owned.Text.clear();
  owned.DataTargets.clear();
  for (const CLIPBOARD_ITEM& item : items) {
    owned.DataTargets.push_back(XInternAtom(state.Connection, item.Type.c_str(), False));
  }
  owned.Data = std::move(items);
  owned.HoldsData = true;
  Take(which);
}

bool SELECTIONS::HoldsData(SELECTION which) {
  Serve();
  const OWNED& owned = State_->Owned[std::size_t(which)];
  return owned.Owned && owned.HoldsData;
}

// Becomes the selection's owner, unless it is already.
void SELECTIONS::Take(SELECTION which) {
  STATE& state = *State_;
  OWNED& owned = state.Owned[std::size_t(which)];
  if (owned.Owned) return;
  Display* display = state.Connection;
  const Atom selection = state.AtomOf(which);
  owned.Since = ServerTime(state);
  XSetSelectionOwner(display, selection, state.Self, owned.Since);
  owned.Owned = XGetSelectionOwner(display, selection) == state.Self;
}

bool SELECTIONS::Busy() const {
  const STATE& state = *State_;
  return !state.Outgoing.empty() ||
         std::any_of(state.Owned.begin(), state.Owned.end(),
                     [](const OWNED& owned) { return owned.Owned; });
}

int SELECTIONS::ServeIntervalMs() const {
  return State_->Outgoing.empty() ? SERVE_INTERVAL_MS : 1;
}

void SELECTIONS::Serve() {
  STATE& state = *State_;
  Display* display = state.Connection;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Handle(event);
  }
  const auto now = CLOCK::now();
  std::erase_if(state.Outgoing, [now](const OUTGOING& out) { return now > out.Deadline; });
}

void SELECTIONS::Handle(const XEvent& event) {
  STATE& state = *State_;
  if (event.type == SelectionRequest) return Answer(event);
  if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
      event.xproperty.window != state.Self) {
    return SendNextPiece(event);
  }
  if (event.type == SelectionClear && event.xselectionclear.window == state.Self) {
    if (OWNED* owned = state.Of(event.xselectionclear.selection)) owned->Owned = false;
  }
}

void SELECTIONS::Answer(const XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  Display* display = State_->Connection;
  ERROR_TRAP trap(display);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Requestors of old name no property: the target is the property then.
  Atom property = request.property != None ? request.property : request.target;
  reply.xselection.property = Provide(event, property) ? property : None;
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

// The selection as UTF-8 (UTF8_STRING, TEXT, text/plain;charset=utf-8), Latin-1 (STRING) or
// the list of targets, written into the requestor's property, or the start of a transfer in
// pieces for a long text; data in place of text as its own targets. False for other targets
// and for requests from before the selection was taken.
bool SELECTIONS::Provide(const XEvent& event, unsigned long property) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  STATE& state = *State_;
  Display* display = state.Connection;
  const OWNED* owned = state.Of(request.selection);
  bool current = owned && owned->Owned && request.owner == state.Self &&
                 (request.time == CurrentTime || request.time >= owned->Since);
  if (!current) return false;
  if (owned->HoldsData) return ProvideData(event, property);
  if (request.target == state.Targets) {
    const Atom targets[] = {state.Targets, state.Utf8, state.Text, XA_STRING, state.PlainUtf8};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 5);
    return true;
  }
  const Atom target = request.target;
  if (target != state.Utf8 && target != state.Text && target != XA_STRING &&
      target != state.PlainUtf8) {
    return false;
  }
  const Atom type = target == state.Text ? state.Utf8 : target;
  Deliver(event, property, type,
          type == XA_STRING ? Utf8ToLatin1(owned->Text) : owned->Text);
  return true;
}

bool SELECTIONS::ProvideData(const XEvent& event, unsigned long property) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  STATE& state = *State_;
  const OWNED& owned = *state.Of(request.selection);
  if (request.target == state.Targets) {
    std::vector<Atom> targets{state.Targets};
    targets.insert(targets.end(), owned.DataTargets.begin(), owned.DataTargets.end());
    XChangeProperty(state.Connection, request.requestor, property, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(targets.data()),
                    int(targets.size()));
    return true;
  }
  for (std::size_t i = 0; i < owned.Data.size(); ++i) {
    if (owned.DataTargets[i] != request.target) continue;
    Deliver(event, property, request.target, owned.Data[i].Bytes);
    return true;
  }
  return false;
}

// The bytes into the requestor's property as `type`, or the start of a transfer in pieces when
// they are more than one request may carry.
void SELECTIONS::Deliver(const XEvent& event, unsigned long property, unsigned long type,
                         std::string bytes) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  STATE& state = *State_;
  Display* display = state.Connection;
  if (long(bytes.size()) > PieceBytes(display)) {
    XSelectInput(display, request.requestor, PropertyChangeMask);
    const long size = long(bytes.size());
    XChangeProperty(display, request.requestor, property, state.Incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    const auto deadline = CLOCK::now() + std::chrono::milliseconds(PIECE_TIMEOUT_MS);
    state.Outgoing.push_back({request.requestor, property, Atom(type), std::move(bytes), 0,
                              false, deadline});
    return;
  }
  XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
}

// The requestor took a piece (deleted the property): the next one, or the empty one that ends
// the transfer, or nothing more after that.
void SELECTIONS::SendNextPiece(const XEvent& deletion) {
  STATE& state = *State_;
  Display* display = state.Connection;
  auto found = std::find_if(state.Outgoing.begin(), state.Outgoing.end(), [&](const auto& out) {
    return out.Requestor == deletion.xproperty.window && out.Property == deletion.xproperty.atom;
  });
  if (found == state.Outgoing.end()) return;
  ERROR_TRAP trap(display);
  OUTGOING& out = *found;
  if (out.Ended) {
    XSelectInput(display, out.Requestor, NoEventMask);
    state.Outgoing.erase(found);
    return;
  }
  const std::size_t piece =
      std::min(out.Bytes.size() - out.Sent, std::size_t(PieceBytes(display)));
  XChangeProperty(display, out.Requestor, out.Property, out.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(out.Bytes.data() + out.Sent),
                  int(piece));
  out.Sent += piece;
  out.Ended = piece == 0;
  out.Deadline = CLOCK::now() + std::chrono::milliseconds(PIECE_TIMEOUT_MS);
}

std::string SELECTIONS::Text(SELECTION which) {
  Serve();
  STATE& state = *State_;
  const OWNED& owned = state.Owned[std::size_t(which)];
  if (owned.Owned) return owned.Text;  // empty while it holds data
  if (XGetSelectionOwner(state.Connection, state.AtomOf(which)) == None) return {};
  std::string text;
  for (Atom target : {state.Utf8, Atom(XA_STRING)}) {
    bool refused = false;
    if (Receive(which, target, text, refused)) return text;
    if (!refused) break;  // no answer in time: asking again would only wait again
  }
  return {};
}

// Asks the owner for the selection as `target` and waits for its answer; `refused` tells a
// refusal from silence.
bool SELECTIONS::Receive(SELECTION which, unsigned long target, std::string& text,
                         bool& refused) {
  const STATE& state = *State_;
  Display* display = state.Connection;
  const Atom selection = state.AtomOf(which);
  XDeleteProperty(display, state.Self, state.Property);
  XConvertSelection(display, selection, target, state.Property, state.Self, CurrentTime);
  XFlush(display);
  const auto deadline = CLOCK::now() + std::chrono::milliseconds(READ_TIMEOUT_MS);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != SelectionNotify || event.xselection.requestor != state.Self ||
          event.xselection.selection != selection) {
        Handle(event);
        continue;
      }
      refused = true;  // an answer this program cannot take is as good as a refusal
      return event.xselection.property != None && TakeAnswer(text);
    }
    if (!WaitReadable(display, deadline)) return false;
  }
}

// The answer the owner left in this program's property, which is deleted on the way; text in
// one piece, or the start of a transfer in pieces.
bool SELECTIONS::TakeAnswer(std::string& text) {
  const STATE& state = *State_;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(state.Connection, state.Self, state.Property, 0, LONG_MAX / 4,
                                  True, AnyPropertyType, &type, &format, &count, &after, &data);
  std::unique_ptr<unsigned char, decltype(&XFree)> owned(data, &XFree);
  if (status != Success || !data) return false;
  if (type == state.Incr) return TakePieces(text);
  if (format != 8 || (type != state.Utf8 && type != XA_STRING)) return false;
  std::string bytes(reinterpret_cast<const char*>(data), count);
  text = type == XA_STRING ? Latin1ToUtf8(bytes) : bytes;
  return true;
}

// The pieces of a transfer, each taken (and deleted, which asks for the next) as the owner
// writes it, until the empty one; given up when a piece does not come within READ_TIMEOUT_MS.
bool SELECTIONS::TakePieces(std::string& text) {
  const STATE& state = *State_;
  Display* display = state.Connection;
  std::string bytes;
  Atom pieceType = None;
  auto deadline = CLOCK::now() + std::chrono::milliseconds(READ_TIMEOUT_MS);
  for (;;) {
    XEvent event;
    if (!XCheckTypedWindowEvent(display, state.Self, PropertyNotify, &event)) {
      if (XPending(display) > 0) {
        XNextEvent(display, &event);
        Handle(event);
      } else if (!WaitReadable(display, deadline)) {
        return false;
      }
      continue;
    }
    if (event.xproperty.atom != state.Property || event.xproperty.state != PropertyNewValue)
      continue;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, state.Self, state.Property, 0, LONG_MAX / 4, True,
                                    AnyPropertyType, &type, &format, &count, &after, &data);
    std::unique_ptr<unsigned char, decltype(&XFree)> owned(data, &XFree);
    if (status != Success || format != 8) return false;
    if (count == 0) break;
    pieceType = type;
    bytes.append(reinterpret_cast<const char*>(data), count);
    deadline = CLOCK::now() + std::chrono::milliseconds(READ_TIMEOUT_MS);
  }
  if (pieceType != state.Utf8 && pieceType != XA_STRING && !bytes.empty()) return false;
  text = pieceType == XA_STRING ? Latin1ToUtf8(bytes) : bytes;
  return true;
}

}  // namespace PLATFORM::SDL::X11
