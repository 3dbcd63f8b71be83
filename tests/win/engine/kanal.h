// The stand-in engine's line to the test: JSON lines over a loopback TCP
// connection (ORVEL_ATTRAPPE=host:port). What the test sends is carried to
// the program's UI thread and run from its message loop; what the program
// calls is reported back as it happens.
#pragma once

#include <windows.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace attrappe {

// Connects once per process and waits for the test's set-up line, which it
// returns; false when no test is listening.
bool verbinden(nlohmann::json& einrichtung);

// One line to the test, from any thread.
void melden(const nlohmann::json& zeile);

// Runs `aufgabe` later on the thread that connected, from its message loop;
// after `ms` milliseconds when given. Never runs it from within this call.
void spaeter(std::function<void()> aufgabe, unsigned ms = 0);

// Where the test's commands go (set once, on the UI thread).
void befehle_an(std::function<void(const nlohmann::json&)> ausfuehren);

}  // namespace attrappe
