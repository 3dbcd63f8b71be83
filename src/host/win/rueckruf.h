// WebView2's completion and event handlers as small COM objects around a
// std::function: mingw-w64 has no WRL, and each handler interface is just
// IUnknown plus one Invoke.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace orvel::host::win {

template <typename Schnittstelle, typename... Argumente>
class Rueckruf final : public Schnittstelle {
 public:
  Rueckruf(const IID& iid, std::function<HRESULT(Argumente...)> ziel)
      : iid_(iid), ziel_(std::move(ziel)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** aus) override {
    if (!aus) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *aus = static_cast<Schnittstelle*>(this);
      AddRef();
      return S_OK;
    }
    *aus = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++zaehler_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG rest = --zaehler_;
    if (rest == 0) delete this;
    return rest;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Argumente... argumente) override {
    return ziel_ ? ziel_(argumente...) : S_OK;
  }

 private:
  ~Rueckruf() = default;
  const IID& iid_;
  std::function<HRESULT(Argumente...)> ziel_;
  std::atomic<ULONG> zaehler_{1};
};

// A new handler with one reference, which the caller hands on and releases.
template <typename Schnittstelle, typename... Argumente, typename F>
Schnittstelle* rueckruf(const IID& iid, F&& ziel) {
  return new Rueckruf<Schnittstelle, Argumente...>(iid, std::forward<F>(ziel));
}

// Owns one COM reference.
template <typename T>
class Com {
 public:
  Com() = default;
  explicit Com(T* p) : p_(p) {}
  Com(const Com& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Com& operator=(Com o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Com() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what it held.
  T** put() {
    if (p_) p_->Release();
    p_ = nullptr;
    return &p_;
  }
  static Com geliehen(T* p) {
    if (p) p->AddRef();
    return Com(p);
  }

 private:
  T* p_ = nullptr;
};

}  // namespace orvel::host::win
