-- The "!" is a typing slip.
DATALOG SCHEMA boss(name, boss);
SELECT name FROM boss!;
