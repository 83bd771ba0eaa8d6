#!/usr/bin/env python3
# What one stored session costs the tracker's writer on a long history: a
# copy of the file, then per session one INSERT and one checkpoint UPDATE of
# the same row, each its own transaction with synchronous=FULL and the
# rollback journal, as the store writes them. Medians and p90 in ms.
#   bench/measure/insert-cost.py <history.db> <scratch-dir> [sessions]
# With CHRONVEL_V1_ONLY=1 the copy loses the index on (bundleID, startTime)
# and the count of deletions first: the schema before they were added.
import os, shutil, sqlite3, statistics, sys, time

source, scratch = sys.argv[1], sys.argv[2]
sessions = int(sys.argv[3]) if len(sys.argv) > 3 else 300
path = os.path.join(scratch, "insert-cost.db")
shutil.copyfile(source, path)
db = sqlite3.connect(path, isolation_level=None)
db.execute("PRAGMA synchronous = FULL")
if os.environ.get("CHRONVEL_V1_ONLY") == "1":
    db.execute("DROP INDEX IF EXISTS app_sessions_on_bundleID_startTime")
    db.execute("DROP TRIGGER IF EXISTS app_sessions_count_removals")
    db.execute("DROP TABLE IF EXISTS app_sessions_removals")
names = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE name LIKE 'app_sessions%'")]
inserts, updates = [], []
for i in range(sessions):
    stamp = time.strftime("%Y-%m-%d %H:%M:%S.000", time.gmtime())
    app = f"org.example.App{i % 60}"
    t0 = time.perf_counter()
    db.execute("BEGIN DEFERRED")
    cur = db.execute("INSERT INTO app_sessions (bundleID, appName, startTime, endTime, duration) "
                     "VALUES (?, ?, ?, ?, 1.0)", (app, app, stamp, stamp))
    db.execute("COMMIT")
    inserts.append((time.perf_counter() - t0) * 1000)
    t0 = time.perf_counter()
    db.execute("BEGIN DEFERRED")
    db.execute("UPDATE app_sessions SET duration = 61.0 WHERE id = ?", (cur.lastrowid,))
    db.execute("COMMIT")
    updates.append((time.perf_counter() - t0) * 1000)
db.close()
os.remove(path)
p90 = lambda v: sorted(v)[int(len(v) * 0.9)]
print(f"objects {' '.join(sorted(names))}")
print(f"insert_ms median {statistics.median(inserts):.3f} p90 {p90(inserts):.3f}  "
      f"update_ms median {statistics.median(updates):.3f} p90 {p90(updates):.3f}  sessions {sessions}")
