// The draw command as the user reaches it from the expression edit: "help", parse errors with
// their messages and caret, several curves with their legend, an empty text, and a second
// Enter while a slow drawing runs.
#include <tests/app/app_fixture.h>

#include <engine/func_lib.h>
#include <func_graph/axes.h>
#include <func_graph/curves.h>
#include <winapi/strings.h>

#include <algorithm>
#include <string>
#include <vector>

namespace APP_TESTS {
namespace {

using namespace main_window;
using WINAPI::STRINGS::GetText;

const std::string X_TABLE = "x\r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the text does not end with CR LF";
  return lines;
}

TEST_F(MainWindowTest, HelpListsTheDictionaryAndTheMouseWithoutRedrawing) {
  Then([] {
    Stain(100, 100);
    Enter("help");
  });
  Then([] {
    const std::vector<std::string> lines = Lines(Table());
    const std::vector<std::string> mouse = {
        "ЛКМ+движение мышкой по графику - перетащить график",
        "ПКМ+движение мышкой по графику - перетащить поле вывода графика",
        "Поворот колеса над графиком - масштабировать график",
        "  ЛКМ+поворот колеса - масштабировать график по X",
        "  ПКМ+поворот колеса - масштабировать график по Y",
    };
    ASSERT_GT(lines.size(), mouse.size() + 1);
    const std::size_t names = lines.size() - mouse.size() - 1;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(names) + 1, lines.end()), mouse);
    EXPECT_EQ(lines[names], "");
    // One line per name in ascending byte order, the blanks left out.
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < names; ++i) {
      const std::size_t tab = lines[i].find('\t');
      ASSERT_NE(tab, std::string::npos) << lines[i];
      ASSERT_GT(tab, 0u) << lines[i];
      keys.push_back(lines[i].substr(0, tab));
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << Table();
    for (const char* name : {"+", "(", ",", "sin", "pi", "x", "integral", "intvar", "poly"}) {
      EXPECT_EQ(std::count(keys.begin(), keys.end(), name), 1) << name;
    }
    EXPECT_EQ(std::count(keys.begin(), keys.end(), " "), 0);
    EXPECT_NE(Table().find("sin\tСинус\r\n"), std::string::npos);
    // Nothing was drawn: the stain is still there, and the list still holds "x".
    EXPECT_EQ(BitmapAt(101, 101), MAGENTA);
    EXPECT_EQ(FunctionList().Count(), 1);
    EXPECT_EQ(GetFocus(), State.ExpressionEdit);
    Enter("Help");  // not the word: parsed, and "Help" is no name
  });
  Then([] { AnswerBox("Не удаётся распознать символ!"); });
  RunProgram();
}

struct PARSE_CASE {
  std::string Text;
  std::string Message;
  std::string TableAfter;  // what the list kept before the failing expression
};

TEST_F(MainWindowTest, ParseErrorsShowTheirMessageAndPutTheCaretAtTheStart) {
  const PARSE_CASE cases[] = {
      {"(x", "Неверно расставлены скобки", ""},
      {"sin(x", "Неверно составлено выражение", ""},
      {"sin(1,2)", "Неверное число аргументов:  2. Надо ровно  1", ""},
      {"ln(1,2,3)", "Неверное число аргументов:  3. Надо от  1 до 2", ""},
      {"x #", "Не удаётся распознать символ!", "x \r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\n"},
      {"синус(x)", "Не удаётся распознать символ!", ""},
      {"x x^2 ln(1,2,3)", "Неверное число аргументов:  3. Надо от  1 до 2",
       "x \r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\nx^2 \r\n  -1\t" + NAN_TEXT +
           "\r\n  0\t0\r\n  1\t1\r\n\r\n"},
  };
  for (const PARSE_CASE& c : cases) {
    Then([c] { Enter(c.Text); });
    Then([c] {
      ASSERT_TRUE(BoxOpen()) << c.Text;
      EXPECT_EQ(HEADLESS::MessageBoxes().back().Owner, State.MainForm) << c.Text;
      AnswerBox(c.Message);
    });
    Then([c] {
      EXPECT_FALSE(BoxOpen()) << c.Text;
      EXPECT_EQ(GetFocus(), State.ExpressionEdit) << c.Text;
      EXPECT_EQ(Selection(State.ExpressionEdit), std::make_pair(DWORD(0), DWORD(0))) << c.Text;
      EXPECT_EQ(GetText(State.ExpressionEdit), c.Text);
      EXPECT_EQ(Table(), c.TableAfter) << c.Text;
      ExpectViewConsistent();
    });
  }
  RunProgram();
  EXPECT_EQ(HEADLESS::MessageBoxes().size(), std::size(cases));
}

