#include <tools/png_picture.h>

#include <libdeflate.h>
#include <png.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace png_picture {
namespace {

struct FILE_CLOSER {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct PNG_WRITER {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~PNG_WRITER() { png_destroy_write_struct(&Png, &Info); }
};

// A picture's rows: 0x00RRGGBB words, `stride` pixels from one row to the next one down.
struct ROWS {
  const std::uint32_t* Top;
  int Width;
  int Height;
  int Stride;
  const std::uint32_t* Row(int y) const { return Top + std::ptrdiff_t(y) * Stride; }
};

constexpr std::uint32_t NO_COLOUR = 0xFFFFFFFFu;

// The colours of a picture in order of first appearance from the bottom row up, while there are
// at most 256.
class PALETTE {
 public:
  // All the room it needs, so that adding to it on other threads allocates nothing.
  PALETTE() { Colours.reserve(256); }

  // False when the colour would be the 257th.
  bool Add(std::uint32_t colour) {
    const std::size_t slot = SlotOf(colour);
    if (Keys[slot] == colour) return true;
    if (Colours.size() == 256) return false;
    Keys[slot] = colour;
    Indices[slot] = png_byte(Colours.size());
    Colours.push_back({png_byte(colour >> 16), png_byte(colour >> 8), png_byte(colour)});
    return true;
  }
  png_byte IndexOf(std::uint32_t colour) const { return Indices[SlotOf(colour)]; }
  const std::vector<png_color>& Entries() const { return Colours; }

