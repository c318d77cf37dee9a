// Recording DCs and the playback of their recordings onto pixels.
#include <platform/gdi/recording.h>

#include <platform/gdi/device_context.h>
#include <platform/gdi/raster.h>

#include <algorithm>
#include <utility>

namespace PLATFORM::GDI {

// Captures drawing calls as a list of values and repeats them later on another DC. StartRecording
// attaches a RECORDER to a memory DC; from then on Record appends each primitive, preceded by a
// STATE record when SameState finds that the DC's drawing state has moved on from Last.
// StopRecording detaches the recorder and hands the list over, and PlayRecording visits it in
// order through PLAYER. Order matters, because a primitive carries no pen, font or colours of its
// own and draws with what the preceding STATE left in the target DC.
struct RECORDER {
  RECORDING Recording;
  bool HasState = false;
  DRAWING_STATE Last;
};

namespace {

bool SameFont(const FONT_REQUEST& a, const FONT_REQUEST& b) {
  return a.Face == b.Face && a.Height == b.Height && a.Width == b.Width &&
         a.Weight == b.Weight && a.Italic == b.Italic && a.Underline == b.Underline &&
         a.StrikeOut == b.StrikeOut;
}

// The clip rectangles are compared only while a user clip is set, so a stale UserClip left behind
// after the clip is removed does not force a new STATE record.
bool SameState(const DC_STATE& a, const DRAWING_STATE& b) {
  return a.PenValue.Style == b.Pen.Style && a.PenValue.Colour == b.Pen.Colour &&
         a.BrushValue.Hollow == b.Brush.Hollow && a.BrushValue.Colour == b.Brush.Colour &&
         a.TextColour == b.TextColour && a.BackColour == b.BackColour &&
         a.BackMode == b.BackMode && a.StretchMode == b.StretchMode &&
         a.HasUserClip == b.HasClip && (!a.HasUserClip || SameRect(a.UserClip, b.Clip)) &&
         SameFont(a.FontValue.Request, b.Font);
}

DRAWING_STATE StateOf(const DC_STATE& state) {
  return {state.PenValue,  state.BrushValue, state.FontValue.Request, state.TextColour,
          state.BackColour, state.BackMode,  state.StretchMode,       state.HasUserClip,
          state.UserClip};
}

// A top-down copy of the whole bitmap a memory DC has selected.
std::shared_ptr<const RECORDS::PICTURE> PictureOf(const PIXEL_SURFACE& surface) {
  // Rows are packed without the surface's stride: at width 3, row 2 starts at element 6. The copy
  // keeps the recording independent of later drawing on the source bitmap.
  auto picture = std::make_shared<RECORDS::PICTURE>();
  picture->Width = surface.Width;
  picture->Height = surface.Height;
  picture->Pixels.resize(std::size_t(surface.Width) * std::size_t(surface.Height));
  for (int y = 0; y < surface.Height; ++y) {
    const std::uint32_t* row = RowOf(surface, y);
    std::copy(row, row + surface.Width, picture->Pixels.begin() + std::ptrdiff_t(y) * surface.Width);
  }
  return picture;
}

// A brush handle of its own for a recorded brush value, deleted after the call.
class TEMPORARY_BRUSH {
 public:
  explicit TEMPORARY_BRUSH(const BRUSH_OBJECT& brush)
      : Handle(ToHandle<HBRUSH>(Brushes().Add(brush))) {}
  ~TEMPORARY_BRUSH() { Brushes().Remove(Handle); }
  // A copy would remove the same handle a second time in its destructor.
  TEMPORARY_BRUSH(const TEMPORARY_BRUSH&) = delete;
  TEMPORARY_BRUSH& operator=(const TEMPORARY_BRUSH&) = delete;
  HBRUSH Handle;
};

// Plays one record onto a DC of this layer through the same calls that made it.
struct PLAYER {
  HDC Handle;
  DEVICE_CONTEXT& Dc;

