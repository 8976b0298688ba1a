#include "engine/site_permission_store.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "platform/system/replace_file.h"
#include "platform/utf8_path.h"

namespace vibrel {
namespace {

using platform::SitePermissionKind;
using Answers = std::map<SitePermissionKey, SiteAnswer>;

constexpr int kFormatVersion = 1;

constexpr std::pair<SitePermissionKind, std::string_view> kKindNames[] = {
    {SitePermissionKind::Notifications, "notifications"},
    {SitePermissionKind::Location, "location"},
    {SitePermissionKind::Camera, "camera"},
    {SitePermissionKind::Microphone, "microphone"},
    {SitePermissionKind::ScreenSharing, "screen-sharing"},
    {SitePermissionKind::Clipboard, "clipboard"},
    {SitePermissionKind::StorageAccess, "storage-access"},
};

std::string_view kind_name(SitePermissionKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  return {};
}

std::optional<SitePermissionKind> kind_named(std::string_view name) {
  for (const auto& [kind, n] : kKindNames) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

std::string serialize(const Answers& answers) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [key, answer] : answers) {
    nlohmann::json entry = {{"origin", key.origin},
                            {"kind", kind_name(key.kind)},
                            {"answer", answer == SiteAnswer::Allow ? "allow" : "block"}};
    if (!key.embedded_in.empty()) entry["embedded_in"] = key.embedded_in;
    list.push_back(std::move(entry));
  }
  return nlohmann::json{{"version", kFormatVersion}, {"answers", std::move(list)}}.dump(2) + "\n";
}

const std::string* string_field(const nlohmann::json& entry, const char* name) {
  auto it = entry.find(name);
  return it != entry.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// None when the text is not a file this program wrote. Entries of a kind or
// answer it does not know are skipped, so a later version's file still
// yields what this one understands.
std::optional<Answers> parse(const std::string& text) {
  nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return std::nullopt;
  auto version = document.find("version");
  auto list = document.find("answers");
  if (version == document.end() || !version->is_number_integer() || list == document.end() ||
      !list->is_array()) {
    return std::nullopt;
  }
  Answers answers;
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object()) continue;
    const std::string* origin = string_field(entry, "origin");
    const std::string* kind = string_field(entry, "kind");
    const std::string* answer = string_field(entry, "answer");
    const std::string* embedded_in = string_field(entry, "embedded_in");
    if (!origin || origin->empty() || !kind || !answer) continue;
    auto known = kind_named(*kind);
    if (!known || (*answer != "allow" && *answer != "block")) continue;
    answers[{*origin, *known, embedded_in ? *embedded_in : ""}] =
        *answer == "allow" ? SiteAnswer::Allow : SiteAnswer::Block;
  }
  return answers;
}

struct Text {
  std::string text;
  bool too_large = false;
};

// None when the file cannot be read whole (a folder in its place, no access,
// an I/O error). Past `limit` it stops reading: the file may be huge, or a
// device that never ends.
std::optional<Text> read_text(const std::filesystem::path& file, std::size_t limit) {
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Text out;
    out.text.resize(limit + 1);
    in.read(out.text.data(), static_cast<std::streamsize>(out.text.size()));
    if (in.bad()) return std::nullopt;
    out.text.resize(static_cast<std::size_t>(in.gcount()));
    if (out.text.size() > limit) {
      out.text.clear();
      out.too_large = true;
    }
    return out;
  } catch (const std::exception&) {
    return std::nullopt;  // the stream's buffer throws where a read fails
  }
}

}  // namespace

struct SitePermissionStore::State {
  Answers answers;

  // Where the answers are written; none when they are kept in memory only.
  platform::Platform* platform = nullptr;
  std::filesystem::path file;

  // Main thread only.
  std::uint64_t changes = 0;  // how many changes the answers have seen
  bool writing = false;       // a write is under way in the background
  bool again = false;         // and the answers changed after it took them

  // Held for each write of the file, and guards `written`: the count of
  // changes the file holds. A write never replaces newer answers with older.
  std::mutex file_mutex;
  std::uint64_t written = 0;
};

namespace {

using State = std::shared_ptr<SitePermissionStore::State>;

// Writes `answers`, as of change number `change`, unless the file holds
// those or newer already.
void write_if_newer(SitePermissionStore::State& state, const Answers& answers,
                    std::uint64_t change) {
  std::lock_guard lock(state.file_mutex);
  if (state.written >= change) return;
  if (platform::replace_file(state.file, serialize(answers))) state.written = change;
}

// One write at a time, in the background; the answers of a change made
// meanwhile are written by the next, started when this one is done.
void start_write(const State& state) {
  state->writing = true;
  state->again = false;
  platform::run_in_background(
      *state->platform,
      [state, answers = state->answers, change = state->changes] {
        write_if_newer(*state, answers, change);
        return true;
      },
      [state](bool) {
        state->writing = false;
        if (state->again) start_write(state);
      });
}

void changed(const State& state) {
  ++state->changes;
  if (!state->platform) return;
  if (state->writing) {
    state->again = true;
  } else {
    start_write(state);
  }
}

}  // namespace

SitePermissionStore::SitePermissionStore() : state_(std::make_shared<State>()) {}

SitePermissionStore SitePermissionStore::open(platform::Platform& platform,
                                              std::filesystem::path file) {
  SitePermissionStore store;
  std::error_code error;
  if (!std::filesystem::exists(file, error) && !error) {
    store.state_->platform = &platform;
    store.state_->file = std::move(file);
    return store;
  }
  auto text = read_text(file, kSitePermissionFileLimit);
  if (text && text->too_large) {
    // Someone else's file, or one this program cannot have written: keep it
    // for whoever wants to look at it, and write nothing over it this run.
    std::fprintf(stderr,
                 "Vibrel: the remembered site permissions in %s are not read: the file is larger "
                 "than %zu bytes. Permissions answered now hold until Vibrel ends. Move the file "
                 "away to start afresh.\n",
                 platform::path_to_utf8(file).c_str(), kSitePermissionFileLimit);
    return store;
  }
  store.state_->platform = &platform;
  store.state_->file = std::move(file);
  if (auto answers = text ? parse(text->text) : std::nullopt) {
    store.state_->answers = std::move(*answers);
  } else {
    // Not ours to keep: an empty file in its place, so the next start reads
    // cleanly even if the user never answers anything. Failing that, the
    // next answer's write tries again.
    changed(store.state_);
  }
  return store;
}

std::optional<SiteAnswer> SitePermissionStore::find(const SitePermissionKey& key) const {
  auto it = state_->answers.find(key);
  if (it == state_->answers.end()) return std::nullopt;
  return it->second;
}

void SitePermissionStore::remember(const SitePermissionKey& key, SiteAnswer answer) {
  state_->answers[key] = answer;
  changed(state_);
}

void SitePermissionStore::forget(const SitePermissionKey& key) {
  if (state_->answers.erase(key) != 0) changed(state_);
}

const std::map<SitePermissionKey, SiteAnswer>& SitePermissionStore::answers() const {
  return state_->answers;
}

platform::NotificationPermissions SitePermissionStore::notification_permissions() const {
  platform::NotificationPermissions out;
  for (const auto& [key, answer] : state_->answers) {
    if (key.kind != SitePermissionKind::Notifications) continue;
    (answer == SiteAnswer::Allow ? out.allowed : out.blocked).push_back(key.origin);
  }
  return out;
}

void SitePermissionStore::finish_writes() {
  if (state_->platform) write_if_newer(*state_, state_->answers, state_->changes);
}

}  // namespace vibrel
