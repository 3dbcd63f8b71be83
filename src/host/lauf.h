// Running a program to its end and reading what it answers on its standard
// output: for work that is better done in a process of its own, whose memory
// and libraries go with it.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace orvel::host {

// How a program that was started ended: its exit code and what it wrote to
// its standard output (at most `groesste_ausgabe` bytes; the rest is read
// and dropped, so a chatty program never blocks on a full pipe).
struct Lauf {
  int code = 0;
  std::string ausgabe;
};

inline constexpr std::size_t groesste_ausgabe = 64 * 1024;

// Starts `programm` with `argumente` (after the program path, which it gets
// first), its standard error this process's where there is one, and waits
// for its end, at most `grenze`. The error text when it could not be
// started, was ended by a signal, or had not ended in time: then it is
// killed first, so no process outlives the call.
std::expected<Lauf, std::string> lauf_abwarten(const std::filesystem::path& programm,
                                               const std::vector<std::string>& argumente,
                                               std::chrono::milliseconds grenze);

// The error text for a program that had not ended within `grenze`.
std::string nicht_beendet(std::chrono::milliseconds grenze);

}  // namespace orvel::host
