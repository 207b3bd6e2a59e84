// The memo blocks an open table's records claim: which blocks each record
// slot names, how many names each value has (TMemoNames) and the free runs
// between the claims (TMemoSpace). Read from the records at once, then
// kept current record by record, so that a post costs its own values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/db/dbfmemonames.h"
#include "platform/db/dbfmemospace.h"

class TDbfMemo;

class TMemoClaims {
 public:
  // `columns`: the BLOB columns a record has.
  TMemoClaims(TDbfMemo& memo, size_t columns) : memo_(memo), columns_(columns) {}

  // Whether the claims follow the files; once lost they are read again
  // before the next value is stored.
  bool Known() const { return known_; }
  void Lost() { known_ = false; }
  // Times they were read whole, so that a post can tell that names it
  // added were read again from the records since.
  uint64_t Reads() const { return reads_; }

  // Every record slot's blocks (`columns` a slot, 0 for none) and the
  // values named besides (blocks records gave up before their writes were
  // on the disk). Each value's claim is read once, however many recordBlocks name
  // it; `check(block, slot)` is told of a block that holds no whole value.
  void Assign(std::vector<uint32_t> recordBlocks, const std::vector<uint32_t>& alsoNamed,
              const std::function<void(uint32_t block, size_t slot)>& check);
  // No record, nothing named: an emptied memo file.
  void Clear();

  // A value named once more, or once less: the blocks of a value no record
  // names any more are free.
  void Name(uint32_t block, const TMemoExtent* extent = nullptr);
  void Unname(uint32_t block);
  // Record `index` now names `blocks`; each block it named before goes to
  // `giveUp`. `ends`: it is the last record slot (an append).
  void SetRecord(int64_t index, const std::vector<uint32_t>& blocks, bool ends,
                 const std::function<void(uint32_t)>& giveUp);
  // Records another program rewrote, in the order it wrote them, each
  // with the blocks it names now (`Ends`: it was appended, no slot follows
  // it). Every value they gave up goes before any they name now is named:
  // a value written since into blocks one of them gave up is then claimed
  // as far as it reaches, not as far as the value it replaced did.
  struct TRewrite {
    int64_t Index = 0;
    std::vector<uint32_t> Blocks;
    bool Ends = false;
  };
  void Rewritten(const std::vector<TRewrite>& rewrites);
  // The record recordBlocks known.
  int64_t Records() const { return int64_t(recordBlocks_.size() / (columns_ ? columns_ : 1)); }

  TMemoSpace& Space() { return space_; }

 private:
  TDbfMemo& memo_;
  size_t columns_;
  std::vector<uint32_t> recordBlocks_;  // per record slot, its BLOB columns' blocks
  TMemoNames named_;
  TMemoSpace space_;
  bool known_ = false;
  uint64_t reads_ = 0;
};
