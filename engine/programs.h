// Compiled programs: a function tree turned once into a flat list of register instructions over
// Float_80, run in one loop. A program does the tree evaluation's operations on the same
// values in the same order, so it gives the same bits, raises the same errors, reports the
// same counted errors and polls at the same samples. PARSED_FUNCTION compiles its tree when it
// gets one and evaluates through the program.
//
// - Constants, operands and intermediate values live in the program's own block: a run takes
//   no storage, and checks that one pool block instead of every node.
// - Values pass between neighbouring instructions in two locals of the run (the value just left
//   and a chain's value while a term is computed), common pairs of instructions run as one, and
//   several whole powers of one variable share their partial powers, computed once a run.
// - Every built-in is compiled, the integral with its integrand as a part run once per sample.
//   A node with any other evaluator (one registered by another unit), a count of arguments the
//   parser never builds, or a node that is not a valid value is left to the tree evaluation,
//   called from its place in the program.
// - A program that is running when it is asked to run again (from a poll hook or an evaluator
//   that evaluates the same function) leaves that evaluation to its tree.
#pragma once

#include <engine/parser.h>

namespace FUNC_LIB::F80_PARSER {

class PROGRAM;

// The program of a tree (nullptr for none), valid as long as the tree is neither changed nor
// freed. Raises the pool's errors for a node that is not a live block.
PROGRAM* CompileProgram(const FUNC_NODE* root);
// Frees a program and returns nullptr for the caller to store back; nullptr is ignored.
PROGRAM* FreeProgram(PROGRAM* program);
// The value of the tree the program was compiled from; `root` is that tree, for a nested run.
Float_80 RunProgram(PROGRAM* program, const FUNC_NODE* root);
// Instructions in a program, for tests.
std::int32_t ProgramLength(const PROGRAM* program);

}  // namespace FUNC_LIB::F80_PARSER
