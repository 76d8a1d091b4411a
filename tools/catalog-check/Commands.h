#pragma once

#include <span>
#include <string>

namespace vavu {

// The va-vu-catalog verbs. Each takes the arguments after its verb and
// returns the exit status: 0 success, 1 a finding (an invalid or dead list),
// 2 bad usage or an unreadable input.
int run_check(std::span<char*> arguments);
int run_import(std::span<char*> arguments);
int run_probe(std::span<char*> arguments);

// Prints "va-vu-catalog: <message>" and the usage to stderr; returns 2.
int usage_error(const std::string& message);

} // namespace vavu
