-- Everyone above each employee, however far up.
DATALOG SCHEMA boss(name, boss);
WITH RECURSIVE above(name, superior) AS (
    SELECT name, boss FROM boss
  UNION
    SELECT a.name, b.boss FROM above a, boss b WHERE a.superior = b.name
)
SELECT name, superior FROM above;
