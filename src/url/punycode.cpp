#include "url/punycode.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace vibrel::url {
namespace {

// The Punycode parameters (RFC 3492, section 5).
constexpr std::uint64_t kBase = 36;
constexpr std::uint64_t kTMin = 1;
constexpr std::uint64_t kTMax = 26;
constexpr std::uint64_t kSkew = 38;
constexpr std::uint64_t kDamp = 700;
constexpr std::uint64_t kInitialBias = 72;
constexpr char32_t kInitialN = 0x80;
constexpr std::uint64_t kMaxInt = std::numeric_limits<std::uint32_t>::max();

char digit(std::uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

// RFC 3492, section 6.1.
std::uint64_t adapt(std::uint64_t delta, std::uint64_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint64_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Appends `delta` as a generalized variable-length integer (section 6.3).
void append_delta(std::string& out, std::uint64_t delta, std::uint64_t bias) {
  std::uint64_t q = delta;
  for (std::uint64_t k = kBase;; k += kBase) {
    const std::uint64_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
    if (q < t) break;
    out.push_back(digit(t + (q - t) % (kBase - t)));
    q = (q - t) / (kBase - t);
  }
  out.push_back(digit(q));
}

// Counts marked positions in ranges of the label: a Fenwick tree.
class PositionCounter {
 public:
  explicit PositionCounter(std::size_t size) : tree_(size + 1, 0) {}
  void mark(std::size_t position) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  // Marked positions in [0, end).
  std::uint64_t before(std::size_t end) const {
    std::uint64_t count = 0;
    for (std::size_t i = end; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
  }

 private:
  std::vector<std::uint32_t> tree_;
};

}  // namespace

// The encoding procedure of RFC 3492, section 6.3, reorganised: its main loop
// walks the whole label once per distinct code point, counting in `delta` the
// code points smaller than the current one. Here the non-basic code points
// are visited in the order that loop handles them (by value, then position),
// and the counting is done by the Fenwick tree; the deltas, and so the output,
// are the same.
std::optional<std::string> punycode_encode(std::span<const char32_t> label) {
  std::string out;
  PositionCounter smaller(label.size());
  std::vector<std::pair<char32_t, std::size_t>> pending;  // non-basic: value, position
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] < kInitialN) {
      out.push_back(static_cast<char>(label[i]));
      smaller.mark(i);
    } else {
      pending.emplace_back(label[i], i);
    }
  }
  const std::uint64_t basic = out.size();
  if (basic > 0) out.push_back('-');
  std::ranges::sort(pending);

  std::uint64_t n = kInitialN;
  std::uint64_t delta = 0;
  std::uint64_t bias = kInitialBias;
  std::uint64_t handled = basic;
  for (std::size_t group = 0; group < pending.size();) {
    const char32_t m = pending[group].first;
    std::size_t group_end = group;
    while (group_end < pending.size() && pending[group_end].first == m) ++group_end;

    // "Increase delta enough to advance the decoder's <n,i> state to <m,0>,
    // but guard against overflow."
    if ((m - n) > (kMaxInt - delta) / (handled + 1)) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    // "For each code point c in the input (in order)": those smaller than n
    // add one each, each one equal to n is written out.
    std::size_t from = 0;
    for (std::size_t i = group; i < group_end; ++i) {
      const std::size_t position = pending[i].second;
      delta += smaller.before(position) - smaller.before(from);
      if (delta > kMaxInt) return std::nullopt;
      append_delta(out, delta, bias);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
      from = position + 1;
    }
    delta += smaller.before(label.size()) - smaller.before(from);
    for (std::size_t i = group; i < group_end; ++i) smaller.mark(pending[i].second);
    // "Increment delta and n."
    ++delta;
    ++n;
    if (delta > kMaxInt) return std::nullopt;
    group = group_end;
  }
  return out;
}

}  // namespace vibrel::url
