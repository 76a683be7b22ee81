-- Colleagues: the same department, but not the same person.
DATALOG SCHEMA dept(name, dept);
SELECT d.name, e.name FROM dept d, dept e
WHERE d.dept = e.dept AND d.name <> e.name;
