/*
 * Takes permission requests from the view and from its frames, and either answers each on the spot
 * or hands it to the handler as a SitePermissionRequest. attach() subscribes to the view's events
 * and frame_created() to each frame's own; both lead to State::requested(). A request handed up
 * lives in a Pending that its responder owns and State::pending only watches, so it is finished by
 * an answer, by the responder's destruction or by end(), whichever comes first. Engine callbacks
 * hold the State weakly, and refuse or do nothing once it is gone.
 */
#include "platform/win32/webview2_site_permissions.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/win32/win32_site_permission_prompt.h"
#include "url/url.h"

namespace vibrel::platform {
namespace {

// The origin of the document at `uri`: "null" for one without an origin of
// its own (or an address that does not parse), empty when there is none.
std::string origin_of(const std::string& uri) {
  if (uri.empty()) return {};
  auto parsed = url::parse(uri);
  return parsed ? parsed->origin() : std::string("null");
}

// One request of the engine, held with its deferral until it is answered.
struct Pending {
  ComPtr<ICoreWebView2PermissionRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;

  // On the user-interface thread; only the first call counts.
  void finish(bool allow) {
    // Both members are emptied before the engine is called, so a second call, even one made from
    // within put_State or Complete, finds no arguments and returns.
    auto held_args = std::exchange(args, nullptr);
    auto held = std::exchange(deferral, nullptr);
    if (!held_args) return;
    // The state has to be set before the deferral completes, since completing it lets the engine
    // act on the answer.
    held_args->put_State(allow ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                               : COREWEBVIEW2_PERMISSION_STATE_DENY);
    if (held) held->Complete();
  }
};

}  // namespace

std::optional<SitePermissionKind> site_permission_kind(COREWEBVIEW2_PERMISSION_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PERMISSION_KIND_MICROPHONE:
      return SitePermissionKind::Microphone;
    case COREWEBVIEW2_PERMISSION_KIND_CAMERA:
      return SitePermissionKind::Camera;
    case COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION:
      return SitePermissionKind::Location;
    case COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS:
      return SitePermissionKind::Notifications;
    case COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ:
      return SitePermissionKind::Clipboard;
    default:
      return std::nullopt;
  }
}

struct WebView2SitePermissions::State {
  std::function<HWND()> host;
  std::function<std::string()> page;
  WebView2SitePermissionHandlers handlers;
  std::shared_ptr<UiThreadQueue> ui_thread;
  // Taken as the State is made, so the WebView2SitePermissions must be constructed on the
  // user-interface thread: answer() compares against this id to choose between finishing directly
  // and posting.
  DWORD ui_thread_id = GetCurrentThreadId();
  SitePermissionPromptBar bar;
  // The requests handed up and not answered yet, to refuse when the view goes.
  std::vector<std::weak_ptr<Pending>> pending;
  // The registrations on each frame the engine reported, until it goes.
  std::map<std::uint64_t, std::unique_ptr<EventRegistrations>> frames;
  std::uint64_t next_frame = 0;
  std::weak_ptr<State> weak_self;

  HRESULT requested(ICoreWebView2PermissionRequestedEventArgs* args);
  HRESULT frame_created(ICoreWebView2Frame* frame);

  // The list is swapped out first, so anything that touches `pending` while a request is being
  // finished does not disturb the loop. Entries already answered or dropped no longer lock and are
  // passed over.
  void refuse_waiting() {
    for (auto& weak : std::exchange(pending, {})) {
      if (auto held = weak.lock()) held->finish(false);
    }
  }
};

namespace {

// The handler's end of one request. It owns the Pending until the first answer but holds the State
// weakly, so a handler that keeps a responder does not keep the view's state alive.
class WebView2SitePermissionResponder final : public SitePermissionResponder {
 public:
  WebView2SitePermissionResponder(std::weak_ptr<WebView2SitePermissions::State> state,
                                  std::shared_ptr<Pending> pending,
                                  std::shared_ptr<UiThreadQueue> ui_thread, DWORD ui_thread_id)
      : state_(std::move(state)),
        pending_(std::move(pending)),
        ui_thread_(std::move(ui_thread)),
        ui_thread_id_(ui_thread_id) {}

  ~WebView2SitePermissionResponder() override {
    // Refuses a request dropped without an answer; after an earlier answer `pending_` is empty and
    // this does nothing.
    answer(false);
    withdraw();
  }

  void answer(bool allow) override {
    auto held = std::exchange(pending_, nullptr);
    if (!held) return;
    if (GetCurrentThreadId() == ui_thread_id_) {
      held->finish(allow);
    } else {
      // The engine is answered, and its objects let go, on its own thread.
      ui_thread_->post([held, allow] { held->finish(allow); });
    }
  }

