// The invoke key's random bytes: ProcessPrng, the system's own generator,
// where Windows has it (bcryptprimitives.dll, Windows 10 and later); else
// BCryptGenRandom with the system-preferred generator. Where both fail the
// process stops: a key that is not random would let any page guess it.

// clang-format off: the Windows headers below need the types windows.h declares.
#include "platform/win32/win32_windows.h"
// clang-format on

#include <bcrypt.h>

#include <cstdio>

#include "platform/system/fail_fast.h"
#include "platform/win32/win32_platform.h"

namespace vibrel::platform {
namespace {

using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

ProcessPrngFunction find_process_prng() {
  HMODULE module = ::LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<ProcessPrngFunction>(
      reinterpret_cast<void*>(::GetProcAddress(module, "ProcessPrng")));
}

bool generate(std::span<std::byte> out) {
  auto* data = reinterpret_cast<PBYTE>(out.data());
  if (ProcessPrngFunction process_prng = find_process_prng()) {
    // Documented to always succeed and return TRUE.
    if (process_prng(data, out.size())) return true;
  }
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, data, static_cast<ULONG>(out.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace

void Win32Platform::random_bytes(std::span<std::byte> out) {
  if (out.empty() || generate(out)) return;
  std::fputs("vibrel: the system's random source failed\n", stderr);
  std::fflush(stderr);
  fail_fast();
}

}  // namespace vibrel::platform
