-- loader.db for a new shop: the card holders and the confirmed loads.
-- The program opens this file but never creates it or its tables; the
-- set-up tool (tools/kavlo-setup-db) builds a new file from this text.

CREATE TABLE customers (
  id          INTEGER PRIMARY KEY,
  sRFID       TEXT,
  sName       TEXT,
  sAddress    TEXT,
  sPhone      TEXT,
  iTotalLoads INTEGER
);

CREATE TABLE sales (
  id      INTEGER PRIMARY KEY,
  rfid_no TEXT,
  fAmount REAL,
  dDate   TEXT
);

-- A card holder is looked up by RFID for every card the reader reports, and
-- the report lists sales by date.
CREATE INDEX idx_customers_sRFID ON customers(sRFID);
CREATE INDEX idx_sales_dDate ON sales(dDate);
