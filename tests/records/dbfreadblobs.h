// Pictures of the card-holder table as python's dbfread reads them from the
// table's files: for every live record, the MD5 of one BLOB field's bytes,
// "-" when it holds none. (The reader cuts binary memo values at the first
// 0x1F byte, a text end mark of other memo files: the values are read as
// long as their block header says.)
#pragma once

#include <QCryptographicHash>
#include <QProcess>

#include <string>
#include <vector>

#include "support/childwait.h"

namespace dbfreadblobs {

inline std::vector<std::string> Sums(const std::string& dbfPath, const std::string& field) {
  QProcess reader;
  reader.start("/usr/bin/python3",
               QStringList{"-c",
                           "import sys, hashlib, dbfread, dbfread.memo\n"
                           "class Whole(dbfread.memo.DB4MemoFile):\n"
                           "    def __getitem__(self, index):\n"
                           "        if index <= 0: return None\n"
                           "        self._seek(index * 512)\n"
                           "        return self.file.read(dbfread.memo.DB4MemoHeader.read(self.file).length - 8)\n"
                           "dbfread.memo.DB4MemoFile = Whole\n"
                           "for r in dbfread.DBF(sys.argv[1], encoding='gbk'):\n"
                           "    b = r[sys.argv[2]]\n"
                           "    print(hashlib.md5(b).hexdigest() if b else '-')",
                           QString::fromStdString(dbfPath), QString::fromStdString(field)});
  if (!cwtest::WaitForChild(reader)) return {"dbfread did not finish"};
  std::vector<std::string> read;
  for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    read.push_back(line.toStdString());
  if (reader.exitCode() != 0) read.push_back("dbfread failed: " + reader.readAllStandardError().toStdString());
  return read;
}

// The same for bytes in hand.
inline std::string Sum(const std::string& bytes) {
  return bytes.empty() ? "-"
                       : QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
                             .toHex()
                             .toStdString();
}

}  // namespace dbfreadblobs
