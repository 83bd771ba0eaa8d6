#include "store/Schema.h"

#include "store/MigrationRunner.h"

void Schema::registerMigrations(MigrationRunner& runner)
{
    runner.registerMigration(v1Name, [](SQLite::Database& db) {
        db.exec(createSessionsTable);
        db.exec(createBundleIndex);
        db.exec(createStartTimeIndex);
    });
}