TEST_F(MainWindowTest, TwoExpressionsDrawTwoCurvesWithTheirLegendLines) {
  Then([] { Enter("x x^2"); });
  Then([] {
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
    // The text of an expression runs up to the next one; a negative base has no power.
    EXPECT_EQ(Table(), "x \r\n  -1\t-1\r\n  0\t0\r\n  1\t1\r\n\r\nx^2\r\n  -1\t" + NAN_TEXT +
                           "\r\n  0\t0\r\n  1\t1\r\n\r\n");
    const GRAPH_IMAGE graph = Graph();
    ExpectText(graph, 0, 300 - 22, "x ", OLIVE);
    ExpectText(graph, 0, 300 - 11, "x^2", BROWN);
    EXPECT_EQ(graph.At(100, 200), OLIVE);
    // The parabola in brown, one dot in five: some of its columns are left out.
    int painted = 0;
    for (int column = 160; column < 240; ++column) {
      const Float_80 x = (column - 150) / 100.0L;
      const int row = int(150 - 100 * x * x + 0.5L);
      painted += graph.At(column, row) == BROWN ? 1 : 0;
    }
    EXPECT_GT(painted, 8);
    EXPECT_LT(painted, 60);
  });
  RunProgram();
}

TEST_F(MainWindowTest, LegendShowsTabsAsBlanksAndLabelsKeepClearOfIt) {
  Then([] {
    WINAPI::STRINGS::SetText(State.ExpressionEdit, "sin(x)\tx^2 x");
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([] {
    // The expression's own text keeps its tab.
    EXPECT_EQ(Table().substr(0, 9), "sin(x)\t\r\n");
    const GRAPH_IMAGE graph = Graph();
    ExpectText(graph, 0, 300 - 33, "sin(x) ", FUNC_GRAPH::CurveColor(1));
    ExpectText(graph, 0, 300 - 22, "x^2 ", FUNC_GRAPH::CurveColor(2));
    ExpectText(graph, 0, 300 - 11, "x", FUNC_GRAPH::CurveColor(3));
    // "-1" below its grid line at row 250 would stand under the legend: it is left out, the
    // other labels are all there.
    std::vector<std::string> drawn;
    for (const FUNC_GRAPH::LABEL& label : FUNC_GRAPH::DRAWN_LABELS) drawn.push_back(label.Text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"-1", "0", "1", "1", "0"}));
    ExpectLabelsInFull(graph, {"sin(x) ", "x^2 ", "x"});
  });
  RunProgram();
}