  void ask(SitePermissionPrompt prompt, std::function<void(PromptChoice)> chosen) override {
    auto state = state_.lock();
    HWND host = state && state->host ? state->host() : nullptr;
    if (!host) return;  // the view is gone, and with it whoever waits for the choice
    prompt_ =
        state->bar.show(host, std::move(prompt), [chosen = std::move(chosen)](PromptChoice choice) {
          run_guarded("a site permission prompt", [&] { chosen(choice); });
        });
  }

  void withdraw() override {
    // Forgetting the id first makes a repeated call harmless, such as the destructor's after the
    // handler has already withdrawn the prompt.
    auto shown = std::exchange(prompt_, std::nullopt);
    if (!shown) return;
    if (auto state = state_.lock()) state->bar.withdraw(*shown);
  }

 private:
  std::weak_ptr<WebView2SitePermissions::State> state_;
  std::shared_ptr<Pending> pending_;
  std::shared_ptr<UiThreadQueue> ui_thread_;
  DWORD ui_thread_id_;
  std::optional<std::uint64_t> prompt_;  // the prompt ask() showed
};

}  // namespace

HRESULT WebView2SitePermissions::State::requested(ICoreWebView2PermissionRequestedEventArgs* args) {
  // Answered here once: the view's event does not follow the frame's, and
  // the engine keeps no answer of its own.
  if (auto args2 = query<ICoreWebView2PermissionRequestedEventArgs2>(
          args, IID_ICoreWebView2PermissionRequestedEventArgs2)) {
    args2->put_Handled(TRUE);
  }
  if (auto args3 = query<ICoreWebView2PermissionRequestedEventArgs3>(
          args, IID_ICoreWebView2PermissionRequestedEventArgs3)) {
    args3->put_SavesInProfile(FALSE);
  }
  auto engine_kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  HRESULT got = args->get_PermissionKind(&engine_kind);
  // A kind that cannot be read is refused, and the callback reports the read's failure rather than
  // put_State's result.
  if (FAILED(got)) {
    args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
    return got;
  }
  // Has to come before the lookup below, which has no kind for this one and would lead to a
  // refusal.
  if (engine_kind == COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS) {
    return args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  }
  auto kind = site_permission_kind(engine_kind);
  if (!kind || !handlers.requested) return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
  LPWSTR text = nullptr;
  std::string uri;
  // If the address cannot be read, `uri` stays empty and the request still goes up, with an empty
  // asking origin.
  if (SUCCEEDED(args->get_Uri(&text))) uri = take_co_string(text);
  ComPtr<ICoreWebView2Deferral> deferral;
  // Without a deferral the answer would have to be given before this callback returns, so the
  // request is refused now.
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) {
    return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
  }
  auto held = std::make_shared<Pending>();
  held->args = args;
  held->deferral = std::move(deferral);
  // Drops the entries of finished requests so the list does not grow with each one: with two
  // answered and one waiting, three entries become one, and the new request makes two.
  std::erase_if(pending, [](const std::weak_ptr<Pending>& weak) { return weak.expired(); });
  // Listed before the handler runs, so an end() called from inside the handler refuses this
  // request too.
  pending.push_back(held);

  SitePermissionRequest request;
  request.page_uri = page ? page() : std::string();
  request.asking_origin = origin_of(uri);
  request.kinds = {*kind};
  // Moving `held` leaves the responder as the only owner, so a handler that lets go of the request
  // without answering destroys the responder and thereby refuses it.
  request.responder = std::make_shared<WebView2SitePermissionResponder>(weak_self, std::move(held),
                                                                        ui_thread, ui_thread_id);
  auto requested_handler = handlers.requested;  // the handler may drop this state
  run_guarded("the site permission handler", [&] { requested_handler(std::move(request)); });
  return S_OK;
}