 private:
  // Open addressing at most a quarter full, so probes stay short.
  static constexpr std::size_t SLOTS = 1024;
  std::size_t SlotOf(std::uint32_t colour) const {
    std::size_t slot = (colour * 2654435761u) >> 22;
    while (Keys[slot] != colour && Keys[slot] != NO_COLOUR) slot = (slot + 1) % SLOTS;
    return slot;
  }
  std::vector<std::uint32_t> Keys = std::vector<std::uint32_t>(SLOTS, NO_COLOUR);
  std::vector<png_byte> Indices = std::vector<png_byte>(SLOTS);
  std::vector<png_color> Colours;
};

// Whether the next eight pixels all have the colour `last` (never when it is NO_COLOUR, even
// for white); a branch-free test the compiler can do in a few vector instructions.
bool SameEight(const std::uint32_t* pixels, std::uint32_t last) {
  std::uint32_t differ = 0;
  for (int k = 0; k < 8; ++k) differ |= (pixels[k] & 0xFFFFFF) ^ last;
  return differ == 0;
}

// Rows [First, End) of a picture, which one thread scans and then deflates.
struct STRIP {
  int First;
  int End;
};

// Bytes of R, G, B rows from which one more thread pays for its start and for faulting in its
// memory (about 100 KB), measured at 1920 x 1080 on a virtual machine of 15 cores.
constexpr std::size_t THREAD_BYTES = std::size_t(768) << 10;

// Threads for the picture: one for every THREAD_BYTES of R, G, B rows, at most one a core.
std::size_t ThreadsFor(const ROWS& picture, std::size_t cores) {
  const std::size_t bytes = (std::size_t(picture.Width) * 3 + 1) * std::size_t(picture.Height);
  return std::clamp<std::size_t>(bytes / THREAD_BYTES, 1, cores);
}

// The picture's rows in strips of about equal height: one for a single thread, else two for
// each thread, so that the threads that start first take more of them.
std::vector<STRIP> Strips(const ROWS& picture, std::size_t threads) {
  const std::size_t count = threads == 1 ? 1 : std::min(2 * threads, std::size_t(picture.Height));
  std::vector<STRIP> strips;
  for (std::size_t i = 0; i < count; ++i) {
    strips.push_back({int(std::size_t(picture.Height) * i / count),
                      int(std::size_t(picture.Height) * (i + 1) / count)});
  }
  return strips;
}

// Adds the colours of rows [First, End) to `palette` in order of first appearance, from the
// last row up; false as soon as a 257th colour turns up or `failed` is set by another strip.
// The graph's legend, in the bottom corner, brings the most colours, so that a picture of too
// many is told soonest from the bottom. Runs along a row are long, so they are passed over
// eight at a time.
bool ScanColours(const ROWS& picture, STRIP strip, PALETTE& palette,
                 const std::atomic<bool>& failed) {
  std::uint32_t last = NO_COLOUR;
  for (int y = strip.End - 1; y >= strip.First; --y) {
    if (failed.load(std::memory_order_relaxed)) return false;
    const std::uint32_t* row = picture.Row(y);
    int x = 0;
    while (x < picture.Width) {
      if (x + 8 <= picture.Width && SameEight(row + x, last)) {
        x += 8;
        continue;
      }
      const std::uint32_t colour = row[x++] & 0xFFFFFF;
      if (colour == last) continue;
      if (!palette.Add(colour)) return false;
      last = colour;
    }
  }
  return true;
}

// Runs of one colour are passed over eight pixels at a time, as in ScanColours.
void ToIndices(const std::uint32_t* row, int width, const PALETTE& palette, png_byte* out) {
  std::uint32_t last = NO_COLOUR;
  png_byte lastIndex = 0;
  int x = 0;
  while (x < width) {
    if (x + 8 <= width && SameEight(row + x, last)) {
      std::memset(out + x, lastIndex, 8);
      x += 8;
      continue;
    }
    const std::uint32_t colour = row[x] & 0xFFFFFF;
    if (colour != last) {
      last = colour;
      lastIndex = palette.IndexOf(colour);
    }
    out[x++] = lastIndex;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time to R, G, B bytes by one byte shuffle, on processors that have SSSE3
// (all but the first ones of x86-64): half the time of the portable stores below. Each
// sixteen-byte store carries four bytes beyond the twelve. Returns the pixels done.
__attribute__((target("ssse3"))) int ToRgbShuffled(const std::uint32_t* row, int width,
                                                   png_byte* out) {
  using BYTES16 = std::uint8_t __attribute__((vector_size(16)));
  int x = 0;
  for (; x + 4 <= width; x += 4, out += 12) {
    BYTES16 four;
    std::memcpy(&four, row + x, sizeof four);
    // Each little-endian word is B, G, R, 0.
    four = __builtin_shufflevector(four, four, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11,
                                   15);
    std::memcpy(out, &four, sizeof four);
  }
  return x;
}
#endif

// 0x00RRGGBB words to R, G, B bytes: by the shuffle where the processor has one, else four
// pixels to three words at a time. A pixel left over is stored as four bytes R, G, B, 0 whose
// last byte the next one overwrites, so `out` needs four bytes beyond the row.
void ToRgb(const std::uint32_t* row, int width, png_byte* out) {
  int x = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("ssse3")) {
    x = ToRgbShuffled(row, width, out);
    out += 3 * x;
  }
#endif
  for (; x + 4 <= width; x += 4, out += 12) {
    const std::uint32_t p0 = __builtin_bswap32(row[x]), p1 = __builtin_bswap32(row[x + 1]);
    const std::uint32_t p2 = __builtin_bswap32(row[x + 2]), p3 = __builtin_bswap32(row[x + 3]);
    // Swapped, a pixel is B, G, R, 0 from the top byte down.
    const std::uint32_t words[3] = {(p0 >> 8) | ((p1 & 0xFF00) << 16),
                                    (p1 >> 16) | ((p2 & 0xFFFF00) << 8),
                                    (p2 >> 24) | (p3 & 0xFFFFFF00)};
    std::memcpy(out, words, sizeof words);
  }
  for (; x < width; ++x, out += 3) {
    const std::uint32_t rgb0 = __builtin_bswap32(row[x]) >> 8;
    std::memcpy(out, &rgb0, sizeof rgb0);
  }
}

// Row `y` filtered (a 0 before it: no filter) into `out`, as indices into `palette` or else
// R, G, B bytes; `out` needs four bytes beyond the row, which the next row overwrites.
void FilteredRow(const ROWS& picture, int y, const PALETTE* palette, png_byte* out) {
  out[0] = PNG_FILTER_VALUE_NONE;
  if (palette) {
    ToIndices(picture.Row(y), picture.Width, *palette, out + 1);
  } else {
    ToRgb(picture.Row(y), picture.Width, out + 1);
  }
}

// Where a strip's rows, filtered (a 0 before each row: no filter) and deflated as a raw stream
// of their own, are in the output of the DEFLATER that made them. Every strip but the last ends
// on a byte boundary with an empty stored block (Z_SYNC_FLUSH), so the strips joined in order
// are one deflate stream.
struct DEFLATED {
  std::size_t Deflater = 0;
  std::size_t Offset = 0;
  std::size_t Size = 0;
  uLong Adler = adler32(0, nullptr, 0);  // of the filtered rows
  std::size_t Length = 0;                // of the filtered rows
  bool Ok = false;
};

// zlib's memory, its pages touched at once: a page first touched by one of several running
// threads costs a fault, contended with the others, and a flush of their TLBs, much more than
// a fault while the calling thread is the only one.
voidpf TouchedMemory(voidpf, uInt items, uInt size) {
  const std::size_t bytes = std::size_t(items) * size;
  void* memory = std::malloc(bytes);
  if (memory) std::memset(memory, 0, bytes);
  return memory;
}

void FreeMemory(voidpf, voidpf memory) { std::free(memory); }

// Filtered bytes converted and deflated at a time (at least one row): small enough to stay in
// the cache, and few pages to fault in for every thread.
constexpr std::size_t CHUNK_BYTES = 16 * 1024;

// The deflated bytes a thread has room for at first; pictures of flat colours need little.
constexpr std::size_t OUTPUT_BYTES = 8 * 1024;

// What one thread needs to deflate strips: a zlib stream, reset for each strip, room for the
// rows being converted, and the deflated strips one after the other. Made on the calling
// thread before the others start, so that they take memory the program has already touched
// rather than fault in fresh pages of their own, which costs more than the deflating.
// zlib rather than libdeflate's compressor: at level 1 zlib passes over a long match without
// hashing the bytes it covers and takes the rows a cache-warm chunk at a time, where libdeflate
// takes its input whole and hashes every byte. One core wrote the three curves at 1920 x 1080
// in 9.8-14 ms this way against 15 through libdeflate, and the flat colours in 6.0-6.7 against
// 10 (bench_png), though libdeflate's stream was a third smaller.
class DEFLATER {
 public:
  explicit DEFLATER(const ROWS& picture)
      : Picture(picture),
        // Room for the rows taken at a time, of indices or R, G, B; ToRgb writes four bytes
        // past a row: into the next row, or the spare ones.
        Chunk(std::max(CHUNK_BYTES, std::size_t(picture.Width) * 3 + 1) + 4),
        Output(OUTPUT_BYTES) {
    Z.zalloc = TouchedMemory;
    Z.zfree = FreeMemory;
    // The fastest level: rows repeat the row above and runs of one colour are long, so it
    // finds long matches anyway; fewer hash bits cut zlib's work of sliding its window. The
    // window reaches the row above; a larger one found little more and cost its memory.
    Ready = deflateInit2(&Z, 1, Z_DEFLATED, -WindowBits(picture.Width), 4, Z_DEFAULT_STRATEGY) ==
            Z_OK;
  }
  ~DEFLATER() {
    if (Ready) deflateEnd(&Z);
  }
  DEFLATER(const DEFLATER&) = delete;
  DEFLATER& operator=(const DEFLATER&) = delete;

  // Deflates the strip's rows, as indices into `palette` or else R, G, B bytes, onto the end of
  // the output; `self` is the caller's number for this deflater.
  DEFLATED Strip(STRIP strip, const PALETTE* palette, bool last, std::size_t self) {
    DEFLATED deflated{self, Size};
    if (!Ready || deflateReset(&Z) != Z_OK) return deflated;
    const std::size_t rowBytes = std::size_t(Picture.Width) * (palette ? 1 : 3) + 1;
    const int rowsAtATime = int(RowsAtATime(rowBytes));
    for (int y = strip.First; y < strip.End; y += rowsAtATime) {
      const int rows = std::min(rowsAtATime, strip.End - y);
      for (int k = 0; k < rows; ++k) {
        FilteredRow(Picture, y + k, palette, Chunk.data() + rowBytes * std::size_t(k));
      }
      const std::size_t length = rowBytes * std::size_t(rows);
      // libdeflate's sum, ten times as fast as zlib's.
      deflated.Adler = libdeflate_adler32(std::uint32_t(deflated.Adler), Chunk.data(), length);
      deflated.Length += length;
      const int flush = y + rows < strip.End ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      if (!Deflate(Chunk.data(), length, flush)) return deflated;
    }
    deflated.Size = Size - deflated.Offset;
    deflated.Ok = true;
    return deflated;
  }

  const Bytef* Data() const { return Output.data(); }

 private:
  // The bits of the smallest window of at least 8 KB that holds two R, G, B rows, at most zlib's
  // largest.
  static int WindowBits(int width) {
    const std::size_t twoRows = 2 * (std::size_t(width) * 3 + 1);
    int bits = 13;
    while (bits < 15 && std::size_t(1) << bits < twoRows) ++bits;
    return bits;
  }

  static std::size_t RowsAtATime(std::size_t rowBytes) {
    return std::max<std::size_t>(1, CHUNK_BYTES / rowBytes);
  }

  // Deflates `length` bytes at `data` onto the end of the output with `flush`; false on a zlib
  // error.
  bool Deflate(const Bytef* data, std::size_t length, int flush) {
    do {
      // avail_in is 32 bits wide; a row longer than that goes in several calls.
      const std::size_t piece = std::min<std::size_t>(length, std::size_t(1) << 30);
      const int pieceFlush = piece == length ? flush : Z_NO_FLUSH;
      Z.next_in = const_cast<Bytef*>(data);
      Z.avail_in = uInt(piece);
      data += piece;
      length -= piece;
      for (;;) {
        // Memory running out on a thread is a failure to write, not the end of the program.
        try {
          if (Output.size() - Size < OUTPUT_BYTES / 2) Output.resize(Output.size() * 2);
        } catch (const std::bad_alloc&) {
          return false;
        }
        const std::size_t room = std::min<std::size_t>(Output.size() - Size, UINT32_MAX);
        Z.next_out = Output.data() + Size;
        Z.avail_out = uInt(room);
        const int result = deflate(&Z, pieceFlush);
        Size += room - Z.avail_out;
        if (result == Z_STREAM_END) return true;
        if (result != Z_OK && result != Z_BUF_ERROR) return false;
        // Done when zlib had room to spare: all input taken and the flush written out.
        if (Z.avail_in == 0 && Z.avail_out != 0 && pieceFlush != Z_FINISH) break;
      }
    } while (length > 0);
    return true;
  }

  const ROWS Picture;
  z_stream Z{};
  bool Ready = false;
  std::vector<Bytef> Chunk;
  std::vector<Bytef> Output;
  std::size_t Size = 0;
};

// One picture's work, shared by the threads that write it: scanning every strip for its colours,
// then, once the strips' palettes are joined, deflating every strip. Each thread takes the next
// task as it comes free, so the threads that start late do less; a thread that takes a deflate
// task before the palette is known waits, which it never does for long since every scan task
// was taken before it by a thread that is running it.
class WORK {
 public:
  // The strips for `threads` threads and a deflater for each.
  WORK(const ROWS& picture, std::size_t threads)
      : Picture(picture), Parts(Strips(picture, threads)), Palettes(Parts.size()),
        Deflated(Parts.size()) {
    for (std::size_t i = 0; i < threads; ++i) {
      Deflaters.push_back(std::make_unique<DEFLATER>(picture));
    }
  }

  // The threads to run, the calling one among them.
  std::size_t Threads() const { return Deflaters.size(); }

  // Runs tasks until there are none left; `self` numbers the thread from 0 to Threads() - 1.
  void Run(std::size_t self) {
    const std::size_t count = Parts.size();
    for (std::size_t task = NextTask++; task < 2 * count; task = NextTask++) {
      if (task < count) {
        // The strips from the bottom up, as each one is scanned.
        const std::size_t i = count - 1 - task;
        if (!ScanColours(Picture, Parts[i], Palettes[i], Failed)) Failed = true;
        if (++Scanned == count) JoinPalettes();
      } else {
        Joined.wait(false);
        const std::size_t i = task - count;
        Deflated[i] = Deflaters[self]->Strip(Parts[i], Colours(), i + 1 == count, self);
      }
    }
  }

  // After Run has returned on every thread: the palette, if the picture has one.
  const PALETTE* Colours() const { return Palette ? &*Palette : nullptr; }

  // After Run has returned on every thread: the image data as one zlib stream, the strips
  // joined between a zlib header and the Adler-32 of all the filtered rows; nothing on a zlib
  // error.
  std::optional<std::vector<Bytef>> ImageData() const {
    // Deflate at the fastest level with a window of 32 KB, which holds the smaller ones the
    // strips use; the check bits make the pair a multiple of 31.
    std::vector<Bytef> data = {0x78, 0x01};
    std::size_t size = data.size() + 4;
    for (const DEFLATED& strip : Deflated) {
      if (!strip.Ok) return std::nullopt;
      size += strip.Size;
    }
    data.reserve(size);
    uLong adler = adler32(0, nullptr, 0);
    for (const DEFLATED& strip : Deflated) {
      const Bytef* start = Deflaters[strip.Deflater]->Data() + strip.Offset;
      data.insert(data.end(), start, start + strip.Size);
      adler = adler32_combine(adler, strip.Adler, z_off_t(strip.Length));
    }
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(Bytef(adler >> shift));
    return data;
  }

 private:
  // The strips' palettes joined from the bottom one up keep the order of first appearance in
  // the picture, from the bottom up.
  void JoinPalettes() {
    if (!Failed) {
      Palette = std::move(Palettes.back());
      for (std::size_t i = Palettes.size() - 1; i-- > 0 && Palette;) {
        for (const png_color& entry : Palettes[i].Entries()) {
          const std::uint32_t colour =
              std::uint32_t(entry.red) << 16 | std::uint32_t(entry.green) << 8 | entry.blue;
          if (!Palette->Add(colour)) {
            Palette.reset();
            break;
          }
        }
      }
    }
    Joined = true;
    Joined.notify_all();
  }

  const ROWS Picture;
  const std::vector<STRIP> Parts;
  std::vector<PALETTE> Palettes;
  std::optional<PALETTE> Palette;
  std::vector<std::unique_ptr<DEFLATER>> Deflaters;
  std::vector<DEFLATED> Deflated;
  std::atomic<std::size_t> NextTask = 0;
  std::atomic<std::size_t> Scanned = 0;
  std::atomic<bool> Failed = false;
  std::atomic<bool> Joined = false;
};

// The cores the process may run on: the machine's, unless it was confined to fewer, such as by
// taskset or a container's CPU set.
std::size_t Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Runs the work on the calling thread and on threads of their own, as many as can be started.
void RunOnThreads(WORK& work) {
  std::vector<std::thread> threads;
  threads.reserve(work.Threads() - 1);
  for (std::size_t i = 1; i < work.Threads(); ++i) {
    try {
      threads.emplace_back([&work, i] { work.Run(i); });
    } catch (const std::system_error&) {
      break;
    }
  }
  work.Run(0);
  for (std::thread& thread : threads) thread.join();
}

// Where the picture goes. A regular file, or none yet, is written as a temporary file beside it
// (through a symbolic link, beside the file it names) and renamed over it once complete, so
// that a write cut short leaves no partial picture and keeps the file that was there. Anything
// else, such as /dev/stdout, is written in place.
class PICTURE_FILE {
 public:
  explicit PICTURE_FILE(const std::string& path) : Target(path) {
    struct stat status {};
    if (char* resolved = realpath(path.c_str(), nullptr)) {
      Target = resolved;
      std::free(resolved);
    }
    const bool exists = stat(Target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
      File.reset(std::fopen(path.c_str(), "wb"));
      return;
    }
    std::string temporary = Target + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return;
    Temporary = temporary;
    // The mode a new file would get, or the one of the file replaced.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, exists ? status.st_mode & 07777 : 0666 & ~mask);
    File.reset(fdopen(descriptor, "wb"));
    if (!File) close(descriptor);
  }
  ~PICTURE_FILE() {
    if (!Temporary.empty()) std::remove(Temporary.c_str());
  }
  PICTURE_FILE(const PICTURE_FILE&) = delete;
  PICTURE_FILE& operator=(const PICTURE_FILE&) = delete;

  std::FILE* Stream() const { return File.get(); }
  // Closes the file and puts it in place; false when anything written to it was lost, such as
  // on a full disk or beyond a file size limit.
  bool Close() {
    std::FILE* file = File.release();
    const bool written = std::fflush(file) == 0 && !std::ferror(file);
    if (std::fclose(file) != 0 || !written) return false;
    if (Temporary.empty()) return true;
    if (std::rename(Temporary.c_str(), Target.c_str()) != 0) return false;
    Temporary.clear();
    return true;
  }

 private:
  std::string Target;
  std::string Temporary;  // empty once renamed, or when written in place
  std::unique_ptr<std::FILE, FILE_CLOSER> File;
};

// An open file with libpng's structures; `Ready` is false when any of them could not be made.
struct PNG_FILE {
  explicit PNG_FILE(const std::string& path) : File(path) {
    if (!File.Stream()) return;
    Writer.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!Writer.Png) return;
    Writer.Info = png_create_info_struct(Writer.Png);
    Ready = Writer.Info != nullptr;
  }
  bool Close() { return File.Close(); }
  PICTURE_FILE File;
  PNG_WRITER Writer;
  bool Ready = false;
};

// Bytes of image data in one IDAT chunk.
constexpr std::size_t IDAT_BYTES = std::size_t(256) << 10;

// The signature, the header, the palette if any, then `data` in IDAT chunks and the end chunk,
// into `stream`. False on a write error.
bool WriteChunks(PNG_WRITER& png, std::FILE* stream, int width, int height,
                 const PALETTE* palette, const std::vector<Bytef>& data) {
  png_structp writer = png.Png;
  png_infop info = png.Info;
  // libpng reports errors by longjmp back here; nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(writer))) return false;
  png_init_io(writer, stream);
  png_set_IHDR(writer, info, png_uint_32(width), png_uint_32(height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_set_PLTE(writer, info, palette->Entries().data(), int(palette->Entries().size()));
  }
  png_write_info(writer, info);
  for (std::size_t at = 0; at < data.size(); at += IDAT_BYTES) {
    png_write_chunk(writer, reinterpret_cast<png_const_bytep>("IDAT"), data.data() + at,
                    std::min(IDAT_BYTES, data.size() - at));
  }
  png_write_chunk(writer, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  return true;
}

// The picture as a PNG into `stream`, its rows scanned and deflated on the cores there are.
bool WritePicture(std::FILE* stream, const ROWS& picture) {
  PNG_WRITER writer;
  writer.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!writer.Png) return false;
  writer.Info = png_create_info_struct(writer.Png);
  if (!writer.Info) return false;
  WORK work(picture, ThreadsFor(picture, Cores()));
  RunOnThreads(work);
  const std::optional<std::vector<Bytef>> data = work.ImageData();
  return data &&
         WriteChunks(writer, stream, picture.Width, picture.Height, work.Colours(), *data);
}

}  // namespace

bool Write(const std::string& path, const std::uint32_t* top, int width, int height,
           int stride) {
  if (!top || width <= 0 || height <= 0) return false;
  const ROWS picture{top, width, height, stride};
  return WriteFile(path, [&picture](std::FILE* stream) { return WritePicture(stream, picture); });
}

std::optional<std::string> Encode(const std::uint32_t* top, int width, int height, int stride) {
  if (!top || width <= 0 || height <= 0) return std::nullopt;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (!stream) return std::nullopt;
  const bool written = WritePicture(stream, ROWS{top, width, height, stride});
  const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
  std::fclose(stream);  // buffer and size hold the bytes from here on
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (!written || !flushed || !buffer) return std::nullopt;
  return std::string(buffer, size);
}

bool WriteWithAlpha(const std::string& path, const std::uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  PNG_FILE png(path);
  if (!png.Ready) return false;
  std::vector<png_byte> row(std::size_t(width) * 4);
  PNG_WRITER& writer = png.Writer;
  // libpng reports errors by longjmp back here; nothing with a destructor is made below.
  if (setjmp(png_jmpbuf(writer.Png))) return false;
  png_init_io(writer.Png, png.File.Stream());
  png_set_IHDR(writer.Png, writer.Info, png_uint_32(width), png_uint_32(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.Png, writer.Info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* source = pixels + std::ptrdiff_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = source[x];
      png_byte* out = &row[std::size_t(x) * 4];
      out[0] = png_byte(pixel >> 16);
      out[1] = png_byte(pixel >> 8);
      out[2] = png_byte(pixel);
      out[3] = png_byte(pixel >> 24);
    }
    png_write_row(writer.Png, row.data());
  }
  png_write_end(writer.Png, nullptr);
  return png.Close();
}

bool WriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  PICTURE_FILE file(path);
  return file.Stream() && write(file.Stream()) && file.Close();
}

}  // namespace png_picture
