// The built-in function library: registration of names into a FUNC_DICTIONARY, the fixed
// built-in set (operators, elementary and number functions, constants, the integral with its
// variable "intvar") and the poll of long evaluations. The errors of the evaluators and the
// shared power function are engine/arithmetic.h's, included here.
#pragma once

#include <engine/arithmetic.h>
#include <engine/float_80.h>
#include <engine/parser.h>

#include <cstdint>
#include <string_view>

namespace FUNC_LIB {

using F80_PARSER::EVALUATOR;
using F80_PARSER::FUNC_DICTIONARY;
using F80_PARSER::TOKEN_KIND;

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

// The integration variable cell behind "intvar": NaN until an integral runs, restored after
// each integral that completes or is interrupted; after one that failed, raised or counted, it
// holds the sample that failed.
Float_80& IntegrationCell();

}  // namespace FUNC_LIB