HRESULT WebView2SitePermissions::State::frame_created(ICoreWebView2Frame* frame) {
  auto frame3 = query<ICoreWebView2Frame3>(frame, IID_ICoreWebView2Frame3);
  if (!frame3) return S_OK;  // the view's event hears its requests
  // Ids are not reused within a State, so a Destroyed event can erase only its own frame's entry.
  std::uint64_t id = next_frame++;
  auto registrations = std::make_unique<EventRegistrations>();
  std::weak_ptr<State> weak = weak_self;
  auto asked = make_handler<ICoreWebView2FramePermissionRequestedEventHandler>(
      IID_ICoreWebView2FramePermissionRequestedEventHandler,
      [weak](ICoreWebView2Frame*, ICoreWebView2PermissionRequestedEventArgs2* args) {
        auto state = weak.lock();
        if (!state) {
          // Refusing alone would let the request go on to the view's event as well.
          args->put_Handled(TRUE);
          return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        }
        return state->requested(args);
      });
  auto destroyed = make_handler<ICoreWebView2FrameDestroyedEventHandler>(
      IID_ICoreWebView2FrameDestroyedEventHandler, [weak, id](ICoreWebView2Frame*, IUnknown*) {
        if (auto state = weak.lock()) state->frames.erase(id);
        return S_OK;
      });
  HRESULT added = registrations->add<ICoreWebView2Frame3>(
      frame3.Get(), &ICoreWebView2Frame3::add_PermissionRequested,
      &ICoreWebView2Frame3::remove_PermissionRequested, asked);
  if (FAILED(added)) return S_OK;  // left to the view's event
  // The result is not checked: without this event the frame's entry simply stays until the view's
  // registrations are cleared or the State goes.
  registrations->add<ICoreWebView2Frame>(frame, &ICoreWebView2Frame::add_Destroyed,
                                         &ICoreWebView2Frame::remove_Destroyed, destroyed);
  frames.emplace(id, std::move(registrations));
  return S_OK;
}

WebView2SitePermissions::WebView2SitePermissions(std::function<HWND()> host,
                                                 std::function<std::string()> page,
                                                 WebView2SitePermissionHandlers handlers,
                                                 std::shared_ptr<UiThreadQueue> ui_thread)
    : state_(std::make_shared<State>()) {
  state_->host = std::move(host);
  state_->page = std::move(page);
  state_->handlers = std::move(handlers);
  state_->ui_thread = std::move(ui_thread);
  // Can only be set once make_shared has returned; requested() and frame_created() take from it
  // the weak pointers they hand out.
  state_->weak_self = state_;
}

WebView2SitePermissions::~WebView2SitePermissions() { end(); }

void WebView2SitePermissions::end() {
  state_->bar.hide();
  // A responder the handler still holds may answer later, but its Pending has then been emptied
  // and the answer has no effect. For the same reason end() may run more than once, as it does
  // when the owner calls it before the destructor.
  state_->refuse_waiting();
}

void WebView2SitePermissions::place() { state_->bar.place(); }

// On failure, what was already added stays in `registrations`, for the caller to clear.
HRESULT WebView2SitePermissions::attach(ICoreWebView2* view, EventRegistrations& registrations) {
  std::weak_ptr<State> weak = state_;
  auto asked = make_handler<ICoreWebView2PermissionRequestedEventHandler>(
      IID_ICoreWebView2PermissionRequestedEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
        auto state = weak.lock();
        if (!state) return args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        return state->requested(args);
      });
  HRESULT added =
      registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_PermissionRequested,
                                       &ICoreWebView2::remove_PermissionRequested, asked);
  if (FAILED(added)) return added;
  // A new document in the main frame (ContentLoading: a download's own
  // navigation, or one that fails before a page, never gets that far).
  auto loading = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      IID_ICoreWebView2ContentLoadingEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        auto state = weak.lock();
        auto changed = state ? state->handlers.page_changed : nullptr;
        if (changed) run_guarded("the site permission handler", [&] { changed(); });
        return S_OK;
      });
  added = registrations.add<ICoreWebView2>(view, &ICoreWebView2::add_ContentLoading,
                                           &ICoreWebView2::remove_ContentLoading, loading);
  if (FAILED(added)) return added;
  // The frames' registrations go with the view's.
  registrations.on_clear([weak] {
    // The map is swapped out before its entries are destroyed, so a callback arriving meanwhile
    // finds an empty `frames`, not one half cleared.
    if (auto state = weak.lock()) std::exchange(state->frames, {}).clear();
  });
  auto view4 = query<ICoreWebView2_4>(view, IID_ICoreWebView2_4);
  // Still a success: without this interface no frames are reported, and their requests come
  // through the view's event subscribed above.
  if (!view4) return S_OK;
  auto created = make_handler<ICoreWebView2FrameCreatedEventHandler>(
      IID_ICoreWebView2FrameCreatedEventHandler,
      [weak](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
        auto state = weak.lock();
        ComPtr<ICoreWebView2Frame> frame;
        if (!state || FAILED(args->get_Frame(&frame)) || !frame) return S_OK;
        return state->frame_created(frame.Get());
      });
  return registrations.add<ICoreWebView2_4>(view4.Get(), &ICoreWebView2_4::add_FrameCreated,
                                            &ICoreWebView2_4::remove_FrameCreated, created);
}

}  // namespace vibrel::platform
