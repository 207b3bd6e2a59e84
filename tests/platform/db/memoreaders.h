// Readers of a card table's texts and memo values for the memo file tests:
// our own reader, and python's dbfread (the reader of another project).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dbtest_support.h"
#include "platform/db/dbf.h"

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

}  // namespace memotest
