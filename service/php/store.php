<?php
// The feedback store: the table "feedback" in SQLite (by default the file feedback.sqlite in
// data_dir) or in PostgreSQL (db_dsn "pgsql:..."), the same columns in both, made on first use.
// Needs service.php.
declare(strict_types=1);

if (realpath($_SERVER['SCRIPT_FILENAME'] ?? '') === __FILE__) {
    http_response_code(404);
    exit;
}

// The longest a request waits for the database, connecting included. The program gives up after
// 3 s and sends the message once more over plain HTTP, so a late "OK" would be taken for a failure
// and the message stored twice; a busy database must answer "ERROR" in time instead.
const DW_DB_WAIT_SECONDS = 1.5;

// A message that repeats one stored less than this long ago (the same appname, text and address)
// is answered "OK" and not stored again: the program's second attempt over plain HTTP after an
// answer that came too late, or the user pressing Send once more.
const DW_REPEAT_SECONDS = 300;

// The key of the service's advisory lock in PostgreSQL: any fixed number that nothing else uses.
const DW_PG_LOCK_KEY = 4469575866529358;

const DW_FEEDBACK_COLUMNS = 'received TEXT NOT NULL,
        appname TEXT NOT NULL,
        version TEXT NOT NULL,
        feedback TEXT NOT NULL,
        email TEXT NOT NULL,
        digest TEXT';

// What the repeat check compares: the SHA-256 of appname, feedback and email, each with its length
// in front so that no two triples give the same text. One indexed comparison per message, however
// many messages arrive in the window (comparing the texts themselves cost a look at every row of
// the last five minutes, under the write lock).
function dw_feedback_digest(string $appname, string $feedback, string $email): string
{
    $text = '';
    foreach ([$appname, $feedback, $email] as $field) {
        $text .= strlen($field) . ':' . $field;
    }
    return hash('sha256', $text);
}

// The repeat check: rows with this digest received since :since. The index feedback_digest
// (digest, received) answers it.
const DW_REPEAT_QUERY = 'SELECT COUNT(*) FROM feedback WHERE digest = :digest AND received >= :since';

// The table as this service keeps it: made on first use; the table of an older service gets the
// digest column, its index, and the digests of the rows that the repeat check still looks at.
function dw_store_prepare_table(PDO $db, bool $sqlite, int $now): void
{
    if (!dw_store_has_table($db)) {
        $id = $sqlite ? 'id INTEGER PRIMARY KEY AUTOINCREMENT' : 'id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY';
        $db->exec("CREATE TABLE feedback ($id, " . DW_FEEDBACK_COLUMNS . ')');
        $db->exec('CREATE INDEX feedback_received ON feedback (received)');
        $db->exec('CREATE INDEX feedback_digest ON feedback (digest, received)');
        return;
    }
    $columns = $sqlite
        ? "SELECT COUNT(*) FROM pragma_table_info('feedback') WHERE name = 'digest'"
        : "SELECT COUNT(*) FROM information_schema.columns
           WHERE table_schema = current_schema() AND table_name = 'feedback' AND column_name = 'digest'";
    if ((int)$db->query($columns)->fetchColumn() > 0) {
        return;
    }
    $db->exec('ALTER TABLE feedback ADD COLUMN digest TEXT');
    if ($sqlite) {
        $db->exec('CREATE INDEX IF NOT EXISTS feedback_received ON feedback (received)');
    }
    $db->exec('CREATE INDEX feedback_digest ON feedback (digest, received)');
    $recent = $db->prepare('SELECT id, appname, feedback, email FROM feedback WHERE received >= :since');
    $recent->execute([':since' => gmdate('Y-m-d\TH:i:s\Z', $now - DW_REPEAT_SECONDS)]);
    $update = $db->prepare('UPDATE feedback SET digest = :digest WHERE id = :id');
    foreach ($recent->fetchAll(PDO::FETCH_ASSOC) as $row) {
        $update->execute([':digest' => dw_feedback_digest($row['appname'], $row['feedback'], $row['email']),
                          ':id' => $row['id']]);
    }
}

