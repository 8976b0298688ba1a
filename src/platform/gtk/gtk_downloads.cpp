#include "platform/gtk/gtk_downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/download_gate.h"
#include "platform/download_notice.h"
#include "platform/free_download_path.h"
#include "platform/gtk/gtk_download_notice.h"
#include "platform/gtk/gtk_guard.h"
#include "platform/gtk/gtk_object_data.h"

namespace vibrel::platform {
namespace {

constexpr char kDeciderKey[] = "vibrel-download-decider";
constexpr char kStartsKey[] = "vibrel-download-starts";
// Navigations remembered for the downloads they may turn into; more than a
// page starts before the first of them reaches the download stage.
constexpr std::size_t kRememberedNavigations = 256;
constexpr char kDownloadsFolderName[] = "Downloads";
// WebKitGTK writes a download to "<destination>.wkdownload" and renames it when
// done; a destination whose partial name is too long fails, and the engine then
// deletes the file reserved at the destination.
constexpr std::string_view kPartialSuffix = ".wkdownload";
// Tries at taking a free name that another program keeps taking first.
constexpr int kMaxReserveTries = 8;

// The longest name a download can have in `folder`: what its file system
// takes, less the suffix of the engine's file in progress.
std::size_t max_name_bytes(const std::filesystem::path& folder) {
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  std::size_t name_max =
      limit > 0 ? std::min(static_cast<std::size_t>(limit), kMaxNameBytes) : kMaxNameBytes;
  return name_max > kPartialSuffix.size() ? name_max - kPartialSuffix.size() : 1;
}

std::expected<std::string, Error> free_path(const std::string& wanted) {
  return free_download_path(wanted, probe_download_path,
                            max_name_bytes(std::filesystem::path(wanted).parent_path()));
}

struct Reserved {
  std::string path;
  bool created = false;  // an empty file of ours now holds the name
};

// Creates an empty file under the first free name, so that nothing else can
// take the name before the engine writes to it. No name at all when none is
// free.
std::optional<Reserved> reserve_free_path(const std::string& wanted) {
  for (int attempt = 0; attempt < kMaxReserveTries; ++attempt) {
    auto path = free_path(wanted);
    if (!path) return std::nullopt;
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return Reserved{*path, true};
    }
    // Taken in the meantime: look again. Any other failure is the engine's to
    // report when it tries to write there.
    if (errno != EEXIST) return Reserved{*path, false};
  }
  return std::nullopt;
}

DownloadDecision decide(WebKitDownload* download, const DownloadRequest& request) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto* decider =
      view ? static_cast<DownloadDecider*>(g_object_get_data(G_OBJECT(view), kDeciderKey))
           : nullptr;
  if (!decider || !*decider) return {true, request.proposed_path};
  DownloadDecision decision{false, {}};  // a decision that fails saves nothing
  guarded("the download decision", [&] { decision = (*decider)(request); });
  return decision;
}

constexpr char kFailedKey[] = "vibrel-download-failed";

std::string destination_path(WebKitDownload* download) {
  const gchar* uri = webkit_download_get_destination(download);
  g_autofree gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  return path ? path : "";
}

// The engine reports a failure, then the end of every download, failed or not.
void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  // Cancelled downloads are ours or the page's doing: nothing to tell.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    return;
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  guarded("a failed download's notice", [&] {
    std::string message = error && error->message ? error->message : "";
    bool no_space = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE) ||
                    message.find(g_strerror(ENOSPC)) != std::string::npos;
    notice_download_failed(view, destination_path(download),
                           download_failure_reason(no_space, message));
  });
}

void on_download_finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  guarded("a download's notice", [&] { notice_download_saved(view, destination_path(download)); });
}

