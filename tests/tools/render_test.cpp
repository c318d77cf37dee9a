// vendrix-render as a user runs it: the picture and the table of the main window for a text,
// a size, a view and points; the program's messages and the exit status for bad input.
#include "closed_output.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::path(VENDRIX_TEST_OUTPUT_DIR) / std::to_string(getpid());
  fs::create_directories(dir);
  return dir / name;
}

TOOL_RUN Render(const std::vector<std::string>& arguments) {
  return RunTool({VENDRIX_RENDER}, arguments);
}

struct PICTURE {
  int Width = 0;
  int Height = 0;
  bool Indexed = false;  // written with a palette
  std::vector<std::uint8_t> Rgb;
  // 0xRRGGBB, or -1 outside.
  long At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return -1;
    const std::uint8_t* p = &Rgb[(std::size_t(y) * Width + x) * 3];
    return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
  }
};

PICTURE ReadPicture(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PICTURE picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  picture.Indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  picture.Width = int(image.width);
  picture.Height = int(image.height);
  picture.Rgb.resize(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.Rgb.data(), 0, nullptr));
  return picture;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

constexpr long BACKGROUND = 0xEEEECC;  // as RGB
constexpr long OLIVE = 0x888800;
constexpr long BLACK = 0x000000;
constexpr long WHITE = 0xFFFFFF;

const std::string X_TABLE = "x\n  -1\t-1\n  0\t0\n  1\t1\n\n";

