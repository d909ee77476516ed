// COM plumbing of the stand-in runtime: a reference-counted object answering for one interface,
// and the CoTaskMemAlloc'ed text WebView2's getters hand out.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

#include "os/win32/win32_text.h"

namespace glyphery::standin {

// An object of the stand-in: IUnknown and `I`, whose IID is `iid`.
template <typename I>
class ComObject : public I {
 public:
  explicit ComObject(const IID& iid) : iid_(iid) {}
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() = default;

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

 private:
  std::atomic<ULONG> references_{1};
  IID iid_;
};

// Text the caller frees with CoTaskMemFree, as the real runtime's getters return it.
inline HRESULT hand_out(std::string_view utf8, LPWSTR* out) {
  if (out == nullptr) return E_POINTER;
  const std::wstring wide = win32::widen(utf8);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  CopyMemory(*out, wide.c_str(), bytes);
  return S_OK;
}

inline std::string utf8_of(LPCWSTR text) { return text == nullptr ? std::string() : win32::narrow(text); }

}  // namespace glyphery::standin
