-- The selection database "Dunmere.mdb": the device families the selection program offers
-- and its language-dependent message texts. Booleans hold 0 or -1.
CREATE TABLE DeviceFamilies (
  Id INTEGER PRIMARY KEY,
  VNumberMask TEXT NOT NULL,
  Picture BLOB,
  EL_output INTEGER NOT NULL DEFAULT 0,
  en_name TEXT,
  en_desc TEXT,
  de_name TEXT,
  de_desc TEXT
);

-- In Message the two characters backslash and n, r or t stand for a line feed, a carriage
-- return and a tab.
CREATE TABLE Messages (
  "Key" TEXT NOT NULL,
  Language TEXT NOT NULL,
  Message TEXT NOT NULL,
  PRIMARY KEY ("Key", Language)
);
