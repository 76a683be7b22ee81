-- Two queries, each with a view named "above".
DATALOG SCHEMA boss(name, boss);
WITH above(name) AS (SELECT boss FROM boss) SELECT name FROM above;
WITH above(name) AS (SELECT name FROM boss) SELECT name FROM above;