  // Writes the values straight into the DC, with no handles selected. Nothing restores the old
  // ones, so the target keeps the last played state after playback.
  void operator()(const RECORDS::STATE& record) const {
    const DRAWING_STATE& value = record.Value;
    DC_STATE& state = Dc.State;
    state.PenValue = value.Pen;
    state.BrushValue = value.Brush;
    // The font is found again only when it changes: most states differ in a pen or a brush.
    if (!SameFont(state.FontValue.Request, value.Font)) state.FontValue = FONT_OBJECT{value.Font};
    state.TextColour = value.TextColour;
    state.BackColour = value.BackColour;
    state.BackMode = value.BackMode;
    state.StretchMode = value.StretchMode;
    state.HasUserClip = value.HasClip;
    state.UserClip = value.Clip;
  }
  void operator()(const RECORDS::LINE& record) const {
    // LineTo starts at the current position, which is not part of the STATE record, so each line
    // brings its own start.
    Dc.State.Position = record.From;
    LineTo(Handle, record.To.x, record.To.y);
  }
  void operator()(const RECORDS::RECTANGLE& record) const {
    const RECT& r = record.Bounds;
    Rectangle(Handle, r.left, r.top, r.right, r.bottom);
  }
  void operator()(const RECORDS::ELLIPSE& record) const {
    const RECT& r = record.Bounds;
    Ellipse(Handle, r.left, r.top, r.right, r.bottom);
  }
  void operator()(const RECORDS::PIXEL& record) const {
    SetPixel(Handle, record.At.x, record.At.y, record.Colour);
  }
  void operator()(const RECORDS::FILL& record) const {
    const TEMPORARY_BRUSH brush(record.Brush);
    record.Frame ? FrameRect(Handle, &record.Bounds, brush.Handle)
                 : FillRect(Handle, &record.Bounds, brush.Handle);
  }
  void operator()(const RECORDS::TEXT& record) const {
    TextOutW(Handle, record.At.x, record.At.y, reinterpret_cast<LPCWSTR>(record.Text.data()),
             int(record.Text.size()));
  }
  void operator()(const RECORDS::BLIT& record) const {
    const RECORDS::PICTURE& picture = *record.Picture;
    // The const_cast only satisfies the surface's pointer type; the picture serves purely as a
    // copy source. Its stride equals its width because PictureOf packs the rows.
    PIXEL_SURFACE surface{const_cast<std::uint32_t*>(picture.Pixels.data()), picture.Width,
                          picture.Height, picture.Width};
    const HDC source = CreateSurfaceDC(&surface, {0, 0}, BoundsOf(surface));
    // In both rectangles right and bottom hold a width and a height, not edges: {10, 20, 30, 40}
    // is 30 wide and 40 high from (10, 20).
    const RECT& t = record.Target;
    const RECT& s = record.Source;
    if (record.Stretch) {
      StretchBlt(Handle, t.left, t.top, t.right, t.bottom, source, s.left, s.top, s.right,
                 s.bottom, SRCCOPY);
    } else {
      BitBlt(Handle, t.left, t.top, t.right, t.bottom, source, s.left, s.top, SRCCOPY);
    }
    // The DC refers to the local surface, so it has to go before this function returns.
    DeleteDC(source);
  }
};

}  // namespace

// Two lines with one pen and a third in another colour give STATE, LINE, LINE, STATE, LINE.
// HasState forces a STATE ahead of the first primitive, when Last holds nothing meaningful yet.
void Record(DEVICE_CONTEXT& dc, RECORD record) {
  if (!dc.Recorder) return;
  RECORDER& recorder = *dc.Recorder;
  if (!recorder.HasState || !SameState(dc.State, recorder.Last)) {
    recorder.Last = StateOf(dc.State);
    recorder.Recording.Records.emplace_back(RECORDS::STATE{recorder.Last});
    recorder.HasState = true;
  }
  recorder.Recording.Records.push_back(std::move(record));
}

// Copies the source bitmap at the time of the call, so it must run before the blit itself when
// source and target share pixels. The early return spares that copy when nothing is being
// recorded.
void RecordBlit(DEVICE_CONTEXT& target, const DEVICE_CONTEXT& source, RECT to, RECT from,
                bool stretch) {
  if (!target.Recorder) return;
  if (!source.Memory || !source.Surface || !source.Surface->Pixels) {
    RecordIncomplete(target);
    return;
  }
  Record(target, RECORDS::BLIT{to, from, stretch, PictureOf(*source.Surface)});
}

// Flags a recording that lacks something drawn; recording continues, and the flag stays down until
// a new one starts.
void RecordIncomplete(DEVICE_CONTEXT& dc) {
  if (dc.Recorder) dc.Recorder->Recording.Complete = false;
}

// Fails on a DC that is already recording, so a running list is not lost. Pixels drawn earlier are
// not captured, only the bitmap's size.
bool StartRecording(HDC handle) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc || !dc->Memory || dc->Recorder || !dc->Surface) return false;
  dc->Recorder = std::make_shared<RECORDER>();
  dc->Recorder->Recording.Width = dc->Surface->Width;
  dc->Recorder->Recording.Height = dc->Surface->Height;
  return true;
}

std::optional<RECORDING> StopRecording(HDC handle) {
  DEVICE_CONTEXT* dc = DcOf(handle);
  if (!dc || !dc->Recorder) return std::nullopt;
  // Moved out before the reset, which may destroy the recorder that holds it.
  RECORDING recording = std::move(dc->Recorder->Recording);
  dc->Recorder.reset();
  return recording;
}

bool PlayRecording(HDC target, const RECORDING& recording) {
  DEVICE_CONTEXT* dc = DcOf(target);
  if (!dc) return false;
  const PLAYER player{target, *dc};
  for (const RECORD& record : recording.Records) std::visit(player, record);
  return true;
}

// Draws with whatever state the target has, so a caller stepping through a recording must play its
// STATE records too, in order.
bool PlayRecord(HDC target, const RECORD& record) {
  DEVICE_CONTEXT* dc = DcOf(target);
  if (!dc) return false;
  std::visit(PLAYER{target, *dc}, record);
  return true;
}

}  // namespace PLATFORM::GDI
