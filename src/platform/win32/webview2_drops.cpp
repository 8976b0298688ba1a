/*
 * Turns OLE drags over a window into DragEvents for one callback. attach_webview2_drops registers
 * a DropTarget on the window; OLE then calls its methods, which read the file paths on a drop,
 * convert the cursor position and send the event through emit. The target is revoked when the
 * registrations are cleared. RegisterDragDrop needs a thread that has called OleInitialize; when
 * it fails, nothing is attached.
 */
#include "platform/win32/webview2_drops.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace vibrel::platform {
namespace {

// Gives an empty list when there is no data object or it holds no files, so a drop of plain text
// still ends in a Dropped event, with no paths.
std::vector<std::string> dropped_paths(IDataObject* data) {
  std::vector<std::string> paths;
  if (!data) return paths;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return paths;
  if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    // 0xFFFFFFFF asks for the number of files instead of a path.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // The length comes without the terminator: for C:\a.txt it is 8, so the string holds 8
      // characters and the call below is given 9, its null landing on the string's own.
      std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
      DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
      paths.push_back(to_utf8(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return paths;
}

class DropTarget final : public ComObject<IDropTarget> {
 public:
  DropTarget(HWND window, std::function<void(const DragEvent&)> drag)
      : ComObject<IDropTarget>(IID_IDropTarget), window_(window), drag_(std::move(drag)) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL point, DWORD* effect) override {
    return report(DragKind::Entered, {}, point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    return report(DragKind::Over, {}, point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    emit(DragEvent{DragKind::Left, {}, 0, 0});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    return report(DragKind::Dropped, dropped_paths(data), point, effect);
  }

 private:
  HRESULT report(DragKind kind, std::vector<std::string> paths, POINTL screen, DWORD* effect) {
    POINT point{screen.x, screen.y};
    ScreenToClient(window_, &point);
    emit(DragEvent{kind, std::move(paths), static_cast<double>(point.x),
                   static_cast<double>(point.y)});
    if (effect) *effect = DROPEFFECT_COPY;  // taken by the host, whatever it does with it
    return S_OK;
  }
  void emit(const DragEvent& event) {
    if (drag_) run_guarded("the drag handler", [&] { drag_(event); });
  }

  HWND window_;
  std::function<void(const DragEvent&)> drag_;
};

}  // namespace

ComPtr<IDropTarget> make_webview2_drop_target(HWND window,
                                              std::function<void(const DragEvent&)> drag) {
  return adopt<IDropTarget>(new DropTarget(window, std::move(drag)));
}

void attach_webview2_drops(HWND host, std::function<void(const DragEvent&)> drag,
                           EventRegistrations& registrations) {
  auto target = make_webview2_drop_target(host, std::move(drag));
  if (FAILED(RegisterDragDrop(host, target.Get()))) return;
  // The window may be destroyed before the registrations are cleared, hence the check.
  registrations.on_clear([host] {
    if (IsWindow(host)) RevokeDragDrop(host);
  });
}

}  // namespace vibrel::platform
