#pragma once
// The per-run key that every bridge call must carry: it tells the calls of our
// own page script apart from messages any frame could post to the channel.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vibrel {

inline constexpr std::size_t kInvokeKeyBytes = 16;
inline constexpr std::size_t kInvokeKeyLength = 20;

// `random` comes from the platform's random source, fresh on every start.
std::string make_invoke_key(const std::array<std::byte, kInvokeKeyBytes>& random);

// Compares in time independent of where the texts differ.
bool invoke_key_matches(std::string_view expected, std::string_view received);

}  // namespace vibrel
