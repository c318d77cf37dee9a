// Ctrl+Shift+S saves the graph as shown into the pictures folder, in a home folder of the
// test's own.
#include <tests/app/app_fixture.h>

#include <app/graph_picture.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

namespace fs = std::filesystem;
using main_window::State;

// An empty home folder with an empty configuration folder, made the process's.
fs::path NewHome(const std::string& name) {
  const fs::path home = fs::path(VENDRIX_TEST_OUTPUT_DIR) / std::to_string(getpid()) / name;
  fs::remove_all(home);
  fs::create_directories(home / ".config");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  return home;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// The PNG file's pixels as 0x00RRGGBB, top-down.
std::vector<std::uint32_t> ReadPng(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return DecodePng(std::string(std::istreambuf_iterator<char>(file), {}));
}

void PressSave() { HEADLESS::PressKey('S', HEADLESS::CONTROL | HEADLESS::SHIFT); }

using SaveTest = MainWindowTest;

// Where the picture goes: the folder xdg-user-dir names, else ~/Pictures, made when missing.
TEST_F(SaveTest, SavesTheGraphAsShownIntoThePicturesFolder) {
  struct CASE {
    std::string Name;
    std::string UserDirs;  // user-dirs.dirs, if any
    std::string Folder;    // below the home folder
  };
  const CASE cases[] = {
      {"plain", "", "Pictures"},
      {"named", "XDG_PICTURES_DIR=\"$HOME/Bilder/Graphs\"\n", "Bilder/Graphs"},
      {"home itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "Pictures"},
  };
  Then([] { Enter("sin(x) x^2"); });
  RunProgram();
  for (const CASE& c : cases) {
    const fs::path home = NewHome(c.Name);
    if (!c.UserDirs.empty()) std::ofstream(home / ".config" / "user-dirs.dirs") << c.UserDirs;
    SetFocus(State.TableBox);
    Then(PressSave);
    std::string text;
    Then([&] {
      ASSERT_TRUE(BoxOpen()) << c.Name;
      text = HEADLESS::MessageBoxes().back().Text;
      HEADLESS::PressKey(VK_RETURN);
    });
    RunProgram();
    const std::vector<fs::path> files = FilesIn(home / c.Folder);
    ASSERT_EQ(files.size(), 1u) << c.Name << ": " << text;
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(R"(vendrix-\d{4}-\d\d-\d\d-\d{6}\.png)")))
        << files[0];
    EXPECT_EQ(text, "Рисунок сохранён: " + files[0].string()) << c.Name;
    EXPECT_TRUE(ReadPng(files[0]) == GraphPixels()) << c.Name;
    EXPECT_EQ(GetFocus(), State.TableBox) << c.Name << ": the focus went elsewhere";
  }
}

// A file of the name is never replaced, and a folder that cannot be made says why; nothing is
// left behind.
TEST_F(SaveTest, AFailureSaysWhyAndLosesNothing) {
  const fs::path home = NewHome("taken");
  fs::create_directories(home / "Pictures");
  // Every name the next seconds could give is taken.
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 30; ++t) {
    std::ofstream(home / "Pictures" / graph_picture::FileName(t)) << "mine";
  }
  Then(PressSave);
  Then([] {
    ASSERT_TRUE(BoxOpen());
    const std::string text = HEADLESS::MessageBoxes().back().Text;
    EXPECT_TRUE(text.starts_with("Рисунок не сохранён (")) << text;
    EXPECT_TRUE(text.ends_with("): файл с таким именем уже есть")) << text;
    AnswerBox();
  });
  RunProgram();
  EXPECT_EQ(FilesIn(home / "Pictures").size(), 30u) << "a temporary file is left";
  for (const fs::path& file : FilesIn(home / "Pictures")) {
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine") << file;
  }

  const fs::path blocked = NewHome("blocked");
  std::ofstream(blocked / "Pictures") << "a file where the folder would be";
  Then(PressSave);
  Then([] {
    ASSERT_TRUE(BoxOpen());
    const std::string text = HEADLESS::MessageBoxes().back().Text;
    EXPECT_TRUE(text.starts_with("Рисунок не сохранён (")) << text;
    EXPECT_NE(text.find("/Pictures/vendrix-"), std::string::npos) << text;
    AnswerBox();
  });
  RunProgram();
  EXPECT_TRUE(fs::is_regular_file(blocked / "Pictures"));
  EXPECT_EQ(FilesIn(blocked).size(), 2u) << ".config and the file, nothing else";
}

}  // namespace
}  // namespace APP_TESTS
