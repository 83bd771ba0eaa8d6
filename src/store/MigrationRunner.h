#pragma once

#include <SQLiteCpp/Database.h>
#include <functional>
#include <string>
#include <vector>

// Applies named schema migrations once each, recording every applied name in
// a bookkeeping table of one column, "identifier". A migration is applied with
// its name recorded, or not at all.
class MigrationRunner final {
public:
    using Work = std::function<void(SQLite::Database&)>;

    explicit MigrationRunner(std::string bookkeepingTable = "schema_migrations");

    void registerMigration(std::string name, Work work);

    // Throws SQLite::Exception with the database's error; migrations applied
    // before the failing one stay applied.
    void migrate(SQLite::Database& db) const;

private:
    struct Migration {
        std::string name;
        Work work;
    };
    void apply(SQLite::Database& db, const Migration& migration) const;

    std::string m_table;
    std::vector<Migration> m_migrations;
};
