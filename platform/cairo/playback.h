// Vector pictures: a recording of a memory DC (platform/gdi/recording.h) played onto a cairo
// SVG or PDF surface of the recording's size, one unit per pixel (SVG in px, PDF in points).
//
// Fills, straight lines, rectangles and single pixels become paths on the pixel grid, so that
// rasterised at the same size they cover the same pixels; styled pens become dashed strokes
// counted from each line's start, with the gaps painted in OPAQUE mode; ellipses become curves;
// text is drawn with the glyphs of the same face at the positions the DC gave them (in PDF as
// text with the face embedded, in SVG as that face's glyph outlines, the only text cairo's SVG
// surface writes); blits become pictures of the pixels they left. A fill that changes no pixel, such as the background
// painted again over the background, is left out.
#pragma once

#include <platform/gdi/recording.h>

#include <functional>
#include <string>

namespace PLATFORM::CAIRO {

enum class VECTOR_FORMAT { SVG, PDF };

// Receives the file's bytes in order; false stops the writing as a failure.
using WRITE_BYTES = std::function<bool(const unsigned char* bytes, unsigned length)>;

// Writes the picture; an empty text, or what went wrong.
std::string WriteVectorPicture(const GDI::RECORDING& recording, VECTOR_FORMAT format,
                               const WRITE_BYTES& write);

}  // namespace PLATFORM::CAIRO
