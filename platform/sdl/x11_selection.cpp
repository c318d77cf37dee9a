#include <platform/sdl/x11_selection.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <climits>

namespace PLATFORM::SDL::X11 {

struct PRIMARY_SELECTION::STATE {
  Display* Connection = nullptr;
  Window Self = 0;
  Atom Targets = 0, Utf8 = 0, Text = 0, Property = 0;
  Time OwnedSince = CurrentTime;
  ~STATE() {
    if (!Connection) return;
    if (Self) XDestroyWindow(Connection, Self);
    XCloseDisplay(Connection);
  }
};

namespace {

using CLOCK = std::chrono::steady_clock;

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
Time ServerTime(const PRIMARY_SELECTION::STATE& state) {
  XChangeProperty(state.Connection, state.Self, state.Property, XA_STRING, 8, PropModeAppend,
                  nullptr, 0);
  XEvent event;
  XWindowEvent(state.Connection, state.Self, PropertyChangeMask, &event);
  return event.xproperty.time;
}

// The largest property one request may carry, with room for the request's own fields.
long MaximumBytes(Display* display) {
  long units = XExtendedMaxRequestSize(display);
  if (units <= 0) units = XMaxRequestSize(display);
  return units * 4 - 64;
}

// Waits until the connection has something to read or the deadline passes.
bool WaitReadable(Display* display, CLOCK::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - CLOCK::now()).count();
  if (left <= 0) return false;
  pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
  return poll(&descriptor, 1, int(left)) > 0;
}

}  // namespace

bool Utf8ToLatin1(const std::string& utf8, std::string& latin1) {
  latin1.clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      latin1 += char(byte);
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      latin1 += char(((byte & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return false;
    }
  }
  return true;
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

std::unique_ptr<PRIMARY_SELECTION> PRIMARY_SELECTION::Open() {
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
  state->Property = XInternAtom(display, "VENDRIX_SELECTION", False);
  XFlush(display);
  return std::make_unique<PRIMARY_SELECTION>(std::move(state));
}

PRIMARY_SELECTION::PRIMARY_SELECTION(std::unique_ptr<STATE> state) : State_(std::move(state)) {}

PRIMARY_SELECTION::~PRIMARY_SELECTION() = default;

void PRIMARY_SELECTION::Own(const std::string& utf8) {
  Serve();  // a loss of the selection that waits is noted first
  Text_ = utf8;
  if (Owned_) return;
  Display* display = State_->Connection;
  State_->OwnedSince = ServerTime(*State_);
  XSetSelectionOwner(display, XA_PRIMARY, State_->Self, State_->OwnedSince);
  Owned_ = XGetSelectionOwner(display, XA_PRIMARY) == State_->Self;
}

void PRIMARY_SELECTION::Serve() {
  Display* display = State_->Connection;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Handle(event);
  }
}

void PRIMARY_SELECTION::Handle(const XEvent& event) {
  if (event.type == SelectionRequest) return Answer(event);
  if (event.type == SelectionClear && event.xselectionclear.selection == XA_PRIMARY &&
      event.xselectionclear.window == State_->Self) {
    Owned_ = false;
  }
}

void PRIMARY_SELECTION::Answer(const XEvent& event) {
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

// The selection as UTF-8 (UTF8_STRING, TEXT), Latin-1 (STRING, refused for text beyond it) or
// the list of targets, written into the requestor's property. False for other targets, for
// requests from before the selection was taken, and for texts too long for one property (there
// are no incremental transfers).
bool PRIMARY_SELECTION::Provide(const XEvent& event, unsigned long property) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  const STATE& state = *State_;
  Display* display = state.Connection;
  bool current = Owned_ && request.selection == XA_PRIMARY && request.owner == state.Self &&
                 (request.time == CurrentTime || request.time >= state.OwnedSince);
  if (!current) return false;
  if (request.target == state.Targets) {
    const Atom targets[] = {state.Targets, state.Utf8, state.Text, XA_STRING};
    XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 4);
    return true;
  }
  if (request.target != state.Utf8 && request.target != state.Text && request.target != XA_STRING)
    return false;
  std::string bytes = Text_;
  Atom type = request.target == XA_STRING ? XA_STRING : state.Utf8;
  if (type == XA_STRING && !Utf8ToLatin1(Text_, bytes)) return false;
  if (long(bytes.size()) > MaximumBytes(display)) return false;
  XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  return true;
}

std::string PRIMARY_SELECTION::Text() {
  Serve();
  if (Owned_) return Text_;
  Display* display = State_->Connection;
  if (XGetSelectionOwner(display, XA_PRIMARY) == None) return {};
  const auto deadline = CLOCK::now() + std::chrono::milliseconds(READ_TIMEOUT_MS);
  std::string text;
  for (Atom target : {State_->Utf8, Atom(XA_STRING)}) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - CLOCK::now()).count();
    bool refused = false;
    if (left <= 0) break;
    if (Receive(target, int(left), text, refused)) return text;
    if (!refused) break;  // no answer in time: asking again would only wait again
  }
  return {};
}

// Asks the owner for the selection as `target` and waits for its answer; `refused` tells a
// refusal from silence.
bool PRIMARY_SELECTION::Receive(unsigned long target, int timeoutMilliseconds, std::string& text,
                                bool& refused) {
  const STATE& state = *State_;
  Display* display = state.Connection;
  XDeleteProperty(display, state.Self, state.Property);
  XConvertSelection(display, XA_PRIMARY, target, state.Property, state.Self, CurrentTime);
  XFlush(display);
  const auto deadline = CLOCK::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != SelectionNotify || event.xselection.requestor != state.Self ||
          event.xselection.selection != XA_PRIMARY) {
        Handle(event);
        continue;
      }
      if (event.xselection.property == None) {
        refused = true;
        return false;
      }
      refused = true;  // an answer this program cannot take is as good as a refusal
      return TakeAnswer(text);
    }
    if (!WaitReadable(display, deadline)) return false;
  }
}

// The answer the owner left in this program's property, which is deleted on the way; false for
// anything but text in one piece (an incremental transfer is not taken).
bool PRIMARY_SELECTION::TakeAnswer(std::string& text) {
  const STATE& state = *State_;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(state.Connection, state.Self, state.Property, 0, LONG_MAX / 4,
                                  True, AnyPropertyType, &type, &format, &count, &after, &data);
  std::unique_ptr<unsigned char, decltype(&XFree)> owned(data, &XFree);
  if (status != Success || !data || format != 8) return false;
  if (type != state.Utf8 && type != XA_STRING) return false;
  std::string bytes(reinterpret_cast<const char*>(data), count);
  text = type == XA_STRING ? Latin1ToUtf8(bytes) : bytes;
  return true;
}

}  // namespace PLATFORM::SDL::X11
