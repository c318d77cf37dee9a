// The graph's size and view as vendrix and vendrix-render take them on their command lines:
// --size WxH, --center X,Y and --scale SX,SY, read by the same rules, with the same messages.
//
// Numbers are decimal as written by hand: a sign, digits with a point among or after them, an
// exponent; no blank, no hexadecimal, no inf or nan. Each side of a size is 100 .. 16384 and
// the whole at most 2^26 pixels, the largest bitmap the display makes; scales are positive.
#pragma once

#include <engine/float_80.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace command_line {

struct VIEW_OPTIONS {
  std::int32_t Width = 300;
  std::int32_t Height = 300;
  Float_80 CenterX = 0;
  Float_80 CenterY = 0;
  Float_80 ScaleX = 100;
  Float_80 ScaleY = 100;
};

// The lines of a usage text that tell of the three options.
extern const char* const VIEW_USAGE;

// True for --size, --center and --scale.
bool IsViewOption(std::string_view name);

// Reads the value of one of them into `view`. On a bad value `view` keeps what it had and
// `error` says what is wrong: "bad value for --size: \"99x300\"", or a sentence of its own for a
// size the display cannot hold.
bool ReadViewOption(std::string_view name, const std::string& value, VIEW_OPTIONS& view,
                    std::string& error);

// What a command line asks for once read: the program's run, its help, its version, or nothing
// for a usage error.
enum class ASKED { RUN, HELP, VERSION, USAGE_ERROR };

// The option `name` is one that takes a value.
using TAKES_VALUE = std::function<bool(std::string_view name)>;
// Reads the option's value; false refuses it, with `error` saying why (left empty: "bad value
// for NAME: \"VALUE\"").
using READ_OPTION =
    std::function<bool(std::string_view name, const std::string& value, std::string& error)>;
// Takes an argument that is no option; false refuses it, with `error` saying why.
using TAKE_ARGUMENT = std::function<bool(std::string_view argument, std::string& error)>;

// The rules vendrix and vendrix-render read their arguments by: only the exact spellings are
// options, so that "-2*3" is an argument; "--" ends the options; --help or -h and --version end
// the reading; an option that takes a value is followed by it. `error` says what a
// USAGE_ERROR is.
ASKED Read(int argc, char** argv, const TAKES_VALUE& takesValue, const READ_OPTION& readOption,
           const TAKE_ARGUMENT& takeArgument, std::string& error);

}  // namespace command_line
