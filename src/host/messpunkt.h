/*
 * Writes one stderr line per call: monotonic seconds, a label and optional extra text.
 */
#pragma once
#include <cstdio>
#include <ctime>
inline void messpunkt(const char* was, const char* extra = "") {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "T %.4f %s %s\n", t.tv_sec + t.tv_nsec / 1e9, was, extra ? extra : "");
}