// One connection to the store of $config; the SQLite file's folder is made when missing. Throws
// when the database cannot be reached, PostgreSQL after 2 s at most.
function dw_store_open(array $config): PDO
{
    $options = [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION];
    $file = dw_sqlite_file($config);
    if ($file !== null) {
        $folder = dirname($file);
        umask(0077);  // the stored messages and addresses are for the maker only
        if (!is_dir($folder) && !mkdir($folder, 0700, true) && !is_dir($folder)) {
            throw new RuntimeException("no data folder $folder");
        }
        return new PDO('sqlite:' . $file, null, null, $options);
    }
    // Seconds, and libpq waits at least 2 for a connection whatever it is told.
    $options[PDO::ATTR_TIMEOUT] = 2;
    $user = $config['db_user'] ?: null;
    $db = new PDO($config['db_dsn'], $user, $config['db_password'] ?: null, $options);
    $db->exec("SET client_encoding = 'UTF8'");
    return $db;
}

// The SQLite file of the store, or null when the store is a database server.
function dw_sqlite_file(array $config): ?string
{
    if ($config['db_dsn'] === '') {
        return $config['data_dir'] . '/feedback.sqlite';
    }
    return str_starts_with($config['db_dsn'], 'sqlite:') ? substr($config['db_dsn'], 7) : null;
}

// Lets the next statement wait for locks for what is left until $deadline (at least 10 ms).
function dw_store_allow_wait(PDO $db, float $deadline): void
{
    $ms = max(10, (int)(($deadline - microtime(true)) * 1000));
    if ($db->getAttribute(PDO::ATTR_DRIVER_NAME) === 'sqlite') {
        $db->exec("PRAGMA busy_timeout = $ms");
    } else {
        $db->exec("SELECT set_config('lock_timeout', '$ms', false),
                          set_config('statement_timeout', '$ms', false)");
    }
}

function dw_store_has_table(PDO $db): bool
{
    $sql = $db->getAttribute(PDO::ATTR_DRIVER_NAME) === 'sqlite'
        ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'feedback'"
        : "SELECT COUNT(*) FROM pg_catalog.pg_tables
           WHERE schemaname = current_schema() AND tablename = 'feedback'";
    return (int)$db->query($sql)->fetchColumn() > 0;
}

// Stores one message ($row: appname, version, feedback, email) received at $now, unless it repeats
// one stored within DW_REPEAT_SECONDS. True when it was stored, false when it was a repeat.
// The check and the insert are one transaction that no other one runs beside: SQLite's write
// lock, taken at its start, and in PostgreSQL a transaction-level advisory lock of our own, which
// also covers making the table on first use and bringing an older one up to date.
function dw_store_add(PDO $db, array $row, int $now, float $deadline): bool
{
    $sqlite = $db->getAttribute(PDO::ATTR_DRIVER_NAME) === 'sqlite';
    dw_store_allow_wait($db, $deadline);
    if ($sqlite) {
        $db->exec('BEGIN IMMEDIATE');
    } else {
        $db->beginTransaction();
        $db->query('SELECT pg_advisory_xact_lock(' . DW_PG_LOCK_KEY . ')');
    }
    try {
        dw_store_prepare_table($db, $sqlite, $now);
        dw_store_allow_wait($db, $deadline);
        $digest = dw_feedback_digest($row['appname'], $row['feedback'], $row['email']);
        $repeat = $db->prepare(DW_REPEAT_QUERY);
        $repeat->execute([':digest' => $digest, ':since' => gmdate('Y-m-d\TH:i:s\Z', $now - DW_REPEAT_SECONDS)]);
        $stored = (int)$repeat->fetchColumn() === 0;
        if ($stored) {
            $insert = $db->prepare('INSERT INTO feedback (received, appname, version, feedback, email, digest)
                                    VALUES (:received, :appname, :version, :feedback, :email, :digest)');
            $insert->execute([
                ':received' => gmdate('Y-m-d\TH:i:s\Z', $now),
                ':appname' => $row['appname'],
                ':version' => $row['version'],
                ':feedback' => $row['feedback'],
                ':email' => $row['email'],
                ':digest' => $digest,
            ]);
        }
        dw_store_allow_wait($db, $deadline);  // SQLite's commit waits for readers to finish
        $sqlite ? $db->exec('COMMIT') : $db->commit();
        return $stored;
    } catch (Throwable $e) {
        try {
            $sqlite ? $db->exec('ROLLBACK') : $db->rollBack();
        } catch (Throwable) {
            // The connection is closed with the request; the database undoes what was begun.
        }
        throw $e;
    }
}
