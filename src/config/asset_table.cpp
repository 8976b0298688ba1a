#include "config/asset_table.h"

#include <brotli/decode.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace vibrel {
namespace {

std::optional<std::string> brotli_decompress(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::string out;
  auto next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t available_in = stream.size();
  for (;;) {
    std::size_t available_out = 0;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    // The decoder lends out its own buffer, so the output is copied once and the
    // final size need not be known in advance.
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t chunk = 0;  // 0: any amount
      const std::uint8_t* data = BrotliDecoderTakeOutput(decoder.get(), &chunk);
      out.append(reinterpret_cast<const char*>(data), chunk);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what was stored.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

AssetTable::AssetTable(std::vector<Entry> entries) {
  for (auto& entry : entries)
    entries_.insert_or_assign(std::move(entry.key), std::move(entry.compressed));
}

std::optional<std::string> AssetTable::find(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return brotli_decompress(it->second);
}

bool AssetTable::contains(std::string_view key) const {
  return entries_.find(key) != entries_.end();
}

std::optional<std::string_view> AssetTable::compressed(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace vibrel
