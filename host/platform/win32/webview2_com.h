// Just enough COM for WebView2 without WRL (MinGW has none that fits): an owning interface
// pointer, and handler objects that wrap a function as an ICoreWebView2*Handler.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

namespace glyphery::platform::webview2 {

// Holds one reference; move-only.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : pointer_(adopted) {}  // takes over a reference already counted
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ~ComRef() { reset(); }

  // A new reference to `borrowed` (as handed to an event handler).
  static ComRef share(T* borrowed) {
    if (borrowed != nullptr) borrowed->AddRef();
    return ComRef(borrowed);
  }

  void reset() {
    if (T* old = std::exchange(pointer_, nullptr)) old->Release();
  }
  T** put() {
    reset();
    return &pointer_;
  }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  T* pointer_ = nullptr;
};

// A handler object for the interface `I`, whose one method Invoke is forwarded to a function.
template <typename I, typename Method = decltype(&I::Invoke)>
class Handler;

template <typename I, typename... Args>
class Handler<I, HRESULT (STDMETHODCALLTYPE I::*)(Args...)> final : public I {
 public:
  using Function = std::function<HRESULT(Args...)>;

  // A new handler holding one reference for the caller.
  static ComRef<I> make(const IID& iid, Function function) { return ComRef<I>(new Handler(iid, std::move(function))); }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  Handler(const IID& iid, Function function) : iid_(iid), function_(std::move(function)) {}
  ~Handler() = default;

  std::atomic<ULONG> references_{1};
  IID iid_;
  Function function_;
};

// CoTaskMemAlloc'ed text the caller must free, as WebView2's getters return it.
class CoTaskText {
 public:
  CoTaskText() = default;
  CoTaskText(const CoTaskText&) = delete;
  CoTaskText& operator=(const CoTaskText&) = delete;
  ~CoTaskText() { CoTaskMemFree(text_); }
  LPWSTR* put() { return &text_; }
  const wchar_t* get() const { return text_ != nullptr ? text_ : L""; }

 private:
  LPWSTR text_ = nullptr;
};

}  // namespace glyphery::platform::webview2
