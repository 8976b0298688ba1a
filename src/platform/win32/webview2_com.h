#pragma once
// The COM plumbing the WebView2 glue stands on: owning pointers, queries by
// interface id, a base for objects of one interface, handler objects made from
// C++ callables, event registrations
// that are removed when their owner goes, and text between UTF-8 and UTF-16.
// Nothing here knows what the engine does; the feature files do.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <WebView2.h>
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vibrel::platform {

template <typename T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

// Takes over the one reference a newly made object starts with. (MinGW's
// ComPtr::Attach adds a reference of its own, unlike the SDK's.)
template <typename T>
ComPtr<T> adopt(T* fresh) {
  ComPtr<T> out;
  *out.GetAddressOf() = fresh;
  return out;
}

// `source` as the interface `iid` names, or null when it does not have it.
template <typename T>
ComPtr<T> query(IUnknown* source, REFIID iid) {
  ComPtr<T> out;
  if (source) source->QueryInterface(iid, reinterpret_cast<void**>(out.GetAddressOf()));
  return out;
}

std::wstring to_wide(std::string_view text);
std::string to_utf8(std::wstring_view text);
// Takes a string the engine allocated with CoTaskMemAlloc, and frees it.
std::string take_co_string(LPWSTR text);
// "0x80070005" and the like: how an engine failure is named in errors.
std::string engine_code_text(HRESULT result);

// Runs `fn`; anything it throws is written to standard error with `where` and
// goes no further, so nothing unwinds into the engine.
template <typename Fn>
void run_guarded(const char* where, Fn&& fn) noexcept {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vibrel: error in %s: %s\n", where, e.what());
  } catch (...) {
    std::fprintf(stderr, "vibrel: error in %s\n", where);
  }
}

// One COM object of a single interface besides IUnknown, counting its own
// references; it deletes itself when the last goes.
template <typename Interface>
class ComObject : public Interface {
 public:
  explicit ComObject(REFIID iid) : iid_(iid) {}
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, iid_) || IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  IID iid_;
  std::atomic<ULONG> references_{1};
};

namespace detail {

template <typename Interface, typename Invoke>
class Handler;

// One COM object answering `Interface` (an event or completion handler of the
// SDK, which all have a single Invoke) with a C++ callable.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<Interface> {
 public:
  Handler(REFIID iid, std::function<HRESULT(Args...)> fn)
      : ComObject<Interface>(iid), fn_(std::move(fn)) {}

  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    // Kept alive through the call: the callable may remove its own registration.
    ComPtr<Interface> self(this);
    HRESULT result = E_UNEXPECTED;
    run_guarded("an engine callback", [&] { result = fn_(args...); });
    return result;
  }

 private:
  std::function<HRESULT(Args...)> fn_;
};

}  // namespace detail

// A handler object for `Interface` that calls `fn` with Invoke's arguments.
template <typename Interface, typename Fn>
ComPtr<Interface> make_handler(REFIID iid, Fn&& fn) {
  using Object = detail::Handler<Interface, decltype(&Interface::Invoke)>;
  return adopt<Interface>(new Object(iid, std::forward<Fn>(fn)));
}

// The event registrations of one web view; each is removed, newest first,
// when this goes.
class EventRegistrations {
 public:
  EventRegistrations() = default;
  EventRegistrations(const EventRegistrations&) = delete;
  EventRegistrations& operator=(const EventRegistrations&) = delete;
  ~EventRegistrations() { clear(); }

  // Calls `add` on `source` with `handler` and keeps `remove` for later.
  template <typename Source, typename HandlerInterface>
  HRESULT add(std::type_identity_t<Source>* source,
              HRESULT (STDMETHODCALLTYPE Source::*add)(HandlerInterface*, EventRegistrationToken*),
              HRESULT (STDMETHODCALLTYPE Source::*remove)(EventRegistrationToken),
              const ComPtr<HandlerInterface>& handler) {
    EventRegistrationToken token{};
    HRESULT result = (source->*add)(handler.Get(), &token);
    if (FAILED(result)) return result;
    ComPtr<Source> kept(source);
    removals_.push_back([kept, remove, token] { (kept.Get()->*remove)(token); });
    return S_OK;
  }

  // Runs `undo` with the other removals (a drop target revoked, a filter taken away).
  void on_clear(std::function<void()> undo) { removals_.push_back(std::move(undo)); }

  void clear() {
    while (!removals_.empty()) {
      auto removal = std::move(removals_.back());
      removals_.pop_back();
      removal();
    }
  }

 private:
  std::vector<std::function<void()>> removals_;
};

}  // namespace vibrel::platform
