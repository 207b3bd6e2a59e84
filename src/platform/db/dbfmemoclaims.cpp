#include "platform/db/dbfmemoclaims.h"

#include <algorithm>
#include <set>

#include "platform/db/dbfmemo.h"

void TMemoClaims::Assign(std::vector<uint32_t> recordBlocks, const std::vector<uint32_t>& alsoNamed,
                         const std::function<void(uint32_t, size_t)>& check) {
  known_ = false;
  ++reads_;
  named_.Clear();
  recordBlocks_ = std::move(recordBlocks);
  // The claims go into the space in one sweep at the end: values that nest
  // cost no walk over the ones claimed before.
  std::vector<TMemoExtent> claims;
  auto name = [&](uint32_t block, size_t slot) {
    if (block == 0 || named_.AddName(block)) return;
    bool whole = true;
    const TMemoExtent extent = memo_.Extent(block, &whole);
    memo_.ValueInHeader(block);
    if (!whole) check(block, slot);
    named_.Add(block, extent.End);
    claims.push_back(extent);
  };
  for (size_t i = 0; i < recordBlocks_.size(); ++i) name(recordBlocks_[i], i / columns_);
  for (const uint32_t block : alsoNamed) name(block, size_t(-1));
  space_.Assign(memo_.FirstBlock(), std::move(claims));
  known_ = true;
}

void TMemoClaims::Clear() {
  recordBlocks_.clear();
  named_.Clear();
  space_.Reset(memo_.FirstBlock());
  known_ = true;
}

void TMemoClaims::Name(uint32_t block, const TMemoExtent* extent) {
  if (named_.AddName(block)) return;
  const TMemoExtent claim = extent ? *extent : memo_.Extent(block);
  memo_.ValueInHeader(block);
  named_.Add(block, claim.End);
  space_.Claim(claim);
}

void TMemoClaims::Unname(uint32_t block) {
  uint64_t end = 0;
  if (named_.DropName(block, end)) space_.Release({block, end});
}

void TMemoClaims::SetRecord(int64_t index, const std::vector<uint32_t>& blocks, bool ends,
                            const std::function<void(uint32_t)>& giveUp) {
  const size_t at = size_t(index) * columns_;
  if (recordBlocks_.size() < at + columns_) recordBlocks_.resize(at + columns_, 0);
  // The new values are named before the old ones may go: a value the
  // record keeps is never free in between.
  for (const uint32_t block : blocks)
    if (block) Name(block);
  auto drop = [&](uint32_t block) {
    if (block) giveUp(block);
  };
  for (size_t c = 0; c < columns_; ++c) {
    drop(recordBlocks_[at + c]);
    recordBlocks_[at + c] = blocks[c];
  }
  if (ends) {
    for (size_t i = at + columns_; i < recordBlocks_.size(); ++i) drop(recordBlocks_[i]);
    recordBlocks_.resize(at + columns_);
  }
}

void TMemoClaims::Rewritten(const std::vector<TRewrite>& rewrites) {
  // A record rewritten twice gives up what it named before the first
  // rewrite only, and names what it names after the last.
  std::vector<uint32_t> givenUp;
  std::set<size_t> touched;
  auto giveUp = [&](size_t record) {
    if (!touched.insert(record).second) return;
    for (size_t c = 0; c < columns_; ++c) givenUp.push_back(recordBlocks_[record * columns_ + c]);
  };
  for (const TRewrite& rewrite : rewrites) {
    const size_t record = size_t(rewrite.Index), at = record * columns_;
    if (recordBlocks_.size() < at + columns_) recordBlocks_.resize(at + columns_, 0);
    giveUp(record);
    std::copy(rewrite.Blocks.begin(), rewrite.Blocks.end(), recordBlocks_.begin() + long(at));
    if (rewrite.Ends) {
      for (size_t later = record + 1; later < size_t(Records()); ++later) giveUp(later);
      recordBlocks_.resize(at + columns_);
      touched.erase(touched.upper_bound(record), touched.end());
    }
  }
  for (const uint32_t block : givenUp)
    if (block) Unname(block);
  for (const size_t record : touched)
    for (size_t c = 0; c < columns_; ++c)
      if (const uint32_t block = recordBlocks_[record * columns_ + c]) Name(block);
}
