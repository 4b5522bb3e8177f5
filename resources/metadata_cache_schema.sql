PRAGMA page_size = 2048;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
CREATE TABLE IF NOT EXISTS strings (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS item_properties (name TEXT NOT NULL, modified INTEGER64 NOT NULL, size INTEGER64  NOT NULL, properties BLOB NULL, hash BLOB NULL, last_indexed INTEGER64 NOT NULL, CONSTRAINT pk_item_properties PRIMARY KEY (name, modified, size));
CREATE TABLE IF NOT EXISTS item_thumbnails (name TEXT NOT NULL, modified INTEGER64 NOT NULL, size INTEGER64  NOT NULL, bitmap BLOB NULL, CONSTRAINT pk_item_thumbnails PRIMARY KEY (name, modified, size));
CREATE TABLE IF NOT EXISTS web_service_cache (key TEXT NOT NULL PRIMARY KEY, created_date INTEGER64 NOT NULL, value TEXT);
CREATE TABLE IF NOT EXISTS item_flags (path TEXT NOT NULL PRIMARY KEY, flag INTEGER NOT NULL);
