/*
 * Replays a recording of DC calls onto a cairo SVG or PDF surface and streams the finished bytes
 * to the caller. WriteVectorPicture checks the recording, prepares surface, context and font
 * options, then feeds the records in order to a VECTOR_PLAYER. The player keeps two pictures in
 * step: the cairo context, and a plain bitmap on which the same records are played, which shows
 * which fills change nothing and what pixels a blit leaves. Fills of one colour gather in cairo's
 * current path, so other drawing has to flush that path first. Opened font faces stay cached for
 * the process.
 */
#include <platform/cairo/playback.h>

#include <platform/gdi/surface.h>
#include <platform/never_destroyed.h>
#include <platform/rect.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace PLATFORM::CAIRO {
namespace {

using namespace PLATFORM::GDI;

// A rectangle of whole pixels, in 64 bits as the DC computes them.
struct BOX {
  // Right and Bottom are exclusive: {2, 0, 5, 1} covers pixels 2, 3 and 4 of row 0.
  std::int64_t Left, Top, Right, Bottom;
  // An inverted box counts as empty too, which is how clipping shows that nothing is left: 10..12
  // cut to a clip of 0..8 gives Left 10 and Right 8.
  bool Empty() const { return Left >= Right || Top >= Bottom; }
};

// One FreeType library and one cairo face per face file for the whole process, as the DC's
// own font cache keeps them.
struct FACES {
  FT_Library Library = nullptr;
  // Remembers a failed start of FreeType, so that it is not tried again for every new face.
  bool LibraryFailed = false;
  // Keyed by path, face index and emboldening. A nullptr value is a face that could not be opened,
  // so the failure is remembered as well.
  std::map<std::tuple<std::string, int, bool>, cairo_font_face_t*> Faces;
};

FACES& Faces() {
  static NEVER_DESTROYED<FACES> faces;
  return *faces;
}

// cairo tells user data apart by the address of the key; its content plays no part.
const cairo_user_data_key_t FT_FACE_KEY{};

// Called by cairo when its face goes away: the FT_Face has to live as long as the cairo face that
// draws with it.
void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// nullptr when the face cannot be opened.
cairo_font_face_t* FaceOf(const FACE_SOURCE& source) {
  // The cache keeps ownership of what is returned, so callers must not destroy the face.
  FACES& faces = Faces();
  const auto key = std::tuple(source.Path, source.Index, source.Embolden);
  if (auto found = faces.Faces.find(key); found != faces.Faces.end()) return found->second;
  if (!faces.Library && !faces.LibraryFailed) {
    faces.LibraryFailed = FT_Init_FreeType(&faces.Library) != 0;
  }
  FT_Face face = nullptr;
  cairo_font_face_t* made = nullptr;
  if (!faces.LibraryFailed &&
      FT_New_Face(faces.Library, source.Path.c_str(), source.Index, &face) == 0) {
    // Outlines are loaded unhinted, because a vector picture can be shown at any size and its
    // shapes must not be bent to one pixel grid.
    made = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    // Once this succeeds, cairo owns the FT_Face through DoneFace. If it fails nobody does, so
    // both are released by hand, the cairo face first because it refers to the other.
    if (cairo_font_face_set_user_data(made, &FT_FACE_KEY, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(made);
      FT_Done_Face(face);
      made = nullptr;
    } else if (source.Embolden) {
      // Synthesised bold is set on the cairo face itself, which is why Embolden is part of the
      // key: plain and bold text from one file need two faces.
      cairo_ft_font_face_set_synthesize(made, CAIRO_FT_SYNTHESIZE_BOLD);
    }
  }
  faces.Faces.emplace(key, made);
  return made;
}

// Expects a real code point; CodePoints has replaced lone surrogates before. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The code points of UTF-16 text, a lone surrogate as U+FFFD, as the DC reads them.
std::vector<char32_t> CodePoints(std::u16string_view text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t c = text[at];
    if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
        text[at + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra step of `at` then
      // passes over the second half of the pair.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
      ++at;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    points.push_back(c);
  }
  return points;
}

// The pixel picture the recording gives so far, to see which fills change nothing.
class PIXELS {
 public:
  // Plain memory, touched as the drawing reaches it: the graph's own bitmap is populated up
  // front, which costs more here than the picture's few fills.
  PIXELS(int width, int height) {
    // Without memory Dc stays nullptr and Ready() is false, which WriteVectorPicture turns into an
    // error text instead of letting the exception out.
    try {
      Memory.resize(std::size_t(width) * std::size_t(height));
    } catch (const std::bad_alloc&) {
      return;
    }
    Surface = {Memory.data(), width, height, width};
    Dc = CreateSurfaceDC(&Surface, {0, 0}, {0, 0, width, height});
  }
  ~PIXELS() {
    if (Dc) DeleteDC(Dc);
  }
  // A copy would hold the same Dc and delete it a second time.
  PIXELS(const PIXELS&) = delete;
  PIXELS& operator=(const PIXELS&) = delete;

  bool Ready() const { return Dc != nullptr; }
  void Play(const RECORD& record) { PlayRecord(Dc, record); }
  // Does no clipping of its own: the run must lie inside the bitmap, as the blit's box does after
  // it was cut to Clip().
  void CopyRow(int x, int y, int count, std::uint32_t* out) const {
    const std::uint32_t* row = Surface.Pixels + std::ptrdiff_t(y) * Surface.Stride + x;
    std::copy(row, row + count, out);
  }
  // True when every pixel of the box inside the clip already has the colour.
  bool Already(BOX box, const RECT& clip, COLORREF colour) const {
    // Cutting to the clip keeps the reads inside Memory, so the clip itself must lie within the
    // bitmap. The box must still have pixels there, or a row's range would run backwards; Fill
    // tests Empty() before it asks.
    box = {std::max<std::int64_t>(box.Left, clip.left), std::max<std::int64_t>(box.Top, clip.top),
           std::min<std::int64_t>(box.Right, clip.right),
           std::min<std::int64_t>(box.Bottom, clip.bottom)};
    const std::uint32_t pixel = ToPixel(colour);
    for (std::int64_t y = box.Top; y < box.Bottom; ++y) {
      const std::uint32_t* row = Surface.Pixels + y * Surface.Stride;
      if (!std::all_of(row + box.Left, row + box.Right, [pixel](std::uint32_t p) { return p == pixel; })) {
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::uint32_t> Memory;
  PIXEL_SURFACE Surface;
  HDC Dc = nullptr;
};

// Plays records onto a cairo context. Fills of one colour that follow each other are one
// path, so that the dots of a curve do not each become an element of their own.
class VECTOR_PLAYER {
 public:
  // The context is borrowed: the caller destroys it, after calling Finish().
  VECTOR_PLAYER(cairo_t* cr, const RECORDING& recording)
      : Cr(cr), Bounds{0, 0, recording.Width, recording.Height},
        Pixels(recording.Width, recording.Height) {}

  bool Ready() const { return Pixels.Ready(); }

  // The order of the two pictures matters. A blit is played on the bitmap first, because its
  // drawing copies the resulting pixels. Every other record is drawn first, because Fill compares
  // with the bitmap as it was before the record; played the other way round, each fill would find
  // its colour already there and be left out.
  void Play(const RECORD& record) {
    if (const auto* blit = std::get_if<RECORDS::BLIT>(&record)) {
      Pixels.Play(record);
      Draw(*blit);
      return;
    }
    std::visit([this](const auto& r) { Draw(r); }, record);
    Pixels.Play(record);
  }
  // The last run of fills is only a path until it is flushed; without this call it would be
  // missing from the picture.
  void Finish() { Flush(); }

 private:
  void Draw(const RECORDS::STATE& record) {
    // Only a changed clip ends the running path here. A new pen, brush or font does not, since the
    // path carries its colour in PathColour.
    if (record.Value.HasClip != State.HasClip ||
        (State.HasClip && !SameRect(record.Value.Clip, State.Clip))) {
      Flush();
    }
    State = record.Value;
  }

  void Draw(const RECORDS::LINE& record) {
    Line(record.From.x, record.From.y, record.To.x, record.To.y);
  }

  void Draw(const RECORDS::RECTANGLE& record) {
    std::int64_t l = record.Bounds.left, t = record.Bounds.top;
    std::int64_t r = record.Bounds.right, b = record.Bounds.bottom;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const bool pen = State.Pen.Style != PS_NULL;
    if (!State.Brush.Hollow) {
      // Bounds of {0, 0, 10, 6} with a pen have their border on columns 0 and 9 and rows 0 and 5,
      // so the inside is {1, 1, 9, 5}. Without a pen the fill is {0, 0, 9, 5}, one column and one
      // row short of the bounds.
      Fill(pen ? BOX{l + 1, t + 1, r - 1, b - 1} : BOX{l, t, r - 1, b - 1}, State.Brush.Colour);
    }
    if (!pen || r - l < 1 || b - t < 1) return;
    // For a single pixel every side would start where it ends, and Line draws nothing then, so the
    // pixel is filled directly.
    if (r - l == 1 && b - t == 1) {
      Fill({l, t, r, b}, State.Pen.Colour);
      return;
    }
    // Each side leaves out its end point, which is the start of the next, so each corner is drawn
    // once. For {0, 0, 10, 6} the top covers columns 0 to 8 and the right side begins at column 9.
    Line(l, t, r - 1, t);
    Line(r - 1, t, r - 1, b - 1);
    Line(r - 1, b - 1, l, b - 1);
    Line(l, b - 1, l, t);
  }

  void Draw(const RECORDS::ELLIPSE& record) {
    double l = record.Bounds.left, t = record.Bounds.top;
    double r = record.Bounds.right, b = record.Bounds.bottom;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const double w = r - l, h = b - t;
    if (w < 1 || h < 1) return;
    const bool pen = State.Pen.Style != PS_NULL, brush = !State.Brush.Hollow;
    if (!pen && !brush) return;
    // Pending fills lie under the ellipse and must be painted now; cairo_new_path below would
    // throw them away.
    Flush();
    Clipped([&] {
      // A unit circle stretched to the bounds. The scale is undone before painting, so that the
      // stroke keeps an even width, while the path itself survives cairo_restore. The floor of
      // 0.01 keeps the scale positive: at a width of 1 an inset of 0.75 would give -0.25, and a
      // scale of zero would put the context into an error state.
      auto path = [&](double inset) {
        cairo_save(Cr);
        cairo_translate(Cr, l + w / 2, t + h / 2);
        cairo_scale(Cr, std::max(w / 2 - inset, 0.01), std::max(h / 2 - inset, 0.01));
        cairo_new_path(Cr);
        cairo_arc(Cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
        cairo_restore(Cr);
      };
      path(0.25);
      Colour(brush ? State.Brush.Colour : State.Pen.Colour);
      cairo_fill(Cr);
      if (pen && brush) {
        // The stroke is 1 wide, so an inset of 0.75 puts its outer edge on the edge of the fill:
        // at a width of 10 it is centred on radius 4.25 and reaches from 3.75 to 4.75, the radius
        // filled above.
        path(0.75);
        Colour(State.Pen.Colour);
        cairo_set_line_width(Cr, 1);
        cairo_stroke(Cr);
      }
    });
  }

  void Draw(const RECORDS::PIXEL& record) {
    // The mask leaves the three colour bytes, so equal colours compare equal in Fill. The sums are
    // made in 64 bits and cannot overflow at the largest coordinate.
    Fill({record.At.x, record.At.y, std::int64_t(record.At.x) + 1, std::int64_t(record.At.y) + 1},
         record.Colour & 0xFFFFFF);
  }

  void Draw(const RECORDS::FILL& record) {
    if (record.Brush.Hollow) return;
    std::int64_t l = record.Bounds.left, t = record.Bounds.top;
    std::int64_t r = record.Bounds.right, b = record.Bounds.bottom;
    const COLORREF colour = record.Brush.Colour;
    if (!record.Frame) {
      // Inverted bounds are filled as FillRect fills them.
      if (l > r) l = std::exchange(r, l + 1) + 1;
      // Top 5 and bottom 2 become 3 and 6, which are rows 3, 4 and 5: the exchange stores t + 1 in
      // b and hands back the old b.
      if (t > b) t = std::exchange(b, t + 1) + 1;
      Fill({l, t, r, b}, colour);
      return;
    }
    if (l >= r || t >= b) return;
    // Four strips that do not overlap. The tests drop those a thin frame has no room for: one row
    // has only the top, two rows have no sides, one column has only the left side.
    Fill({l, t, r, t + 1}, colour);
    if (b - t > 1) Fill({l, b - 1, r, b}, colour);
    if (b - t > 2) {
      Fill({l, t + 1, l + 1, b - 1}, colour);
      if (r - l > 1) Fill({r - 1, t + 1, r, b - 1}, colour);
    }
  }

  void Draw(const RECORDS::TEXT& record) {
    FONT_INSTANCE* font = OpenFont(State.Font);
    if (!font || record.Text.empty()) return;
    const FONT_METRICS& m = font->Metrics();
    const std::vector<char32_t> points = CodePoints(record.Text);
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    // At is the top of the text line, while cairo places glyphs on the baseline: y 10 with an
    // ascent of 12 gives 22.
    const std::int64_t x = record.At.x, y = record.At.y, baseline = y + m.Ascent;
    std::int64_t pen = x;
    for (char32_t c : points) {
      const GLYPH& glyph = font->Glyph(c);
      glyphs.push_back({glyph.Index, double(pen), double(baseline)});
      // Each code point is one cluster of one glyph with its count of UTF-8 bytes, which ties the
      // glyphs to the characters they show. The counts have to add up to the whole text, or cairo
      // refuses the call.
      const std::size_t before = utf8.size();
      AppendUtf8(utf8, c);
      clusters.push_back({int(utf8.size() - before), 1});
      pen += glyph.Advance;
    }
    // Filled after the loop, because only then is `pen` the right edge of the text.
    if (State.BackMode == OPAQUE) Fill({x, y, pen, y + m.Ascent + m.Descent}, State.BackColour);
    const FONT_REQUEST& request = State.Font;
    cairo_font_face_t* face = FaceOf(font->Source());
    if (face) {
      // Paints the background box before the glyphs, which would otherwise end up beneath it.
      Flush();
      Clipped([&] {
        cairo_set_font_face(Cr, face);
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, font->Source().EmX, font->Source().EmY);
        cairo_set_font_matrix(Cr, &size);
        Colour(State.TextColour);
        cairo_show_text_glyphs(Cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                               clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
      });
    }
    if (request.Underline) {
      const std::int64_t top = baseline + m.UnderlineTop;
      // Never left out: the bitmap still shows the picture before this record, and the background
      // filled above may have covered pixels that had the line's colour there.
      Fill({x, top, pen, top + m.UnderlineThickness}, State.TextColour, false);
    }
    if (request.StrikeOut) {
      const std::int64_t top = baseline - m.StrikeOutTop;
      Fill({x, top, pen, top + m.UnderlineThickness}, State.TextColour, false);
    }
  }

  // A blit is painted as the pixels it left, played first: one picture pixel per pixel, which
  // every rasteriser copies as it is, where a scaled picture would be smoothed.
  void Draw(const RECORDS::BLIT& record) {
    // Target's right and bottom hold a width and a height here, not edges. Negative ones extend to
    // the left or upwards: x 10 with width -4 becomes x 6 with width 4.
    std::int64_t x = record.Target.left, y = record.Target.top;
    std::int64_t w = record.Target.right, h = record.Target.bottom;
    if (w < 0) x += w, w = -w;
    if (h < 0) y += h, h = -h;
    const RECT clip = Clip();
    const BOX box{std::max<std::int64_t>(x, clip.left), std::max<std::int64_t>(y, clip.top),
                  std::min<std::int64_t>(x + w, clip.right),
                  std::min<std::int64_t>(y + h, clip.bottom)};
    if (box.Empty()) return;
    Flush();
    const int width = int(box.Right - box.Left), height = int(box.Bottom - box.Top);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      // cairo wants a flush before its pixels are written directly and cairo_surface_mark_dirty
      // afterwards. The stride is in bytes and may exceed the width of a row.
      cairo_surface_flush(image);
      unsigned char* data = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      for (int row = 0; row < height; ++row) {
        Pixels.CopyRow(int(box.Left), int(box.Top) + row, width,
                       reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row) * stride));
      }
      cairo_surface_mark_dirty(image);
      cairo_set_source_surface(Cr, image, double(box.Left), double(box.Top));
      cairo_rectangle(Cr, double(box.Left), double(box.Top), width, height);
      cairo_fill(Cr);
    }
    // Gives up only this function's reference; the context holds its own while the image is its
    // source.
    cairo_surface_destroy(image);
  }

  // LineTo from (x0, y0) to (x1, y1), end point excluded. A straight line is a run of whole
  // pixels: a filled box when solid, a dashed stroke through the pixels' centres when styled.
  void Line(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const PEN_OBJECT& pen = State.Pen;
    if (pen.Style == PS_NULL || (x0 == x1 && y0 == y1)) return;
    const bool straight = x0 == x1 || y0 == y1;
    if (straight && pen.Style == PS_SOLID) {
      // Starts as the first pixel and grows towards the end point without reaching it: from (5, 0)
      // to (2, 0) the box is 3..6, pixels 5, 4 and 3.
      BOX box{x0, y0, x0 + 1, y0 + 1};
      if (x1 > x0) box.Right = x1;
      if (x1 < x0) box.Left = x1 + 1;
      if (y1 > y0) box.Bottom = y1;
      if (y1 < y0) box.Top = y1 + 1;
      Fill(box, pen.Colour);
      return;
    }
    Flush();
    // From the start pixel's near edge along the line, so that the dashes count from it.
    double ax = double(x0) + 0.5, ay = double(y0) + 0.5, bx = double(x1) + 0.5, by = double(y1) + 0.5;
    if (x0 == x1) {
      // Going up from row 5 to row 2, the stroke runs from 6 to 3 and so covers rows 5, 4 and 3,
      // like the solid box above.
      ay = y1 > y0 ? double(y0) : double(y0) + 1;
      by = y1 > y0 ? double(y1) : double(y1) + 1;
    } else if (y0 == y1) {
      ax = x1 > x0 ? double(x0) : double(x0) + 1;
      bx = x1 > x0 ? double(x1) : double(x1) + 1;
    }
    Clipped([&] {
      cairo_set_line_width(Cr, 1);
      cairo_set_line_cap(Cr, CAIRO_LINE_CAP_BUTT);
      cairo_move_to(Cr, ax, ay);
      cairo_line_to(Cr, bx, by);
      // Stroked before the dash is set, so this line is unbroken and shows through the gaps. The
      // path is preserved for the dashes that follow.
      if (pen.Style != PS_SOLID && State.BackMode == OPAQUE) {
        Colour(State.BackColour);
        cairo_stroke_preserve(Cr);
      }
      if (pen.Style == PS_DOT || pen.Style == PS_DASH) {
        // Lengths drawn and skipped in turn: 18 on and 6 off repeat every 24 units. Clipped's
        // restore removes the dash again.
        const double dots[] = {3, 3}, dashes[] = {18, 6};
        cairo_set_dash(Cr, pen.Style == PS_DOT ? dots : dashes, 2, 0);
      }
      Colour(pen.Colour);
      cairo_stroke(Cr);
    });
  }

  // The clip the DC drew with: the bitmap's edges and the user clip.
  RECT Clip() const { return State.HasClip ? Intersect(Bounds, State.Clip) : Bounds; }

  // Adds the box to the path of fills in that colour, unless it would change no pixel (where
  // the call draws nothing else over it first: `mayLeaveOut`).
  void Fill(BOX box, COLORREF colour, bool mayLeaveOut = true) {
    const RECT clip = Clip();
    if (box.Empty() || IsEmpty(clip)) return;
    // The box is cut here and not by cairo, so Flush can paint without setting a clip.
    box = {std::max<std::int64_t>(box.Left, clip.left), std::max<std::int64_t>(box.Top, clip.top),
           std::min<std::int64_t>(box.Right, clip.right),
           std::min<std::int64_t>(box.Bottom, clip.bottom)};
    if (box.Empty() || (mayLeaveOut && Pixels.Already(box, clip, colour))) return;
    // A path has one colour, so another colour paints what is pending first. Boxes of the same
    // colour may overlap: they all run the same way round, and cairo's default winding rule keeps
    // the overlap filled.
    if (PathColour && *PathColour != colour) Flush();
    PathColour = colour;
    cairo_rectangle(Cr, double(box.Left), double(box.Top), double(box.Right - box.Left),
                    double(box.Bottom - box.Top));
  }

  // Has to come before anything that uses the context's path. cairo_fill empties the path, and
  // resetting PathColour records that.
  void Flush() {
    if (!PathColour) return;
    Colour(*PathColour);
    cairo_fill(Cr);
    PathColour.reset();
  }

  // The save and restore keep clip, dash, line width, font and source from leaking into later
  // drawing. Callers flush first, as pending boxes would otherwise become part of the clip path.
  template <typename DRAW>
  void Clipped(const DRAW& draw) {
    cairo_save(Cr);
    if (State.HasClip) {
      const RECT clip = Clip();
      cairo_rectangle(Cr, clip.left, clip.top, Width(clip), Height(clip));
      cairo_clip(Cr);
    }
    draw();
    cairo_restore(Cr);
  }

  void Colour(COLORREF c) {
    cairo_set_source_rgb(Cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  }

  cairo_t* Cr;
  RECT Bounds;
  // Shows the picture up to the record before the current one, except while a blit is drawn.
  PIXELS Pixels;
  DRAWING_STATE State;
  // Has a value exactly while the context's path holds fills not yet painted.
  std::optional<COLORREF> PathColour;
};

// The closure is the caller's WRITE_BYTES. Its false becomes a write error in the surface's
// status, which WriteVectorPicture reports at the end.
cairo_status_t WriteThrough(void* closure, const unsigned char* bytes, unsigned int length) {
  return (*static_cast<const WRITE_BYTES*>(closure))(bytes, length) ? CAIRO_STATUS_SUCCESS
                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

struct SURFACE_DELETER {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CONTEXT_DELETER {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

std::string WriteVectorPicture(const RECORDING& recording, VECTOR_FORMAT format,
                               const WRITE_BYTES& write) {
  if (!recording.Complete) return "the drawing holds calls a vector picture cannot repeat";
  // Checked before PIXELS converts the sizes to std::size_t, where a negative one would turn into
  // a huge number.
  if (recording.Width <= 0 || recording.Height <= 0) return "the picture is empty";
  // cairo takes a plain void*; WriteThrough makes it const again. `write` outlives the surface,
  // which is finished before this function returns.
  void* closure = const_cast<WRITE_BYTES*>(&write);
  std::unique_ptr<cairo_surface_t, SURFACE_DELETER> surface(
      format == VECTOR_FORMAT::SVG
          ? cairo_svg_surface_create_for_stream(WriteThrough, closure, recording.Width,
                                                recording.Height)
          : cairo_pdf_surface_create_for_stream(WriteThrough, closure, recording.Width,
                                                recording.Height));
  if (format == VECTOR_FORMAT::SVG) {
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
  }
  std::unique_ptr<cairo_t, CONTEXT_DELETER> cr(cairo_create(surface.get()));
  cairo_font_options_t* options = cairo_font_options_create();
  // No hinting of shapes or metrics, so that glyphs are not fitted to a pixel grid the picture
  // does not have.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr.get(), options);
  cairo_font_options_destroy(options);
  {
    VECTOR_PLAYER player(cr.get(), recording);
    if (!player.Ready()) return "no memory for the picture";
    for (const RECORD& record : recording.Records) player.Play(record);
    player.Finish();
  }
  // Read before the context is destroyed, as its error would be gone with it. Finishing the
  // surface then writes the rest of the file, so a failure there shows only in the surface's
  // status afterwards. The drawing error goes first, being the earlier one.
  const cairo_status_t drawn = cairo_status(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
  return {};
}

}  // namespace PLATFORM::CAIRO