// A program may set any length of text; the user's paste stops at the edit's limit.
TEST_F(MainWindowTest, TextsOfAMillionCharactersReachTheCommandThroughTheEdit) {
  const std::string ones = "  -1\t1\r\n  0\t1\r\n  1\t1\r\n\r\n";
  Then([] {
    WINAPI::STRINGS::SetText(State.ExpressionEdit, std::string(1000000, ' ') + "1");
    HEADLESS::PressKey('E', HEADLESS::ALT);
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([&] {
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
    EXPECT_TRUE(Table().ends_with(ones)) << Table().substr(Table().size() - 40);
    HEADLESS::SetClipboard("1" + std::string(999999, '+'));
    HEADLESS::PressKey('E', HEADLESS::ALT);
    HEADLESS::PressKey('A', HEADLESS::CONTROL);
    HEADLESS::PressKey('V', HEADLESS::CONTROL);
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([] {
    EXPECT_EQ(GetText(State.ExpressionEdit).size(), 32767u);
    AnswerBox("Неверно составлено выражение");
  });
  Then([] {
    std::string text = "1";
    while (text.size() + 2 <= 32767) text += "+1";
    HEADLESS::SetClipboard(text + "+1+1");
    HEADLESS::PressKey('A', HEADLESS::CONTROL);
    HEADLESS::PressKey('V', HEADLESS::CONTROL);
    HEADLESS::PressKey(VK_RETURN);
  });
  Then([] {
    EXPECT_EQ(HEADLESS::MessageBoxes().size(), 1u);
    EXPECT_TRUE(Table().ends_with("  -1\t16384\r\n  0\t16384\r\n  1\t16384\r\n\r\n"))
        << Table().substr(Table().size() - 40);
  });
  RunProgram();
}

TEST_F(MainWindowTest, EmptyExpressionKeepsThePictureAndDrawsTheOverlay) {
  Then([] {
    Stain(100, 100);  // on the background, away from any overlay
    Stain(149, 60);   // on the y axis
    Enter("");
  });
  Then([] {
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
    EXPECT_EQ(Table(), "");
    EXPECT_EQ(FunctionList().Count(), 0);
    const GRAPH_IMAGE graph = Graph();
    EXPECT_EQ(graph.At(101, 101), MAGENTA);
    EXPECT_EQ(graph.At(150, 61), BLACK);
    EXPECT_EQ(graph.At(100, 200), OLIVE);
    Enter("x");
  });
  Then([] {
    EXPECT_EQ(Table(), X_TABLE);
    EXPECT_EQ(Graph().At(101, 101), BACKGROUND);
  });
  RunProgram();
}

// Evaluations of probe(...) while its own expression is no longer in the function list.
int ProbeCalls = 0;
int StaleProbeCalls = 0;

Float_80 Probe(const FUNC_LIB::F80_PARSER::FUNC_TREE_VECTORS& arguments) {
  ++ProbeCalls;
  bool listed = false;
  FunctionList().ForEach([&listed](PARSED_FUNCTION& function, std::int32_t) {
    listed = listed || function.Text().find("probe") != std::string::npos;
    return true;
  });
  if (!listed) ++StaleProbeCalls;
  return FUNC_LIB::F80_PARSER::Evaluate(arguments.Element(arguments.First()));
}

TEST_F(MainWindowTest, EnterDuringASlowRedrawStartsAgainWithTheNewList) {
  FUNC_LIB::AddFunction(Dictionary(), "probe", "probe", Probe, 1, 1);
  Then([] {
    // Every event after the first Enter arrives while the slow curve is being drawn.
    Enter("probe(integral(sin(intvar),0,x,100000))");
    Enter("x");
  });
  Then([] {
    EXPECT_GT(ProbeCalls, 0);
    EXPECT_LT(ProbeCalls, 300) << "the slow curve was drawn to the end";
    EXPECT_EQ(StaleProbeCalls, 0);
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(Table(), X_TABLE);
    const GRAPH_IMAGE graph = Graph();
    for (const int column : {100, 200, 240}) {
      EXPECT_EQ(graph.At(column, 300 - column), OLIVE) << column;
    }
    ExpectText(graph, 0, 289, "x", OLIVE);
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
  });
  RunProgram();
}

// A draw command waiting for the slow pass to end draws the text it was given, not what the
// edit holds by then.
TEST_F(MainWindowTest, EnterDuringASlowRedrawDrawsItsOwnTextNotOneTypedAfterIt) {
  FUNC_LIB::AddFunction(Dictionary(), "probe", "probe", Probe, 1, 1);
  Then([] {
    Enter("probe(integral(sin(intvar),0,x,100000))");
    Enter("");
    Retype("x*2");
  });
  Then([] {
    EXPECT_LT(ProbeCalls, 300) << "the slow curve was drawn to the end";
    EXPECT_FALSE(State.Busy);
    EXPECT_EQ(GetText(State.ExpressionEdit), "x*2");
    EXPECT_EQ(FunctionList().Count(), 0);
    EXPECT_EQ(Table(), "");
    EXPECT_TRUE(HEADLESS::MessageBoxes().empty());
  });
  RunProgram();
}

}  // namespace
}  // namespace APP_TESTS
