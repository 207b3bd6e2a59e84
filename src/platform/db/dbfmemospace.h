// Which blocks of a memo file the stored records claim, and the free runs
// between their claims: kept current claim by claim, so that finding room
// for a new value costs the same whatever the table's size.
#pragma once

#include <cstdint>
#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The blocks a content claims: First up to, not including, End.
struct TMemoExtent {
  uint32_t First = 0;
  uint64_t End = 0;
};

class TMemoSpace {
 public:
  // `base`: the first block after the file's header.
  explicit TMemoSpace(uint64_t base = 1) : base_(base) {}
  void Reset(uint64_t base);
  // Every claim at once, as Reset and a Claim of each would leave it, in
  // one sort and one sweep: claims that nest (each running over all those
  // claimed before) cost no walk over the ranges before them.
  void Assign(uint64_t base, std::vector<TMemoExtent> claims);
  // Claims may overlap and repeat: a block is free once every claim that
  // covers it was released.
  void Claim(const TMemoExtent& extent);
  void Release(const TMemoExtent& extent);
  // Where `blocks` blocks go: the start of the shortest free run between
  // claims that holds them (the first such run when several are as short),
  // else the block after the last claim.
  uint64_t Find(uint64_t blocks) const;
  // The block after the last claim (the base when nothing is claimed).
  uint64_t End() const;
  // Covered ranges kept: neighbours with as many claims make one.
  std::size_t Ranges() const { return cover_.size(); }

 private:
  struct TCover {
    uint64_t End;
    uint32_t Claims;
  };
  // A claim or release of [First, End): the covered ranges split at its
  // ends, the free runs it overlaps or touches dropped; [From, To) covers
  // them, where the runs are to be found again.
  struct TChange {
    uint64_t First, End, From, To;
  };
  TChange Begin(const TMemoExtent& extent);
  void Split(uint64_t at);
  // Drops the free runs that overlap or touch [from, to]; widens the range
  // to cover them.
  void DropRuns(uint64_t& from, uint64_t& to);
  // Makes one of neighbouring covered ranges in [from, to] (and the ones
  // touching it) that have as many claims: a table written in order keeps
  // one range, not one a value.
  void Join(uint64_t from, uint64_t to);
  // Records the free runs between covered blocks in [from, to).
  void AddRuns(uint64_t from, uint64_t to);

  uint64_t base_;
  std::map<uint64_t, TCover> cover_;  // disjoint covered ranges by first block
  std::map<uint64_t, uint64_t> runs_;  // free runs: first block to end
  std::set<std::pair<uint64_t, uint64_t>> bySize_;  // free runs: length, first block
};
