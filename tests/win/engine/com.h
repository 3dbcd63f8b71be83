// The stand-in engine's COM objects in the header's C form: one vtable
// struct per interface, every slot first filled with a method that answers
// E_NOTIMPL, then the methods the program calls set by name. On x64 one
// calling convention serves every signature, so the filler fits any slot.
#pragma once

#define CINTERFACE
#define COBJMACROS
#include <windows.h>
// clang-format off
#include <objbase.h>
#include <WebView2.h>
// clang-format on

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/win/text.h"

namespace attrappe {

// What every object starts with: its vtable, then its reference count.
struct Kopf {
  const void* tisch = nullptr;
  std::atomic<ULONG> zaehler{1};
  std::vector<const IID*> schnittstellen;  // besides IUnknown
  void (*weg)(Kopf*) = nullptr;
};

inline HRESULT STDMETHODCALLTYPE nicht_da() { return E_NOTIMPL; }

inline HRESULT STDMETHODCALLTYPE erfragen(Kopf* k, REFIID iid, void** aus) {
  if (!aus) return E_POINTER;
  *aus = nullptr;
  bool passt = IsEqualIID(iid, IID_IUnknown);
  for (const IID* s : k->schnittstellen) passt = passt || IsEqualIID(iid, *s);
  if (!passt) return E_NOINTERFACE;
  ++k->zaehler;
  *aus = k;
  return S_OK;
}
inline ULONG STDMETHODCALLTYPE halten(Kopf* k) { return ++k->zaehler; }
inline ULONG STDMETHODCALLTYPE lassen(Kopf* k) {
  const ULONG rest = --k->zaehler;
  if (rest == 0) k->weg(k);
  return rest;
}

template <typename Ziel, typename Quelle>
Ziel als_slot(Quelle f) {
  return reinterpret_cast<Ziel>(reinterpret_cast<void (*)()>(f));
}

// A vtable with IUnknown's three and E_NOTIMPL everywhere else.
template <typename Tisch>
Tisch leerer_tisch() {
  Tisch t;
  void (*fueller)() = reinterpret_cast<void (*)()>(&nicht_da);
  for (size_t i = 0; i < sizeof t / sizeof fueller; ++i)
    std::memcpy(reinterpret_cast<char*>(&t) + i * sizeof fueller, &fueller, sizeof fueller);
  t.QueryInterface = als_slot<decltype(t.QueryInterface)>(&erfragen);
  t.AddRef = als_slot<decltype(t.AddRef)>(&halten);
  t.Release = als_slot<decltype(t.Release)>(&lassen);
  return t;
}

// A new object of type T (derived from Kopf) answering these interfaces.
template <typename T>
T* neu(const void* tisch, std::initializer_list<const IID*> schnittstellen) {
  T* o = new T();
  o->tisch = tisch;
  o->schnittstellen = schnittstellen;
  o->weg = [](Kopf* k) { delete static_cast<T*>(k); };
  return o;
}

template <typename T, typename S>
T* von(S* schnittstelle) {
  return static_cast<T*>(reinterpret_cast<Kopf*>(schnittstelle));
}

template <typename S>
S* als(Kopf* k) {
  return reinterpret_cast<S*>(k);
}

// A text the caller frees with CoTaskMemFree.
inline HRESULT text_geben(const std::wstring& text, LPWSTR* aus) {
  if (!aus) return E_POINTER;
  *aus = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!*aus) return E_OUTOFMEMORY;
  std::memcpy(*aus, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return S_OK;
}

using orvel::host::win::breit;
using orvel::host::win::schmal;

}  // namespace attrappe
