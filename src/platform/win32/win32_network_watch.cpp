/*
 * Passes Windows' connectivity changes on to a callback as a yes or no. The start function reaches
 * the Network List Manager, finds its connection point for these events and registers a
 * ConnectivitySink there; the returned watch holds the connection point and the cookie that ends
 * the registration. A failed step on the way gives null.
 */
#include "platform/win32/win32_network_watch.h"

#include <netlistmgr.h>

#include <utility>

namespace vibrel::platform {
namespace {

class ConnectivitySink final : public ComObject<INetworkListManagerEvents> {
 public:
  explicit ConnectivitySink(std::function<void(bool)> changed)
      : ComObject(IID_INetworkListManagerEvents), changed_(std::move(changed)) {}

  HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override {
    // The value is a set of flags and disconnected is 0, so even a local connection without
    // internet counts as available.
    bool available = connectivity != NLM_CONNECTIVITY_DISCONNECTED;
    run_guarded("the network handler", [&] { changed_(available); });
    return S_OK;
  }

 private:
  std::function<void(bool)> changed_;
};

}  // namespace

std::unique_ptr<Win32NetworkWatch> Win32NetworkWatch::start(
    std::function<void(bool available)> changed) {
  if (!changed) return nullptr;
  ComPtr<INetworkListManager> manager;
  if (FAILED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                              IID_INetworkListManager,
                              reinterpret_cast<void**>(manager.GetAddressOf())))) {
    return nullptr;
  }
  auto container = query<IConnectionPointContainer>(manager.Get(), IID_IConnectionPointContainer);
  if (!container) return nullptr;
  ComPtr<IConnectionPoint> point;
  if (FAILED(container->FindConnectionPoint(IID_INetworkListManagerEvents, &point)) || !point) {
    return nullptr;
  }
  auto sink = adopt<INetworkListManagerEvents>(new ConnectivitySink(std::move(changed)));
  DWORD cookie = 0;
  // The connection point keeps its own reference to the sink, which therefore outlives this local
  // one until Unadvise.
  if (FAILED(point->Advise(sink.Get(), &cookie))) return nullptr;
  return std::unique_ptr<Win32NetworkWatch>(new Win32NetworkWatch(std::move(point), cookie));
}

Win32NetworkWatch::~Win32NetworkWatch() { point_->Unadvise(cookie_); }

}  // namespace vibrel::platform
