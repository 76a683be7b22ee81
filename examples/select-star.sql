-- SELECT * is not translated.
DATALOG SCHEMA boss(name, boss);
SELECT * FROM boss;
