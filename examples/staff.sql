-- Each employee with the department of their boss.
DATALOG SCHEMA boss(name, boss), dept(name, dept);
SELECT b.name, d.dept
FROM boss b, dept d
WHERE b.boss = d.name;
