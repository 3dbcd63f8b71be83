// Stands in for a setup program or msiexec in the update tests: records how
// it was started (its own path and its arguments, as JSON) in the file the
// environment variable ORVEL_SETUP_PROTOKOLL names, and installs nothing.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/win/text.h"

int wmain() {
  using orvel::host::win::schmal;
  int anzahl = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &anzahl);
  nlohmann::json args = nlohmann::json::array();
  for (int i = 0; i < anzahl; ++i) args.push_back(schmal(argv[i]));
  LocalFree(argv);
  wchar_t selbst[MAX_PATH];
  GetModuleFileNameW(nullptr, selbst, MAX_PATH);
  wchar_t ziel[MAX_PATH];
  if (!GetEnvironmentVariableW(L"ORVEL_SETUP_PROTOKOLL", ziel, MAX_PATH)) return 2;
  std::ofstream(ziel, std::ios::app) << nlohmann::json{{"programm", schmal(selbst)},
                                                       {"argumente", args},
                                                       {"zeile", schmal(GetCommandLineW())}}
                                            .dump()
                                     << "\n";
  return 0;
}
