#pragma once
// The host names the real-engine tests use. All of them reach the test server
// on loopback (loopback_hosts.h) and are covered by its certificate.

#include <array>
#include <string_view>

namespace vibrel::e2e {

inline constexpr std::string_view kServiceHost = "myvibrel.com";
inline constexpr std::string_view kServiceWwwHost = "www.myvibrel.com";
inline constexpr std::string_view kOtherHost = "other.test";
inline constexpr std::string_view kFrameHost = "frame.test";

inline constexpr std::array<std::string_view, 4> kTestHosts = {kServiceHost, kServiceWwwHost,
                                                               kOtherHost, kFrameHost};

}  // namespace vibrel::e2e