TEST(VendrixRender, DrawsTheStartUpPictureAndPrintsTheTable) {
  const fs::path png = Scratch("x.png");
  const TOOL_RUN run = Render({"-o", png.string(), "x"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // The table with LF line ends, and no leak report after it.
  EXPECT_EQ(run.Out, X_TABLE);
  const PICTURE picture = ReadPicture(png);
  ASSERT_EQ(picture.Width, 300);
  ASSERT_EQ(picture.Height, 300);
  EXPECT_EQ(picture.At(100, 100), BACKGROUND);
  EXPECT_EQ(picture.At(100, 200), OLIVE);
  EXPECT_EQ(picture.At(200, 100), OLIVE);
  EXPECT_EQ(picture.At(150, 100), BLACK);
  EXPECT_EQ(picture.At(100, 150), BLACK);
}

TEST(VendrixRender, FollowsSizeViewAndPoints) {
  struct CASE {
    std::vector<std::string> Options;
    int Width, Height;
    std::string Table;
    int AxisColumn, AxisRow;  // where the axes cross, in the picture
  };
  const CASE cases[] = {
      {{"--size", "500x200"}, 500, 200,
       "x\n  -2\t-2\n  -1\t-1\n  0\t0\n  1\t1\n  2\t2\n\n", 250, 100},
      {{"--center", "1,1"}, 300, 300, "x\n  0\t0\n  1\t1\n  2\t2\n\n", 50, 250},
      {{"--scale", "50,25"}, 300, 300, "x\n  -2\t-2\n  0\t0\n  2\t2\n\n", 150, 150},
      {{"--size", "1920x1080", "--center", "-0.5,0", "--scale", "100,200"}, 1920, 1080, "", 1010,
       540},
  };
  for (const CASE& c : cases) {
    const fs::path png = Scratch("view.png");
    std::vector<std::string> arguments = c.Options;
    arguments.insert(arguments.end(), {"-o", png.string(), "x"});
    const TOOL_RUN run = Render(arguments);
    EXPECT_EQ(run.Status, 0) << c.Options[0] << run.Err;
    if (!c.Table.empty()) {
      EXPECT_EQ(run.Out, c.Table) << c.Options[0];
    }
    const PICTURE picture = ReadPicture(png);
    EXPECT_EQ(picture.Width, c.Width) << c.Options[0];
    EXPECT_EQ(picture.Height, c.Height) << c.Options[0];
    EXPECT_EQ(picture.At(c.AxisColumn, c.AxisRow - 40), BLACK) << c.Options[0];
    EXPECT_EQ(picture.At(c.AxisColumn + 60, c.AxisRow), BLACK) << c.Options[0];
    EXPECT_NE(picture.At(c.AxisColumn + 1, c.AxisRow - 40), BLACK) << c.Options[0];
  }
}

// A picture of at most 256 colours is written with a palette, else as RGB bytes; either way
// every pixel keeps its colour, up to the last column of a width that is no multiple of four.
TEST(VendrixRender, KeepsTheColoursInBothEncodings) {
  struct CASE {
    std::string Size;
    std::string Text;
    bool Indexed;
    int Width, Height;
  };
  const CASE cases[] = {
      {"303x300", "sin(x)", true, 303, 300},
      {"1923x1080", "sin(x) x^2 1/x", false, 1923, 1080},
  };
  for (const CASE& c : cases) {
    const fs::path png = Scratch("colours.png");
    const TOOL_RUN run = Render({"--size", c.Size, "-o", png.string(), c.Text});
    EXPECT_EQ(run.Status, 0) << c.Size << run.Err;
    const PICTURE picture = ReadPicture(png);
    ASSERT_EQ(picture.Width, c.Width) << c.Size;
    ASSERT_EQ(picture.Height, c.Height) << c.Size;
    EXPECT_EQ(picture.Indexed, c.Indexed) << c.Size;
    std::set<long> colours;
    for (int y = 0; y < picture.Height; ++y) {
      for (int x = 0; x < picture.Width; ++x) colours.insert(picture.At(x, y));
    }
    EXPECT_EQ(colours.size() <= 256, c.Indexed) << c.Size;
    const int right = c.Width - 1, bottom = c.Height - 1, axisRow = c.Height / 2;
    EXPECT_EQ(picture.At(0, 0), BACKGROUND) << c.Size;
    EXPECT_EQ(picture.At(right, 0), BACKGROUND) << c.Size;
    EXPECT_EQ(picture.At(right, bottom), BACKGROUND) << c.Size;
    EXPECT_EQ(picture.At(right, axisRow), BLACK) << c.Size;
    EXPECT_EQ(picture.At(right - 1, axisRow), BLACK) << c.Size;
    EXPECT_EQ(picture.At(right, axisRow + 1), BACKGROUND) << c.Size;
  }
}

TEST(VendrixRender, MarksAcceptedPoints) {
  const fs::path png = Scratch("points.png");
  const TOOL_RUN run = Render({"--points", "0 0\r\n\r\n1 1", "-o", png.string(), "x^2"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const PICTURE picture = ReadPicture(png);
  EXPECT_EQ(picture.At(150, 150), WHITE);
  EXPECT_EQ(picture.At(146, 150), BLACK);
  EXPECT_EQ(picture.At(250, 50), WHITE);
  EXPECT_EQ(run.Out.rfind("x^2\n", 0), 0u) << run.Out;
}

// The words are what the program does with them after the user types them: "help" lists the
// names over the start-up picture, "exit" closes the program, which leaves nothing to write.
TEST(VendrixRender, SpecialWords) {
  const fs::path png = Scratch("words.png"), startUp = Scratch("start-up.png");
  const std::vector<std::string> view{"--size", "400x300", "--center", "1,0.5"};
  std::vector<std::string> arguments = view;
  arguments.insert(arguments.end(), {"-o", png.string(), "help"});
  const TOOL_RUN help = Render(arguments);
  EXPECT_EQ(help.Status, 0) << help.Err;
  EXPECT_EQ(help.Err, "");
  EXPECT_NE(help.Out.find("sin\tСинус\n"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("\n\nЛКМ+движение мышкой по графику - перетащить график\n"),
            std::string::npos);
  EXPECT_EQ(help.Out.find('\r'), std::string::npos);
  arguments = view;
  arguments.insert(arguments.end(), {"-o", startUp.string(), "x"});
  EXPECT_EQ(Render(arguments).Status, 0);
  const PICTURE helpPicture = ReadPicture(png);
  EXPECT_EQ(helpPicture.Width, 400);
  EXPECT_EQ(helpPicture.Rgb, ReadPicture(startUp).Rgb) << "see " << png;

  for (const std::vector<std::string>& points : {std::vector<std::string>{},
                                                 std::vector<std::string>{"--points", "0 0"}}) {
    fs::remove(png);
    arguments = points;
    arguments.insert(arguments.end(), {"-o", png.string(), "exit"});
    const TOOL_RUN exit = Render(arguments);
    EXPECT_EQ(exit.Status, 5) << points.size();
    EXPECT_EQ(exit.Err, "vendrix-render: \"exit\" closed the program: no picture written\n");
    EXPECT_EQ(exit.Out, "");
    EXPECT_FALSE(fs::exists(png));
  }

  // After "--" a text may start with a minus.
  const TOOL_RUN minus = Render({"-o", png.string(), "--", "-x"});
  EXPECT_EQ(minus.Status, 0) << minus.Err;
  EXPECT_EQ(minus.Out, "-x\n  -1\t1\n  0\t0\n  1\t-1\n\n");
}

// A text with no expression draws the empty graph, with or without points.
TEST(VendrixRender, EmptyTextDrawsTheGridOnTheBackground) {
  for (const std::string text : {"", "   "}) {
    for (const bool points : {false, true}) {
      const fs::path png = Scratch("empty.png");
      std::vector<std::string> arguments{"-o", png.string(), text};
      if (points) arguments.insert(arguments.begin(), {"--points", "1 1"});
      const std::string what = "\"" + text + "\"" + (points ? " with a point" : "");
      const TOOL_RUN run = Render(arguments);
      EXPECT_EQ(run.Status, 0) << what << run.Err;
      EXPECT_EQ(run.Out, "") << what;
      const PICTURE picture = ReadPicture(png);
      std::set<long> colours;
      for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) colours.insert(picture.At(x, y));
      }
      EXPECT_EQ(colours.count(OLIVE), 0u) << what;
      EXPECT_EQ(picture.At(100, 100), BACKGROUND) << what;
      EXPECT_EQ(picture.At(299, 299), BACKGROUND) << what;
      EXPECT_EQ(picture.At(150, 100), BLACK) << what;
      EXPECT_EQ(picture.At(200, 150), BLACK) << what;
      EXPECT_EQ(picture.At(250, 50), points ? WHITE : BACKGROUND) << what;
    }
  }
}

TEST(VendrixRender, ReportsWhatTheProgramRefuses) {
  struct CASE {
    std::vector<std::string> Arguments;
    std::string Err;
    int Status;
  };
  const CASE cases[] = {
      {{"(x"}, "Неверно расставлены скобки\n", 2},
      {{"sin(1,2)"}, "Неверное число аргументов:  2. Надо ровно  1\n", 2},
      {{"x ё"}, "Не удаётся распознать символ!\n", 2},
      {{"--points", "0 0\n5", "x"}, "Каждая строка должна содержать ровно два выражения!\n", 2},
      {{"--points", "1, 2", "x"}, "Неверно расставлены скобки\n", 2},
      {{"--points", "sqrt(-1) 1", "x"}, "Exception name: EARGUMENT\n", 3},
  };
  for (const CASE& c : cases) {
    const fs::path png = Scratch("refused.png");
    fs::remove(png);
    std::vector<std::string> arguments{"-o", png.string()};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const TOOL_RUN run = Render(arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments.back();
    EXPECT_EQ(run.Err, c.Err) << c.Arguments.back();
    EXPECT_EQ(run.Out, "") << c.Arguments.back();
    EXPECT_FALSE(fs::exists(png)) << c.Arguments.back();
  }
}

TEST(VendrixRender, BadOptionsSayWhatIsWrongAndPrintTheUsage) {
  const std::string png = Scratch("bad.png").string();
  struct CASE {
    std::vector<std::string> Arguments;
    std::string Reason;
  };
  const std::vector<CASE> cases = {
      {{}, "no TEXT to draw"},
      {{"x"}, "no picture file (-o FILE)"},
      {{"-o", png}, "no TEXT to draw"},
      {{"-o", png, "x", "y"}, "one TEXT only; \"y\" is a second one"},
      {{"-o"}, "option -o needs a value"},
      {{"-o", "", "x"}, "bad value for -o: \"\""},
      {{"--size", "99x300", "-o", png, "x"}, "bad value for --size: \"99x300\""},
      {{"--size", "300x16385", "-o", png, "x"}, "bad value for --size: \"300x16385\""},
      {{"--size", "300x", "-o", png, "x"}, "bad value for --size: \"300x\""},
      {{"--size", "-300x300", "-o", png, "x"}, "bad value for --size: \"-300x300\""},
      {{"--size", "300 x300", "-o", png, "x"}, "bad value for --size: \"300 x300\""},
      {{"--center", "1", "-o", png, "x"}, "bad value for --center: \"1\""},
      {{"--center", "a,b", "-o", png, "x"}, "bad value for --center: \"a,b\""},
      {{"--center", "inf,0", "-o", png, "x"}, "bad value for --center: \"inf,0\""},
      {{"--scale", "0,1", "-o", png, "x"}, "bad value for --scale: \"0,1\""},
      {{"--scale", "1,-1", "-o", png, "x"}, "bad value for --scale: \"1,-1\""},
      {{"--scale", "nan,1", "-o", png, "x"}, "bad value for --scale: \"nan,1\""},
      {{"--size", " 300x300", "-o", png, "x"}, "bad value for --size: \" 300x300\""},
      {{"--size", "300x+300", "-o", png, "x"}, "bad value for --size: \"300x+300\""},
      {{"--size", "0x12cx300", "-o", png, "x"}, "bad value for --size: \"0x12cx300\""},
      {{"--center", "0x10,0", "-o", png, "x"}, "bad value for --center: \"0x10,0\""},
      {{"--center", "0, 1", "-o", png, "x"}, "bad value for --center: \"0, 1\""},
      {{"--center", "1e,0", "-o", png, "x"}, "bad value for --center: \"1e,0\""},
      {{"--center", ".,0", "-o", png, "x"}, "bad value for --center: \".,0\""},
      {{"--scale", "1,1 ", "-o", png, "x"}, "bad value for --scale: \"1,1 \""},
      {{"--colour", "red", "-o", png, "x"},
       "one TEXT only; \"red\" is a second one (the options are --size, --center, --scale, "
       "--points, --format and -o)"},
      {{"--points"}, "option --points needs a value"},
      {{"--format", "gif", "-o", png, "x"}, "--format takes png, svg or pdf, not \"gif\""},
      {{"--format", "SVG", "-o", png, "x"}, "--format takes png, svg or pdf, not \"SVG\""},
      {{"-o", png, "x", "--format"}, "option --format needs a value"},
  };
  for (const CASE& c : cases) {
    const TOOL_RUN run = Render(c.Arguments);
    const std::string shown = c.Arguments.empty() ? "(none)" : c.Arguments.front();
    EXPECT_EQ(run.Status, 1) << shown;
    const std::string first = "vendrix-render: " + c.Reason + "\nusage: vendrix-render ";
    EXPECT_EQ(run.Err.substr(0, first.size()), first) << shown;
    EXPECT_EQ(run.Out, "") << shown;
    EXPECT_FALSE(fs::exists(png)) << shown;
  }
}

// The help and the version go to standard output and end the run wherever they stand before
// "--"; after it a text may start with "-".
TEST(VendrixRender, HelpVersionAndTheEndOfOptions) {
  const fs::path png = Scratch("options.png");
  const TOOL_RUN version = Render({"-o", png.string(), "--version", "x"});
  EXPECT_EQ(version.Out, "vendrix-render " VENDRIX_VERSION "\n");
  EXPECT_EQ(version.Status, 0);
  const TOOL_RUN help = Render({"x", "--help"});
  EXPECT_EQ(help.Out.rfind("usage: vendrix-render", 0), 0u);
  EXPECT_NE(help.Out.find("Exit status"), std::string::npos);
  EXPECT_EQ(help.Err, "");
  EXPECT_EQ(help.Status, 0);
  EXPECT_FALSE(fs::exists(png));

  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", png.string(), "--", "-x"}, {"-o", png.string(), "-x"},
        {"-x", "-o", png.string()}}) {
    fs::remove(png);
    const TOOL_RUN negative = Render(arguments);
    EXPECT_EQ(negative.Status, 0) << negative.Err;
    EXPECT_EQ(negative.Out, "-x\n  -1\t1\n  0\t0\n  1\t-1\n\n");
    EXPECT_EQ(ReadPicture(png).At(100, 100), OLIVE);
  }
  const TOOL_RUN shortHelp = Render({"-h"});
  EXPECT_EQ(shortHelp.Out, help.Out);
  EXPECT_EQ(shortHelp.Status, 0);
}

// Decimal numbers of every form the options take.
TEST(VendrixRender, OptionsTakeDecimalNumbers) {
  const fs::path png = Scratch("decimal.png");
  const TOOL_RUN run = Render({"--size", "0300x300", "--center", "-.5e0,+0.", "--scale",
                               "1E2,100.0", "-o", png.string(), "x"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "x\n  -2\t-2\n  -1\t-1\n  0\t0\n\n");  // x from -2 to 1
  EXPECT_EQ(ReadPicture(png).Width, 300);
}

// FNV-1a over the RGB bytes of the picture.
std::uint64_t Checksum(const PICTURE& picture) {
  std::uint64_t hash = 14695981039346656037u;
  for (const std::uint8_t byte : picture.Rgb) {
    hash = (hash ^ byte) * 1099511628211u;
  }
  return hash;
}

// Whole pictures, pixel for pixel. Where no label collides, the picture is the one drawn
// before labels were kept apart; where labels collide, the one that leaves them out (each was
// looked at: no label stands on another or under the legend). The grid is dotted three pixels
// on, three off, as Windows draws PS_DOT.
TEST(VendrixRender, PicturesKeepEveryPixel) {
  struct CASE {
    std::vector<std::string> Options;
    std::string Text;
    std::uint64_t Checksum;
  };
  const CASE cases[] = {
      {{"--size", "500x200"}, "x", 0x221b032e52cd4024},
      {{"--size", "700x500", "--center", "3,2", "--scale", "80,120"}, "sin(x) cos(x) x^3 1/x",
       0x8afc560a8c40dca8},
      // The y label "2" would turn "-2" at the top-left into "22".
      {{"--size", "400x400"}, "x", 0x2d1fb548f0272315},
      // The y label "1" would turn "-1.5" into "1.5".
      {{"--size", "600x400", "--scale", "200,200"}, "sin(1/x)", 0x815fd4be3e1f64be},
      // The legend would turn "-1" into "1".
      {{}, "x x^2 sin(x)", 0x5f6340f369fe0c28},
      // No expression: the overlay alone, with "-1" at the bottom where no legend stands.
      {{}, "", 0x4f242ba4606dc7fc},
      {{}, "   ", 0x4f242ba4606dc7fc},
      // The help over the start-up picture at the requested size: the picture of x.
      {{"--size", "500x200"}, "help", 0x221b032e52cd4024},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const CASE& c = cases[n];
    const fs::path png = Scratch("pixels_" + std::to_string(n) + ".png");
    std::vector<std::string> arguments = c.Options;
    arguments.insert(arguments.end(), {"-o", png.string(), c.Text});
    const TOOL_RUN run = Render(arguments);
    EXPECT_EQ(run.Status, 0) << c.Text << run.Err;
    EXPECT_EQ(Checksum(ReadPicture(png)), c.Checksum) << "see " << png;
  }
}

TEST(VendrixRender, RefusesSizesTheDisplayCannotHold) {
  const std::string png = Scratch("huge.png").string();
  for (const std::string size : {"10000x10000", "8193x8192", "16384x4097"}) {
    const TOOL_RUN run = Render({"--size", size, "-o", png, "x"});
    EXPECT_EQ(run.Status, 1) << size;
    const std::string message = "vendrix-render: a " + size +
                                " graph does not fit the display, which holds at most 67108864 "
                                "pixels\nusage: vendrix-render";
    EXPECT_EQ(run.Err.rfind(message, 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find("at most 67108864\n                 pixels in all, such as 8192x8192"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Out, "") << size;
  }
  // The largest picture is drawn and written.
  const TOOL_RUN run = Render({"--size", "16384x4096", "-o", png, "x"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const PICTURE picture = ReadPicture(png);
  EXPECT_EQ(picture.Width, 16384);
  EXPECT_EQ(picture.Height, 4096);
  EXPECT_EQ(picture.At(8192 - 37, 2048 + 37), OLIVE);
}

// Under an address-space limit of a gigabyte the graph is drawn as without one.
TEST(VendrixRender, RunsUnderAnAddressSpaceLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory takes terabytes of address space";
#endif
  const fs::path limited = Scratch("limited.png"), free = Scratch("free.png");
  const TOOL_RUN run = RunTool({"bash", "-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", VENDRIX_RENDER},
                               {"-o", limited.string(), "sin(x) x^2"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  ASSERT_EQ(Render({"-o", free.string(), "sin(x) x^2"}).Status, 0);
  std::ifstream a(limited, std::ios::binary), b(free, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(a), {}) ==
              std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST(VendrixRender, PictureThatCannotBeWritten) {
  const TOOL_RUN run = Render({"-o", "/nonexistent-folder/x.png", "x"});
  EXPECT_EQ(run.Status, 4);
  EXPECT_NE(run.Err.find("cannot write /nonexistent-folder/x.png"), std::string::npos);
}

// A picture cut short, here by a file size limit of 4 blocks, is no picture: the file that was
// there stays as it was and no partial or temporary file is left.
TEST(VendrixRender, APictureCutShortKeepsTheFileThatWasThere) {
  for (const char* extension : {".png", ".svg", ".pdf"}) {
    const fs::path file = Scratch(std::string("limited") + extension);
    ASSERT_EQ(Render({"-o", file.string(), "x"}).Status, 0);
    const std::string old = Contents(file);
    const TOOL_RUN run =
        RunTool({"/bin/sh", "-c", "ulimit -f 4; exec \"$@\"", "sh", VENDRIX_RENDER},
                {"--size", "2000x2000", "-o", file.string(), "sin(x*40)"});
    EXPECT_EQ(run.Status, 4) << extension;
    EXPECT_NE(run.Err.find("cannot write " + file.string()), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "") << extension;
    EXPECT_TRUE(Contents(file) == old) << extension;
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              std::count_if(fs::directory_iterator(file.parent_path()), fs::directory_iterator(),
                            [](const fs::directory_entry& e) {
                              const fs::path name = e.path().extension();
                              return name == ".png" || name == ".svg" || name == ".pdf";
                            }))
        << "a temporary file is left";
  }
}

// The table and the help lost on standard output are a failure of their own.
TEST(VendrixRender, AFailedWriteOfStandardOutputSaysSoWithStatus6) {
  const std::string png = Scratch("output.png").string();
  const std::vector<std::vector<std::string>> arguments = {{"-o", png, "x"}, {"--help"}};
  for (const auto& args : arguments) {
    const TOOL_RUN full = RunToolIntoFullDisk({VENDRIX_RENDER}, args);
    EXPECT_EQ(full.Status, 6) << args[0];
    EXPECT_EQ(full.Err, "vendrix-render: cannot write standard output: No space left on device\n");
    const TOOL_RUN closed = RunToolIntoClosedPipe({VENDRIX_RENDER}, args);
    EXPECT_EQ(closed.Status, 6) << args[0];
    EXPECT_EQ(closed.Err, "vendrix-render: cannot write standard output: Broken pipe\n");
  }
}

// Without any font the labels could not be drawn: the tool says which face it asked for.
TEST(VendrixRender, NoFontIsAFailureOfItsOwn) {
  const fs::path config = Scratch("no-fonts.conf");
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const fs::path png = Scratch("no-fonts.png");
  const TOOL_RUN run = RunTool({"env", "FONTCONFIG_FILE=" + config.string(), VENDRIX_RENDER},
                               {"-o", png.string(), "x"});
  EXPECT_EQ(run.Status, 7);
  EXPECT_EQ(run.Err, "vendrix-render: no font for the labels: \"Lucida Console\" was asked for, "
                     "and neither it nor a substitute was found\n");
  EXPECT_EQ(run.Out, "");
  EXPECT_FALSE(fs::exists(png));
}

// The colours the graph paints areas and lines with; the anti-aliased glyphs of the labels and
// the legend add blends of them.
bool FlatColour(long colour) {
  static const std::set<long> flat = {BACKGROUND, 0x000000, 0x777777, 0xFFFFFF, 0x888800,
                                      0x882200, 0x002266, 0x228800, 0x444444};
  return flat.count(colour) != 0;
}

// True when a rasteriser may paint the pixel otherwise than the DC: next to an edge between two
// colours (anti-aliasing), or up to two pixels from a glyph (the DC's glyphs are hinted, the
// vector picture's outlines are not).
bool OnAnEdge(const PICTURE& picture, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const long neighbour = picture.At(x + dx, y + dy);
      if (neighbour == -1) continue;
      if (!FlatColour(neighbour)) return true;
      if (std::abs(dx) <= 1 && std::abs(dy) <= 1 && neighbour != picture.At(x, y)) return true;
    }
  }
  return false;
}

// How a rasterised picture differs from the PNG: the share of pixels of another colour, and
// how many of them lie away from every edge, where nothing explains them.
struct DIFFERENCE {
  double Share = 1;
  long AwayFromEdges = 0;
};

DIFFERENCE Difference(const PICTURE& raster, const PICTURE& png) {
  DIFFERENCE difference;
  if (raster.Width != png.Width || raster.Height != png.Height || png.Width == 0) return difference;
  long differing = 0;
  for (int y = 0; y < png.Height; ++y) {
    for (int x = 0; x < png.Width; ++x) {
      if (raster.At(x, y) == png.At(x, y)) continue;
      ++differing;
      difference.AwayFromEdges += !OnAnEdge(png, x, y);
    }
  }
  difference.Share = double(differing) / (double(png.Width) * png.Height);
  return difference;
}

// The SVG and the PDF, rasterised at their size by librsvg and poppler, give the PNG's pixels
// but on the anti-aliased edges of text, dots and curves; the table is the PNG run's.
TEST(VendrixRender, VectorPicturesRasteriseToThePng) {
  struct CASE {
    std::vector<std::string> Options;
    std::string Text;
  };
  const CASE cases[] = {
      {{"--size", "1920x1080"}, "sin(x) x^2/4 cos(3*x)"},
      {{"--points", "0 0\r\n1 1\r\n-0.5 2"}, "x^2"},
      {{}, ""},
      {{"--size", "640x300", "--center", "2.5,-1", "--scale", "37,12.5"}, "1/x tg(x) sqrt(x)"},
      {{"--size", "400x400"}, "x x+1 x+2 x+3 x+4 x+5 x+6 x+7"},
  };
  for (const CASE& c : cases) {
    const fs::path png = Scratch("vector.png"), svg = Scratch("vector.svg"),
                   pdf = Scratch("vector.pdf");
    std::vector<TOOL_RUN> runs;
    for (const fs::path& file : {png, svg, pdf}) {
      std::vector<std::string> arguments = c.Options;
      arguments.insert(arguments.end(), {"-o", file.string(), c.Text});
      runs.push_back(Render(arguments));
      EXPECT_EQ(runs.back().Status, 0) << file << c.Text << runs.back().Err;
      EXPECT_EQ(runs.back().Out, runs.front().Out) << file << c.Text;
    }
    // librsvg paints the pixel grid's paths exactly, and differs only next to edges. poppler
    // lets pixel-aligned edges and dashes bleed into the next pixel, sometimes a pixel or two
    // further: only its share is bounded.
    const fs::path fromSvg = Scratch("from-svg.png"), fromPdf = Scratch("from-pdf");
    ASSERT_EQ(RunTool({"rsvg-convert"}, {"-o", fromSvg.string(), svg.string()}).Status, 0);
    ASSERT_EQ(RunTool({"pdftoppm"}, {"-r", "72", "-png", "-singlefile", pdf.string(),
                                     fromPdf.string()}).Status, 0);
    const PICTURE picture = ReadPicture(png);
    const DIFFERENCE svgs = Difference(ReadPicture(fromSvg), picture);
    const DIFFERENCE pdfs = Difference(ReadPicture(fromPdf.string() + ".png"), picture);
    std::printf("\"%s\": %.2f %% of the pixels differ in the SVG (%ld away from edges), "
                "%.2f %% in the PDF\n",
                c.Text.c_str(), svgs.Share * 100, svgs.AwayFromEdges, pdfs.Share * 100);
    EXPECT_LT(svgs.Share, 0.02) << c.Text;
    EXPECT_EQ(svgs.AwayFromEdges, 0) << c.Text;
    EXPECT_LT(pdfs.Share, 0.04) << c.Text;
  }
}

// Text stays text in the PDF, in the face the labels are drawn with; the SVG, which cairo writes
// with glyph outlines, defines each glyph once. A graph of three curves at 1920 x 1080 is a small
// file.
TEST(VendrixRender, VectorPicturesKeepTheTextAndStaySmall) {
  const fs::path svg = Scratch("text.svg"), pdf = Scratch("text.pdf");
  for (const fs::path& file : {svg, pdf}) {
    ASSERT_EQ(Render({"--size", "1920x1080", "-o", file.string(), "sin(x) x^2/4 cos(3*x)"}).Status,
              0);
  }
  EXPECT_LT(fs::file_size(svg), 2u << 20);
  const TOOL_RUN text = RunTool({"pdftotext"}, {pdf.string(), "-"});
  ASSERT_EQ(text.Status, 0);
  for (const char* shown : {"sin(x)", "x^2/4", "cos(3*x)", "-9", "-4"}) {
    EXPECT_NE(text.Out.find(shown), std::string::npos) << shown << " in " << text.Out;
  }
  const TOOL_RUN fonts = RunTool({"pdffonts"}, {pdf.string()});
  EXPECT_NE(fonts.Out.find("DejaVuSansMono"), std::string::npos) << fonts.Out;
  const std::string picture = Contents(svg);
  EXPECT_EQ(picture.find("<image"), std::string::npos) << "no picture of pixels in the SVG";
  EXPECT_NE(picture.find("<symbol overflow=\"visible\" id=\"glyph0-1\""), std::string::npos);
}

// The extension chooses, in either case, and --format overrides it; any other name is a PNG.
TEST(VendrixRender, TheFormatFollowsTheNameOrTheOption) {
  struct CASE {
    std::vector<std::string> Options;
    std::string Name;
    std::string Start;
  };
  const std::string PNG_START = "\x89PNG", SVG_START = "<?xml", PDF_START = "%PDF-";
  const CASE cases[] = {
      {{}, "a.svg", SVG_START},           {{}, "a.PDF", PDF_START},
      {{}, "a.Svg", SVG_START},           {{}, "graph", PNG_START},
      {{}, "a.svg.png", PNG_START},       {{}, "a.jpg", PNG_START},
      {{"--format", "png"}, "a.svg", PNG_START},
      {{"--format", "svg"}, "a.png", SVG_START},
      {{"--format", "pdf"}, "graph", PDF_START},
  };
  for (const CASE& c : cases) {
    const fs::path file = Scratch(c.Name);
    std::vector<std::string> arguments = c.Options;
    arguments.insert(arguments.end(), {"-o", file.string(), "x"});
    const TOOL_RUN run = Render(arguments);
    EXPECT_EQ(run.Status, 0) << c.Name << run.Err;
    EXPECT_EQ(Contents(file).substr(0, c.Start.size()), c.Start) << c.Name;
    fs::remove(file);
  }
}

// cairo comes in a module that only a vector picture loads: a PNG loads none of it, and even
// a copy of the tool without the module beside it writes one; a vector picture there fails as
// a picture that cannot be written, keeping the file that was there.
TEST(VendrixRender, OnlyVectorPicturesLoadCairo) {
  const TOOL_RUN png = RunTool({"env", "LD_DEBUG=files", VENDRIX_RENDER},
                               {"-o", Scratch("loads.png").string(), "x"});
  ASSERT_EQ(png.Status, 0) << png.Err;
  EXPECT_NE(png.Err.find("libpng"), std::string::npos) << "LD_DEBUG lists the libraries";
  EXPECT_EQ(png.Err.find("libcairo"), std::string::npos);
  const TOOL_RUN svg = RunTool({"env", "LD_DEBUG=files", VENDRIX_RENDER},
                               {"-o", Scratch("loads.svg").string(), "x"});
  ASSERT_EQ(svg.Status, 0) << svg.Err;
  EXPECT_NE(svg.Err.find("libcairo"), std::string::npos);

  const fs::path alone = Scratch("alone") / "vendrix-render";
  fs::create_directories(alone.parent_path());
  fs::copy_file(VENDRIX_RENDER, alone, fs::copy_options::overwrite_existing);
  const fs::path picture = Scratch("alone.png");
  ASSERT_EQ(RunTool({alone.string()}, {"-o", picture.string(), "x"}).Status, 0);
  EXPECT_EQ(ReadPicture(picture).At(100, 200), OLIVE);
  const fs::path vector = Scratch("alone.svg");
  {
    std::ofstream(vector) << "kept";
  }
  const TOOL_RUN run = RunTool({alone.string()}, {"-o", vector.string(), "x"});
  EXPECT_EQ(run.Status, 4);
  EXPECT_NE(run.Err.find("cannot load the vector pictures' module"), std::string::npos) << run.Err;
  EXPECT_EQ(Contents(vector), "kept");
}

}  // namespace
