// The PRIMARY selection of X desktops, which SDL 2.26 does not offer: the text the user selected
// last, in any program, pasted with the middle button. Served over a connection of its own, so
// that SDL's event handling never sees (and never answers) these requests.
#pragma once

#include <memory>
#include <string>

union _XEvent;

namespace PLATFORM::SDL::X11 {

class PRIMARY_SELECTION {
 public:
  // Connects to the display named by DISPLAY; nullptr when there is none.
  static std::unique_ptr<PRIMARY_SELECTION> Open();
  ~PRIMARY_SELECTION();
  PRIMARY_SELECTION(const PRIMARY_SELECTION&) = delete;
  PRIMARY_SELECTION& operator=(const PRIMARY_SELECTION&) = delete;

  // Takes the selection with this text (UTF-8, LF line ends).
  void Own(const std::string& utf8);
  // While owned, other programs' requests wait for Serve; the caller serves at least this often.
  bool Owned() const { return Owned_; }
  static constexpr int SERVE_INTERVAL_MS = 30;
  // Answers every request that waits and notes a loss of the selection; cheap when none waits.
  void Serve();
  // The selection's text: this program's own, another owner's (UTF8_STRING, else Latin-1
  // STRING), or empty when there is none or its owner does not answer within READ_TIMEOUT_MS.
  std::string Text();
  static constexpr int READ_TIMEOUT_MS = 1000;

  struct STATE;  // the connection, the window and the atoms
  explicit PRIMARY_SELECTION(std::unique_ptr<STATE> state);  // Open is the way in

 private:
  void Handle(const _XEvent& event);
  void Answer(const _XEvent& request);
  bool Provide(const _XEvent& request, unsigned long property);
  bool Receive(unsigned long target, int timeoutMilliseconds, std::string& text, bool& refused);
  bool TakeAnswer(std::string& text);

  std::unique_ptr<STATE> State_;
  std::string Text_;
  bool Owned_ = false;
};

// UTF-8 as Latin-1 (false when a character lies beyond it) and back.
bool Utf8ToLatin1(const std::string& utf8, std::string& latin1);
std::string Latin1ToUtf8(const std::string& latin1);

}  // namespace PLATFORM::SDL::X11
