#include "engine/site_permission_store.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "platform/replace_file.h"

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

// None when the file cannot be read whole (a folder in its place, no access,
// an I/O error).
std::optional<std::string> read_text(const std::filesystem::path& file) {
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;  // the stream's buffer throws where a read fails
  }
}

}  // namespace

SitePermissionStore SitePermissionStore::open(std::filesystem::path file) {
  SitePermissionStore store;
  store.file_ = std::move(file);
  std::error_code error;
  if (!std::filesystem::exists(*store.file_, error) && !error) return store;
  auto text = read_text(*store.file_);
  if (auto answers = text ? parse(*text) : std::nullopt) {
    store.answers_ = std::move(*answers);
  } else {
    // Not ours to keep: an empty file in its place, so the next start reads
    // cleanly even if the user never answers anything. Failing that, the
    // next answer's write tries again.
    (void)store.save();
  }
  return store;
}

std::optional<SiteAnswer> SitePermissionStore::find(const SitePermissionKey& key) const {
  auto it = answers_.find(key);
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

std::expected<void, platform::Error> SitePermissionStore::remember(const SitePermissionKey& key,
                                                                   SiteAnswer answer) {
  answers_[key] = answer;
  return save();
}

platform::NotificationPermissions SitePermissionStore::notification_permissions() const {
  platform::NotificationPermissions out;
  for (const auto& [key, answer] : answers_) {
    if (key.kind != SitePermissionKind::Notifications) continue;
    (answer == SiteAnswer::Allow ? out.allowed : out.blocked).push_back(key.origin);
  }
  return out;
}

std::expected<void, platform::Error> SitePermissionStore::save() const {
  if (!file_) return {};
  return platform::replace_file(*file_, serialize(answers_));
}

}  // namespace vibrel
