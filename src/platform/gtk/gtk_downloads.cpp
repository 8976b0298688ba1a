#include "platform/gtk/gtk_downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "platform/free_download_path.h"
#include "platform/gtk/gtk_guard.h"

namespace vibrel::platform {
namespace {

constexpr char kDeciderKey[] = "vibrel-download-decider";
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

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
  std::filesystem::path folder = download_folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);

  DownloadRequest request;
  if (WebKitURIRequest* source = webkit_download_get_request(download)) {
    if (const gchar* uri = webkit_uri_request_get_uri(source)) request.source_uri = uri;
  }
  auto proposed = free_path(
      (folder / download_file_name(suggested_filename ? suggested_filename : "")).string());
  if (!proposed) {
    webkit_download_cancel(download);
    return TRUE;
  }
  request.proposed_path = std::move(*proposed);

  DownloadDecision decision = decide(download, request);
  if (!decision.allow) {
    webkit_download_cancel(download);
    return TRUE;
  }
  auto destination = reserve_free_path(decision.path);
  if (!destination) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // Overwriting is allowed only over the empty file reserved just now.
  webkit_download_set_allow_overwrite(download, destination->created);
  g_autofree gchar* uri = g_filename_to_uri(destination->path.c_str(), nullptr, nullptr);
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_destination(download, uri);
  return TRUE;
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
}

std::filesystem::path download_folder() {
  if (const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder) {
    return folder;
  }
  return std::filesystem::path(g_get_home_dir()) / kDownloadsFolderName;
}

}  // namespace vibrel::platform
