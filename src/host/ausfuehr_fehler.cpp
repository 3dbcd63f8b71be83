/*
 * Turns a ShellExecuteW result code into an English error text: fixed wording for most codes, the
 * system's own text for some, the bare number for the rest.
 */
#include "host/datei.h"
#include "host/starten.h"

namespace orvel::host {

std::string ausfuehr_fehler(std::intptr_t code) {
  switch (code) {
    case 0:
      return "the system is out of memory or resources";
    case 26:
      return "a sharing violation occurred";
    case 27:
    case 31:
      return "no application is associated with the installer";
    case 28:
    case 29:
    case 30:
      return "the DDE transaction failed";
    case 32:
      return "the specified DLL was not found";
    case 2:
    case 3:
    case 5:
    case 8:
    case 11:
      // These values coincide with ordinary system error numbers, so systemfehler can word them.
      return systemfehler(static_cast<int>(code));
    default:
      return "ShellExecuteW failed with code " + std::to_string(code);
  }
}

}  // namespace orvel::host
