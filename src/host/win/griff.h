// Owners of Win32 handles and COM memory: closed however the scope ends.
#pragma once

#include <windows.h>
// after windows.h
#include <objbase.h>

#include <memory>
#include <type_traits>

namespace orvel::host::win {

struct HandleSchliessen {
  void operator()(HANDLE h) const {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Griff = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleSchliessen>;

// CreateFileW's failure is INVALID_HANDLE_VALUE, most others' is null: both
// become an empty owner.
inline Griff griff(HANDLE h) { return Griff(h == INVALID_HANDLE_VALUE ? nullptr : h); }

struct CoTaskFreigeben {
  void operator()(void* p) const { CoTaskMemFree(p); }
};
template <typename T>
using CoTaskSpeicher = std::unique_ptr<T, CoTaskFreigeben>;

}  // namespace orvel::host::win
