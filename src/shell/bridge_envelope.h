#pragma once
// The form a bridge call travels in between the page's bridge script and the
// dispatcher. A call is the text {"key":<key>,"cmd":<cmd>,"args":<args>}, its
// head up to "cmd" written exactly as `envelope_head` gives it: the script
// puts the key there from a literal and runs only the command and the
// arguments through JSON.stringify, so no page code that stringify reaches
// ever sees the key, and the host can tell a call made with this run's key
// even when the rest cannot be read. A refusal goes back as a JSON string
// literal in ASCII, which the script reads back into the text: the engine
// hands a rejection to the page as a C string, so a NUL would cut the text
// and a byte that is not UTF-8 would turn the rejection into an answer.

#include <cstddef>
#include <string>
#include <string_view>

namespace vibrel {

inline constexpr std::size_t kMaxBridgeMessageBytes = 1024 * 1024;
inline constexpr int kMaxBridgeMessageNesting = 256;

// The one answer to a call that carries the run's key but cannot be judged:
// a command that is not a string, arguments that are not an object or that
// JSON cannot carry, or a message over the limits above.
inline constexpr std::string_view kMalformedCallRefusal =
    "Invalid invoke call: it needs a command name (a string) and arguments (an object that JSON "
    "can carry, at most 1 MiB and 256 levels deep)";
static_assert(kMaxBridgeMessageBytes == 1024 * 1024 && kMaxBridgeMessageNesting == 256,
              "the refusal text names the limits");

// `{"key":"<key>","cmd":` — how every call made with `invoke_key` begins.
std::string envelope_head(std::string_view invoke_key);
// What comes between the command and the arguments.
inline constexpr std::string_view kEnvelopeArgsField = R"(,"args":)";

// `text` as the page's bridge script receives a refusal.
std::string encode_refusal(std::string_view text);

}  // namespace vibrel
