// The built-in function library: registration of names into a FUNC_DICTIONARY, the fixed
// built-in set (operators, elementary and number functions, constants, the integral with its
// variable "intvar"), the shared power function and the errors of the evaluators.
#pragma once

#include <engine/float_80.h>
#include <engine/named_error.h>
#include <engine/parser.h>

#include <cstdint>
#include <string_view>

namespace FUNC_LIB {

using F80_PARSER::EVALUATOR;
using F80_PARSER::FUNC_DICTIONARY;
using F80_PARSER::TOKEN_KIND;

// An evaluator got an argument count it does not accept (a tree the parser did not build).
struct EFUNCTION : NAMED<"EFUNCTION"> {};
// An argument outside the domain of a function.
struct EARGUMENT : NAMED<"EARGUMENT"> {};
// An argument at a pole: zero for "ln" and "ctg", a zero base with a negative exponent for "^".
struct EPOLE : NAMED<"EPOLE"> {};
// A long evaluation was given up because the poll hook asked for it. It is raised in counted
// evaluations too: it says nothing about the value, so no caller may count it as one.
struct EINTERRUPTED : NAMED<"EINTERRUPTED"> {};

// Long evaluations call the poll hook once every POLL_SAMPLES samples of the integrals running
// (nested integrals count together), just before a sample sets the integration variable. The
// hook may run anything that neither frees nor changes a tree, list or dictionary entry being
// evaluated; when it returns true, EINTERRUPTED is raised there. Without a hook nothing is
// called and a sample costs one decrement more.
using POLL_HOOK = bool (*)();
inline constexpr std::int32_t POLL_SAMPLES = 1024;
// Installs the hook (nullptr for none), counting samples afresh, and returns the one it replaces.
POLL_HOOK SetPollHook(POLL_HOOK hook);

// Registration: each stores one entry (a second registration of a name replaces the first).
// AddSymbol takes TKEMPTY, TKDELIMITER, TKOPEN_BRACKET or TKCLOSE_BRACKET (else
// EASSERTION_FAILED). The cell of AddVariable must outlive every tree that refers to it.
void AddSymbol(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
               TOKEN_KIND kind);
void AddOperator(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
                 EVALUATOR evaluator, std::int32_t priority, bool prefix, bool rightAssoc);
void AddFunction(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
                 EVALUATOR evaluator, std::int32_t minArgs, std::int32_t maxArgs);
void AddConstant(FUNC_DICTIONARY& dictionary, std::string_view name, std::string_view description,
                 Float_80 value);
void AddVariable(FUNC_DICTIONARY& dictionary, std::string_view name, Float_80& cell);

// The built-in set, in the order FillDictionary registers it.
void RegisterOperators(FUNC_DICTIONARY& dictionary);            // blanks, ",", brackets, + - * / ^
void RegisterElementaryFunctions(FUNC_DICTIONARY& dictionary);  // ++ ** exp ln sqrt trig
void RegisterNumberFunctions(FUNC_DICTIONARY& dictionary);      // abs trunc frac poly case
void RegisterConstants(FUNC_DICTIONARY& dictionary);            // e pi
void RegisterIntegral(FUNC_DICTIONARY& dictionary);             // intvar integral

// The dictionary every expression of the program is parsed against: operators, elementary
// functions, number functions, constants, the variable "x" bound to xCell, then the integral.
// xCell must outlive every tree parsed against the dictionary.
void FillDictionary(FUNC_DICTIONARY& dictionary, Float_80& xCell);

// base ^ exponent with the domain rules of "^": a negative base and 0^0 raise EARGUMENT,
// 0^negative raises EPOLE; b = 0 gives 1, a = 1 gives 1, b = 1 gives a. Like every built-in,
// inside a counted evaluation it reports its error there and returns NaN instead.
Float_80 Power(Float_80 base, Float_80 exponent);

// The integration variable cell behind "intvar": NaN until an integral runs, restored after
// each integral that completes or is interrupted; after one that failed, raised or counted, it
// holds the sample that failed.
Float_80& IntegrationCell();

}  // namespace FUNC_LIB
