#include "platform/db/dbfmemospace.h"

#include <algorithm>
#include <iterator>

void TMemoSpace::Reset(uint64_t base) {
  base_ = base;
  cover_.clear();
  runs_.clear();
  bySize_.clear();
}

void TMemoSpace::Assign(uint64_t base, std::vector<TMemoExtent> claims) {
  Reset(base);
  // Each claim as a rise at its first block and a fall at its end.
  std::vector<std::pair<uint64_t, int>> edges;
  edges.reserve(claims.size() * 2);
  for (const TMemoExtent& claim : claims) {
    edges.emplace_back(claim.First, 1);
    edges.emplace_back(std::max<uint64_t>(claim.End, uint64_t(claim.First) + 1), -1);
  }
  std::vector<TMemoExtent>().swap(claims);
  std::sort(edges.begin(), edges.end());
  uint32_t depth = 0;
  uint64_t at = 0;
  auto last = cover_.end();
  for (size_t i = 0; i < edges.size();) {
    const uint64_t p = edges[i].first;
    if (depth > 0 && p > at) {
      if (last != cover_.end() && last->second.End == at && last->second.Claims == depth) last->second.End = p;
      else last = cover_.emplace_hint(cover_.end(), at, TCover{p, depth});
    }
    for (; i < edges.size() && edges[i].first == p; ++i) depth = uint32_t(int64_t(depth) + edges[i].second);
    at = p;
  }
  AddRuns(base_, End());
}

// Makes `at` the first block of a covered range when a range runs over it.
void TMemoSpace::Split(uint64_t at) {
  auto it = cover_.upper_bound(at);
  if (it == cover_.begin()) return;
  --it;
  if (it->first < at && it->second.End > at) {
    cover_.emplace(at, TCover{it->second.End, it->second.Claims});
    it->second.End = at;
  }
}

void TMemoSpace::DropRuns(uint64_t& from, uint64_t& to) {
  auto it = runs_.upper_bound(from);
  if (it != runs_.begin() && std::prev(it)->second >= from) --it;
  while (it != runs_.end() && it->first <= to) {
    from = std::min(from, it->first);
    to = std::max(to, it->second);
    bySize_.erase({it->second - it->first, it->first});
    it = runs_.erase(it);
  }
}

void TMemoSpace::AddRuns(uint64_t from, uint64_t to) {
  uint64_t at = std::max(from, base_);
  auto it = cover_.upper_bound(at);
  if (it != cover_.begin() && std::prev(it)->second.End > at) --it;
  for (; it != cover_.end(); ++it) {
    // A run reaches the next covered range; after the last one lies the end.
    if (it->first > at && at < to) {
      runs_.emplace(at, it->first);
      bySize_.emplace(it->first - at, at);
    }
    if (it->first >= to) break;
    at = std::max(at, it->second.End);
  }
}

void TMemoSpace::Join(uint64_t from, uint64_t to) {
  // From the range before the one at `from`, which may end where it starts.
  auto it = cover_.lower_bound(from);
  if (it != cover_.begin()) --it;
  while (it != cover_.end() && it->first <= to) {
    const auto next = std::next(it);
    if (next == cover_.end()) break;
    if (next->first == it->second.End && next->second.Claims == it->second.Claims) {
      it->second.End = next->second.End;
      cover_.erase(next);
    } else {
      it = next;
    }
  }
}

TMemoSpace::TChange TMemoSpace::Begin(const TMemoExtent& extent) {
  TChange c;
  c.First = c.From = extent.First;
  c.End = c.To = std::max<uint64_t>(extent.End, c.First + 1);
  Split(c.First);
  Split(c.End);
  DropRuns(c.From, c.To);
  // The blocks between the range before and this one: a run now, or the
  // end of the claims before a claim after it.
  const auto after = cover_.lower_bound(c.First);
  c.From = std::min(c.From, after == cover_.begin() ? base_ : std::prev(after)->second.End);
  return c;
}

void TMemoSpace::Claim(const TMemoExtent& extent) {
  const TChange c = Begin(extent);
  const uint64_t first = c.First, end = c.End;
  uint64_t at = first;
  auto it = cover_.lower_bound(first);
  while (at < end) {
    if (it == cover_.end() || it->first >= end) {
      cover_.emplace(at, TCover{end, 1});
      break;
    }
    if (it->first > at) cover_.emplace(at, TCover{it->first, 1});
    ++it->second.Claims;
    at = it->second.End;
    ++it;
  }
  AddRuns(c.From, c.To);
  Join(first, end);
}

void TMemoSpace::Release(const TMemoExtent& extent) {
  const TChange c = Begin(extent);
  for (auto it = cover_.lower_bound(c.First); it != cover_.end() && it->first < c.End;) {
    if (--it->second.Claims == 0) it = cover_.erase(it);
    else ++it;
  }
  AddRuns(c.From, c.To);
  Join(c.First, c.End);
}

uint64_t TMemoSpace::Find(uint64_t blocks) const {
  auto it = bySize_.lower_bound({blocks, 0});
  return it != bySize_.end() ? it->second : End();
}

uint64_t TMemoSpace::End() const { return cover_.empty() ? base_ : std::max(base_, cover_.rbegin()->second.End); }
