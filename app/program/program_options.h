#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The long options kvrmanager answers before it starts its window, so that
// they need no display: --help (-h), --version, and any other "--" option,
// which is an error. Empty when the program should start.
std::optional<int> AnswerProgramOptions(const std::vector<std::string>& arguments, std::ostream& out,
                                        std::ostream& err);

// The usage text --help prints.
std::string ProgramUsageText();
