#pragma once
#include "store/DataStore.h"
#include "support/TestEnvironment.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace storetest {

using testenv::TempFolder;
using TempDir = testenv::TempFolder; // the old name, until every test uses TempFolder

// Runs a query on a separate connection and returns every row, columns joined by '|'.
inline std::vector<std::string> RawQuery(const std::filesystem::path& file, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* text = sqlite3_column_text(st, i);
                    row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
                }
                rows.push_back(row);
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace storetest
