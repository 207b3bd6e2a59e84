// Readers of a card table's texts and memo values for the memo file tests:
// our own reader, and python's dbfread (the reader of another project).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dbtest_support.h"
#include "platform/db/dbf.h"
#include "platform/db/dbtables.h"

namespace memotest {

// Per record: the AAAA text, then the PIC, BACKGROUND and BARCODE values.
using Records = std::vector<std::vector<std::string>>;

inline Records ReadOurs(const std::string& dbfPath) {
  Records records;
  auto table = TDbfTable::Open(dbfPath, false);
  for (int64_t i = 0; i < table->PhysicalCount(); ++i) {
    const std::vector<uint8_t> record = table->ReadRecord(i);
    std::vector<std::string> values{dbfvalue::Get(table->Fields()[0], record)};
    for (size_t f = 13; f < 16; ++f) values.push_back(table->ReadBlob(table->Fields()[f], record));
    records.push_back(values);
  }
  return records;
}

inline std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Every table of `dbfPaths` as dbfread reads it, in one python run (texts
// as their bytes, for tables of ASCII texts); empty when python3 or
// dbfread is missing.
inline std::vector<Records> ReadWithDbfread(const std::vector<std::string>& dbfPaths, const std::string& workDir) {
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) return {};
  const std::string script = workDir + "/memo_listing.py", list = workDir + "/memo_tables.txt",
                    out = workDir + "/memo_listing.txt";
  dbtest::WriteFile(script,
                    "import sys, dbfread\n"
                    "def h(v):\n"
                    "    if v is None: return '-'\n"
                    "    return (v.encode('latin-1') if isinstance(v, str) else bytes(v)).hex() or '-'\n"
                    "with open(sys.argv[2], 'w') as o:\n"
                    "    for path in open(sys.argv[1]).read().split('\\n'):\n"
                    "        if not path: continue\n"
                    "        o.write('T\\n')\n"
                    "        for r in dbfread.DBF(path, encoding='latin-1'):\n"
                    "            o.write(' '.join(h(r[n]) for n in ('AAAA', 'PIC', 'BACKGROUND', 'BARCODE')) + '\\n')\n");
  std::string paths;
  for (const std::string& p : dbfPaths) paths += p + "\n";
  dbtest::WriteFile(list, paths);
  const std::string run = "/usr/bin/python3 '" + script + "' '" + list + "' '" + out + "'";
  std::vector<Records> tables;
  if (std::system(run.c_str()) != 0) return {Records{{"dbfread failed"}}};
  std::istringstream in(dbtest::ReadFile(out));
  for (std::string line; std::getline(in, line);) {
    if (line == "T") {
      tables.emplace_back();
      continue;
    }
    std::istringstream words(line);
    std::vector<std::string> values;
    for (std::string word; words >> word;) values.push_back(word == "-" ? "" : Unhex(word));
    if (!tables.empty()) tables.back().push_back(values);
  }
  return tables;
}

// Whether dbfread read what we read. dbfread takes the length in a value's
// header as that of the value after it, so it returns 8 bytes more of a
// level IV memo value; those are left aside.
inline bool DbfreadSees(const Records& theirs, const Records& ours) {
  if (theirs.size() != ours.size()) return false;
  for (size_t r = 0; r < ours.size(); ++r) {
    if (theirs[r].size() != ours[r].size()) return false;
    for (size_t v = 0; v < ours[r].size(); ++v) {
      const std::string &a = theirs[r][v], &b = ours[r][v];
      if (a != b && !(v > 0 && a.size() == b.size() + 8 && a.compare(0, b.size(), b) == 0)) return false;
    }
  }
  return true;
}

// Card tables of generations for the tests of the memo file: record r of
// generation g holds known texts and values, so that any reader can tell a
// whole record from a torn one.
// A value of record `r` in generation `g`, its length varying so that new
// values sometimes fit a free run and sometimes go to the end.
inline std::string Value(int r, int g, char kind) {
  std::string v = "r" + std::to_string(r) + "g" + std::to_string(g) + kind + ":";
  const size_t length = 40 + size_t((r * 131 + (g + 1) * 977 + kind) % 1400);  // g >= -1
  while (v.size() < length) v += char('a' + (v.size() * 7 + size_t(g + 1)) % 26);
  return v;
}

inline std::string Name(int r, int g) { return "r" + std::to_string(r) + "g" + std::to_string(g); }

// The generation a record's text names, -1 when it names none.
inline int GenerationOf(const std::string& name) {
  const size_t at = name.find('g');
  return at == std::string::npos ? -1 : std::atoi(name.c_str() + at + 1);
}

// Record r of generation g: its text, PIC, an empty BACKGROUND, BARCODE.
inline std::vector<std::string> Whole(int r, int g) { return {Name(r, g), Value(r, g, 'P'), "", Value(r, g, 'B')}; }

// Every record is whole and of one generation: the checks of a table read
// by any reader, "" when it holds.
inline std::string Torn(const Records& records, int count) {
  if (int(records.size()) != count) return "records: " + std::to_string(records.size());
  for (int r = 0; r < count; ++r) {
    const int g = GenerationOf(records[size_t(r)].empty() ? "" : records[size_t(r)][0]);
    if (records[size_t(r)] != Whole(r, g)) return "record " + std::to_string(r) + " is torn (" + Name(r, g) + ")";
  }
  return "";
}

// A card table with memo text columns in `folder`, `count` records of
// generation 0, then record 0 rewritten once, so that the memo file has a
// free run between values.
inline void MakeTable(const std::string& folder, TDbfLevel level, int count) {
  TDbfTable::Create(folder + "/data.DBF", level, dbtest::CardColumns(20, 'M'));
  TTable table;
  table.SetDatabaseName(folder);
  table.SetTableName("data.DBF");
  table.Open();
  for (int r = 0; r < count; ++r) {
    table.Append();
    table.FieldByName("AAAA")->SetAsString(Name(r, r == 0 ? -1 : 0));
    table.FieldByName("PIC")->SetAsString(Value(r, r == 0 ? -1 : 0, 'P'));
    table.FieldByName("BARCODE")->SetAsString(Value(r, r == 0 ? -1 : 0, 'B'));
    table.Post();
  }
  table.First();
  table.Edit();
  table.FieldByName("AAAA")->SetAsString(Name(0, 0));
  table.FieldByName("PIC")->SetAsString(Value(0, 0, 'P'));
  table.FieldByName("BARCODE")->SetAsString(Value(0, 0, 'B'));
  table.Post();
}

// Rewrites record r to generation g through the table's post.
inline void Rewrite(TTable& table, int r, int g) {
  table.First();
  table.MoveBy(r);
  table.Edit();
  table.FieldByName("AAAA")->SetAsString(Name(r, g));
  table.FieldByName("PIC")->SetAsString(Value(r, g, 'P'));
  table.FieldByName("BARCODE")->SetAsString(Value(r, g, 'B'));
  table.Post();
}

inline void CopyTable(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(to);
  for (const char* name : {"data.DBF", "data.DBT"})
    std::filesystem::copy_file(from + "/" + name, to + "/" + name, std::filesystem::copy_options::overwrite_existing);
}

// dbfread reads records on to the end-of-file mark, past the header's
// count: a record an append wrote before the failure that kept the header
// from taking it in shows there, whole, as `extra`.
inline void ExpectDbfreadAgrees(const std::vector<std::string>& tables, const std::vector<Records>& ours,
                         const std::string& workDir, const std::vector<std::string>& extra = {}) {
  const std::vector<Records> theirs = memotest::ReadWithDbfread(tables, workDir);
  if (theirs.empty()) {
    ADD_FAILURE() << "python3 with dbfread missing (scripts/install-deps.sh installs it)";
    return;
  }
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t i = 0; i < theirs.size(); ++i) {
    Records expected = ours[i];
    if (!extra.empty() && theirs[i].size() == expected.size() + 1) expected.push_back(extra);
    EXPECT_TRUE(memotest::DbfreadSees(theirs[i], expected))
        << tables[i] << ": " << theirs[i].size() << " records, ours " << ours[i].size();
  }
}

// Appends record r of generation g through the table's post.
inline void Append(TTable& table, int r, int g) {
  table.Append();
  table.FieldByName("AAAA")->SetAsString(Name(r, g));
  table.FieldByName("PIC")->SetAsString(Value(r, g, 'P'));
  table.FieldByName("BARCODE")->SetAsString(Value(r, g, 'B'));
  table.Post();
}

}  // namespace memotest
