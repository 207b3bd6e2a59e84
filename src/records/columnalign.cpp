#include "records/columnalign.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

using Ids = std::vector<int>;

// A part of both sequences: was[A, AEnd) against now[B, BEnd).
struct TPart {
  size_t A, AEnd, B, BEnd;
};

// The middle snake of the linear-space O(ND) difference: the diagonal run
// that an optimal path crosses half way, as was/now offsets from the
// part's start (X, Y) to (U, V).
struct TSnake {
  long X, Y, U, V;
};

TSnake MiddleSnake(const Ids& was, const Ids& now, const TPart& p) {
  const long n = long(p.AEnd - p.A), m = long(p.BEnd - p.B);
  const auto a = [&](long i) { return was[p.A + size_t(i)]; };
  const auto b = [&](long j) { return now[p.B + size_t(j)]; };
  const long most = (n + m + 1) / 2, delta = n - m, off = most + 1;
  const bool odd = (delta & 1) != 0;
  std::vector<long> forward(size_t(2 * most + 3), 0), backward(size_t(2 * most + 3), 0);
  const auto at = [off](std::vector<long>& v, long k) -> long& { return v[size_t(k + off)]; };
  for (long d = 0; d <= most; ++d) {
    for (long k = -d; k <= d; k += 2) {
      long x = k == -d || (k != d && at(forward, k - 1) < at(forward, k + 1)) ? at(forward, k + 1)
                                                                            : at(forward, k - 1) + 1;
      long y = x - k;
      const long x0 = x, y0 = y;
      while (x < n && y < m && a(x) == b(y)) ++x, ++y;
      at(forward, k) = x;
      const long c = delta - k;
      if (odd && c >= -(d - 1) && c <= d - 1 && x + at(backward, c) >= n) return {x0, y0, x, y};
    }
    for (long k = -d; k <= d; k += 2) {
      long x = k == -d || (k != d && at(backward, k - 1) < at(backward, k + 1)) ? at(backward, k + 1)
                                                                              : at(backward, k - 1) + 1;
      long y = x - k;
      const long x0 = x, y0 = y;
      while (x < n && y < m && a(n - 1 - x) == b(m - 1 - y)) ++x, ++y;
      at(backward, k) = x;
      const long c = delta - k;
      if (!odd && c >= -d && c <= d && x + at(forward, c) >= n) return {n - x, m - y, n - x0, m - y0};
    }
  }
  return {0, 0, 0, 0};  // not reached: the paths meet by d = most
}

// Appends the pairs (was index, now index) of a longest common
// subsequence of the part, in order.
void Align(const Ids& was, const Ids& now, TPart p, std::vector<std::pair<size_t, size_t>>& pairs) {
  while (p.A < p.AEnd && p.B < p.BEnd && was[p.A] == now[p.B]) pairs.emplace_back(p.A++, p.B++);
  size_t tail = 0;
  while (p.A < p.AEnd && p.B < p.BEnd && was[p.AEnd - 1] == now[p.BEnd - 1]) --p.AEnd, --p.BEnd, ++tail;
  if (p.A < p.AEnd && p.B < p.BEnd) {
    const TSnake s = MiddleSnake(was, now, p);
    Align(was, now, {p.A, p.A + size_t(s.X), p.B, p.B + size_t(s.Y)}, pairs);
    for (long i = s.X; i < s.U; ++i) pairs.emplace_back(p.A + size_t(i), p.B + size_t(s.Y + i - s.X));
    Align(was, now, {p.A + size_t(s.U), p.AEnd, p.B + size_t(s.V), p.BEnd}, pairs);
  }
  for (size_t i = 0; i < tail; ++i) pairs.emplace_back(p.AEnd + i, p.BEnd + i);
}

// The length of a longest common subsequence of was[from..] and now[from..].
size_t CommonFrom(const Ids& was, const Ids& now, size_t from) {
  // Cells found in one column only are never common: aligned without them,
  // a column pasted anew costs nothing.
  const auto start = [from](const Ids& ids) { return ids.begin() + ptrdiff_t(std::min(from, ids.size())); };
  const std::unordered_set<int> inWas(start(was), was.end()), inNow(start(now), now.end());
  Ids wasKept, nowKept;
  std::copy_if(start(was), was.end(), std::back_inserter(wasKept), [&](int id) { return inNow.count(id) > 0; });
  std::copy_if(start(now), now.end(), std::back_inserter(nowKept), [&](int id) { return inWas.count(id) > 0; });
  std::vector<std::pair<size_t, size_t>> pairs;
  Align(wasKept, nowKept, {0, wasKept.size(), 0, nowKept.size()}, pairs);
  return pairs.size();
}

}  // namespace

std::optional<TColumnShift> ShiftedLine(const std::vector<int>& was, const std::vector<int>& now) {
  const size_t overlap = std::min(was.size(), now.size());
  std::vector<size_t> inPlace(overlap + 1, 0);  // cells equal in place before each line
  for (size_t i = 0; i < overlap; ++i) inPlace[i + 1] = inPlace[i] + (was[i] == now[i]);
  const size_t common = CommonFrom(was, now, 0);
  if (common <= inPlace[overlap]) return std::nullopt;
  // The shift is at the last line up to which the columns can be taken
  // place by place and the rest aligned as well as the whole: among equal
  // cells a diff might place it anywhere, the user is shown its latest
  // place. Taking more lines by place never helps, so the search halves.
  size_t low = 0, high = overlap;  // holds at low, fails at high
  while (high - low > 1) {
    const size_t mid = (low + high) / 2;
    (inPlace[mid] + CommonFrom(was, now, mid) == common ? low : high) = mid;
  }
  return TColumnShift{low, common - inPlace[overlap]};
}