// Gives `download` its destination, or cancels it.
void decide_destination(WebKitDownload* download, const std::string& suggested_filename) {
  std::filesystem::path folder = download_folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  DownloadRequest request;
  if (WebKitURIRequest* source = webkit_download_get_request(download)) {
    if (const gchar* uri = webkit_uri_request_get_uri(source)) request.source_uri = uri;
  }
  auto proposed = free_path((folder / download_file_name(suggested_filename)).string());
  if (!proposed) {
    webkit_download_cancel(download);
    return;
  }
  request.proposed_path = std::move(*proposed);

  DownloadDecision decision = decide(download, request);
  if (!decision.allow) {
    webkit_download_cancel(download);
    return;
  }
  auto destination = reserve_free_path(decision.path);
  if (!destination) {
    webkit_download_cancel(download);
    return;
  }
  // Overwriting is allowed only over the empty file reserved just now.
  webkit_download_set_allow_overwrite(download, destination->created);
  g_autofree gchar* uri = g_filename_to_uri(destination->path.c_str(), nullptr, nullptr);
  if (!uri) {
    webkit_download_cancel(download);
    return;
  }
  webkit_download_set_destination(download, uri);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

// A download held until the user answers whether the page may have several.
struct HeldDownload {
  WebKitDownload* download;  // held
  std::string suggested_filename;
};

// What a view's page has started: its recent navigations with whether the user
// started each (a download is one of them, and that is all the engine tells
// about who started it), and its downloads so far.
class DownloadStarts {
 public:
  explicit DownloadStarts(WebKitWebView* view) : view_(view) {}
  DownloadStarts(const DownloadStarts&) = delete;
  DownloadStarts& operator=(const DownloadStarts&) = delete;
  ~DownloadStarts() { withdraw(); }

  void navigation(const char* uri, Starter starter) {
    if (!uri) return;
    navigations_.emplace_back(uri, starter);
    if (navigations_.size() > kRememberedNavigations) navigations_.pop_front();
  }

  void page_changed() {
    withdraw();
    gate_.page_changed();
  }

  // Decides `download` now, or holds it for the user's answer.
  void starting(WebKitDownload* download, const char* suggested_filename) {
    std::string suggested = suggested_filename ? suggested_filename : "";
    Starter starter = starter_of(download);
    if (starter == Starter::Program) {
      decide_destination(download, suggested);
      return;
    }
    UserGesture gesture = starter == Starter::User ? UserGesture::Yes : UserGesture::No;
    switch (gate_.starting(gesture, DownloadGate::Clock::now())) {
      case DownloadGate::Verdict::Allow:
        decide_destination(download, suggested);
        return;
      case DownloadGate::Verdict::Refuse:
        webkit_download_cancel(download);
        return;
      case DownloadGate::Verdict::Ask:
        held_.push_back({WEBKIT_DOWNLOAD(g_object_ref(download)), std::move(suggested)});
        if (!question_) ask();
        return;
    }
  }

 private:
  // Who started the navigation that became `download`: the page, when nobody
  // else is known to have. The engine reports the program's own loads as
  // started by nobody, after the program noted them, so the strongest
  // starter noted for the address counts; the notes are used up.
  Starter starter_of(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) return Starter::Page;
    Starter starter = Starter::Page;
    std::erase_if(navigations_, [&](const auto& navigation) {
      if (navigation.first != uri) return false;
      starter = std::max(starter, navigation.second);
      return true;
    });
    return starter;
  }

  void ask() {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    GtkWindow* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    question_ = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION,
                                       GTK_BUTTONS_NONE, "%s", kSeveralDownloadsQuestion);
    gtk_window_set_title(GTK_WINDOW(question_), kSeveralDownloadsTitle);
    gtk_dialog_add_button(GTK_DIALOG(question_), "_Block", GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(question_), "_Allow", GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(question_), GTK_RESPONSE_REJECT);
    g_signal_connect(question_, "response", G_CALLBACK(on_response), this);
    gtk_widget_show(question_);
  }

  static void on_response(GtkDialog*, gint response, gpointer data) {
    auto* self = static_cast<DownloadStarts*>(data);
    guarded("the several-downloads answer", [&] {
      self->gate_.answered(response == GTK_RESPONSE_ACCEPT);
      self->close_question();
      std::vector<HeldDownload> held = std::exchange(self->held_, {});
      for (HeldDownload& one : held) {
        if (response == GTK_RESPONSE_ACCEPT) {
          decide_destination(one.download, one.suggested_filename);
        } else {
          webkit_download_cancel(one.download);
        }
        g_object_unref(one.download);
      }
    });
  }

  void close_question() {
    if (!question_) return;
    g_signal_handlers_disconnect_by_data(question_, this);
    gtk_widget_destroy(std::exchange(question_, nullptr));
  }

  // The question goes unanswered; what it held is cancelled.
  void withdraw() {
    close_question();
    for (HeldDownload& one : std::exchange(held_, {})) {
      webkit_download_cancel(one.download);
      g_object_unref(one.download);
    }
  }

  WebKitWebView* view_;  // weak: the starts are the view's data
  std::deque<std::pair<std::string, Starter>> navigations_;
  DownloadGate gate_;
  std::vector<HeldDownload> held_;
  GtkWidget* question_ = nullptr;
};

DownloadStarts& starts_of(WebKitWebView* view) {
  return object_data<DownloadStarts>(view, kStartsKey, view);
}

// A download no view claims is refused: nobody can be said to have started it.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) {
    webkit_download_cancel(download);
    return TRUE;
  }
  guarded("a download's start", [&] { starts_of(view).starting(download, suggested_filename); });
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) starts_of(view).page_changed();
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void set_download_decider(WebKitWebView* view, DownloadDecider decide) {
  g_object_set_data_full(G_OBJECT(view), kDeciderKey, new DownloadDecider(std::move(decide)),
                         [](gpointer data) { delete static_cast<DownloadDecider*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

void note_navigation_for_downloads(WebKitWebView* view, const char* uri, Starter starter) {
  starts_of(view).navigation(uri, starter);
}

std::filesystem::path download_folder() {
  if (const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder) {
    return folder;
  }
  return std::filesystem::path(g_get_home_dir()) / kDownloadsFolderName;
}

}  // namespace vibrel::platform
