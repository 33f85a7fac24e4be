#pragma once

#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace wexo {

/** The encoding table of a code page, built once per process by make(codePage) and kept; null
 *  when make gives none or throws (the converter path then writes that page). */
template <class Table, class Make>
const Table* tableForCodePage(int codePage, Make make) {
  // Asked for every stretch of a save: the page asked last is at hand without the lock.
  thread_local int lastPage = -1;
  thread_local const Table* lastTable = nullptr;
  if (codePage == lastPage) return lastTable;
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Table>> tables;
  const std::lock_guard guard(lock);
  auto known = tables.find(codePage);
  if (known == tables.end()) {
    std::unique_ptr<Table> table;
    try {
      table = make(codePage);
    } catch (const std::exception&) {
      table.reset();
    }
    known = tables.emplace(codePage, std::move(table)).first;
  }
  lastPage = codePage;
  lastTable = known->second.get();
  return lastTable;
}

}  // namespace wexo
