// The PRIMARY and CLIPBOARD selections of X desktops. SDL 2.26 offers no PRIMARY, and for the
// CLIPBOARD neither transfers in pieces (INCR, which X programs use for texts of a few kilobytes
// and more) nor Latin-1 STRING, the type Tk asks for. Served over a connection of its own, so
// that SDL's event handling never sees (and never answers) these requests.
#pragma once

#include <platform/driver.h>

#include <memory>
#include <string>
#include <vector>

union _XEvent;

namespace PLATFORM::SDL::X11 {

enum class SELECTION { PRIMARY, CLIPBOARD };

class SELECTIONS {
 public:
  // Connects to the display named by DISPLAY; nullptr when there is none.
  static std::unique_ptr<SELECTIONS> Open();
  ~SELECTIONS();
  SELECTIONS(const SELECTIONS&) = delete;
  SELECTIONS& operator=(const SELECTIONS&) = delete;

  // Takes the selection with this text (UTF-8, LF line ends).
  void Own(SELECTION which, const std::string& utf8);
  // Takes the selection with data in place of text: each item offered as the target its type
  // names (image/png, ...), beside TARGETS, long ones in pieces as long texts are.
  void OwnData(SELECTION which, std::vector<CLIPBOARD_ITEM> items);
  // Whether the selection is still this program's with the data given last.
  bool HoldsData(SELECTION which);
  // While a selection is owned or a transfer in pieces is under way, other programs' requests
  // wait for Serve; the caller serves at least this often.
  bool Busy() const;
  static constexpr int SERVE_INTERVAL_MS = 30;
  // How often to serve now: SERVE_INTERVAL_MS, or every millisecond while a transfer in
  // pieces is under way, whose requestor waits for each piece.
  int ServeIntervalMs() const;
  // Answers every request that waits, hands out the next pieces of transfers under way and
  // notes a loss of a selection; cheap when nothing waits.
  void Serve();
  // The selection's text: this program's own (none while it holds data), another owner's
  // (UTF8_STRING, else Latin-1 STRING, in one piece or many), or empty when there is none or
  // its owner leaves a piece unanswered for READ_TIMEOUT_MS.
  std::string Text(SELECTION which);
  static constexpr int READ_TIMEOUT_MS = 1000;
  // Texts longer than this (or than one request may carry) are handed out in pieces of it.
  static constexpr long PIECE_BYTES = 256 * 1024;
  // A requestor that takes no piece for this long is given up.
  static constexpr int PIECE_TIMEOUT_MS = 5000;

  struct STATE;  // the connection, the window, the atoms, the texts and the transfers
  explicit SELECTIONS(std::unique_ptr<STATE> state);  // Open is the way in

 private:
  void Handle(const _XEvent& event);
  void Answer(const _XEvent& request);
  void Take(SELECTION which);
  bool Provide(const _XEvent& request, unsigned long property);
  bool ProvideData(const _XEvent& request, unsigned long property);
  void Deliver(const _XEvent& request, unsigned long property, unsigned long type,
               std::string bytes);
  void SendNextPiece(const _XEvent& deletion);
  bool Receive(SELECTION which, unsigned long target, std::string& text, bool& refused);
  bool TakeAnswer(std::string& text);
  bool TakePieces(std::string& text);

  std::unique_ptr<STATE> State_;
};

// UTF-8 as Latin-1, '?' for each character beyond it, and back.
std::string Utf8ToLatin1(const std::string& utf8);
std::string Latin1ToUtf8(const std::string& latin1);

}  // namespace PLATFORM::SDL::X11
