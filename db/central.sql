-- The central database of a chain of shops (PostgreSQL): every counter's
-- card holders and sales in one place. Each row is keyed by its counter and
-- by its id in that counter's loader.db, so a row sent twice is stored once.
--
-- Run once, as the role that is to own the tables, in a new database:
--
--     createdb kavlo
--     psql -v ON_ERROR_STOP=1 -d kavlo -f db/central.sql
--
-- Then give every counter a login role of its own, a member of
-- kavlo_counter, and a row in kavlo.counters naming that role:
--
--     CREATE ROLE shop_1 LOGIN IN ROLE kavlo_counter;
--     \password shop_1
--     INSERT INTO kavlo.counters(name, db_role) VALUES ('Shop 1', 'shop_1');
--
-- A counter's role may read, insert and update only its own counter's rows
-- (row-level security) and delete nothing; members of kavlo_reader may read
-- every counter's rows (reports over the chain).

BEGIN;

-- Group roles belong to the whole server, not to this database: they are
-- made here only when missing.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kavlo_counter') THEN
        CREATE ROLE kavlo_counter NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kavlo_reader') THEN
        CREATE ROLE kavlo_reader NOLOGIN;
    END IF;
END
$$;

CREATE SCHEMA kavlo;

-- One row per counter (a shop's PC with its own loader.db).
CREATE TABLE kavlo.counters (
    id      integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name    text NOT NULL UNIQUE,  -- shown in reports over the chain
    db_role name NOT NULL UNIQUE   -- the login role its kavlo-sync connects as
);

-- The card holders, as the counter's table customers holds them.
CREATE TABLE kavlo.holders (
    counter_id  integer NOT NULL REFERENCES kavlo.counters,
    local_id    bigint  NOT NULL,  -- customers.id in the counter's loader.db
    rfid        text,
    name        text,
    address     text,
    phone       text,
    total_loads bigint,
    PRIMARY KEY (counter_id, local_id)
);
CREATE INDEX holders_by_card ON kavlo.holders (counter_id, rfid);

-- The sales, as the counter's table sales holds them. A row is never
-- changed once stored: should the counter's row change or disappear later,
-- that is noted in sale_differences below.
CREATE TABLE kavlo.sales (
    counter_id integer NOT NULL REFERENCES kavlo.counters,
    local_id   bigint  NOT NULL,  -- sales.id in the counter's loader.db
    rfid_no    text,
    amount     numeric,           -- pesos, exactly the counter's value
    sold_at    text,              -- the counter's local date and time, 'YYYY-MM-DD HH:MM:SS'
    PRIMARY KEY (counter_id, local_id)
);
CREATE INDEX sales_by_date ON kavlo.sales (sold_at);

-- Sales whose row in the counter's loader.db no longer matches what was
-- sent: what the counter holds now (gone: nothing), from when it was
-- noticed until the two agree again.
CREATE TABLE kavlo.sale_differences (
    counter_id integer NOT NULL,
    local_id   bigint  NOT NULL,
    gone       boolean NOT NULL,
    rfid_no    text,
    amount     numeric,
    sold_at    text,
    noticed_at timestamptz NOT NULL DEFAULT now(),
    settled_at timestamptz,
    PRIMARY KEY (counter_id, local_id),
    FOREIGN KEY (counter_id, local_id) REFERENCES kavlo.sales
);

REVOKE ALL ON SCHEMA kavlo FROM PUBLIC;
GRANT USAGE ON SCHEMA kavlo TO kavlo_counter, kavlo_reader;
GRANT SELECT ON kavlo.counters TO kavlo_counter, kavlo_reader;
GRANT SELECT, INSERT ON kavlo.sales TO kavlo_counter;
GRANT SELECT, INSERT, UPDATE ON kavlo.holders, kavlo.sale_differences TO kavlo_counter;
GRANT SELECT ON kavlo.holders, kavlo.sales, kavlo.sale_differences TO kavlo_reader;

-- The sync copies a batch of rows into a temporary table first.
DO $$
BEGIN
    EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO kavlo_counter', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO kavlo_reader', current_database());
END
$$;

-- Row-level security: a counter's role sees and writes the rows of the
-- counter whose db_role it is, and no other. (The tables' owner is not
-- bound by it.) The sub-select is worked out once per statement.
ALTER TABLE kavlo.holders ENABLE ROW LEVEL SECURITY;
ALTER TABLE kavlo.sales ENABLE ROW LEVEL SECURITY;
ALTER TABLE kavlo.sale_differences ENABLE ROW LEVEL SECURITY;

CREATE POLICY own_counter ON kavlo.holders TO kavlo_counter
    USING (counter_id = (SELECT id FROM kavlo.counters WHERE db_role = current_user))
    WITH CHECK (counter_id = (SELECT id FROM kavlo.counters WHERE db_role = current_user));
CREATE POLICY own_counter ON kavlo.sales TO kavlo_counter
    USING (counter_id = (SELECT id FROM kavlo.counters WHERE db_role = current_user))
    WITH CHECK (counter_id = (SELECT id FROM kavlo.counters WHERE db_role = current_user));
CREATE POLICY own_counter ON kavlo.sale_differences TO kavlo_counter
    USING (counter_id = (SELECT id FROM kavlo.counters WHERE db_role = current_user))
    WITH CHECK (counter_id = (SELECT id FROM kavlo.counters WHERE db_role = current_user));

CREATE POLICY every_counter ON kavlo.holders FOR SELECT TO kavlo_reader USING (true);
CREATE POLICY every_counter ON kavlo.sales FOR SELECT TO kavlo_reader USING (true);
CREATE POLICY every_counter ON kavlo.sale_differences FOR SELECT TO kavlo_reader USING (true);

COMMIT;
