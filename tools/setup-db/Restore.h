#pragma once

#include <string>

// Puts the backup file back as the database at dbPath. The backup must pass
// PRAGMA quick_check and hold the tables customers and sales. The target is
// refused while any other connection has it open (Kavlo marks an open file
// with a shared flock(); any SQLite connection in a transaction holds a
// lock). An existing target is kept beside it as DB.replaced-YYYYMMDD-HHMMSS
// with the new file taking its owner and permissions. Returns an empty
// string on success, else the reason; on failure nothing is changed.
std::string RestoreDatabase(const std::string& backupPath, const std::string& dbPath, std::string& replacedPath);
