-- A small SQL script: comments, strings, quoted names, numbers.
/* A block comment
   over two rows */
CREATE TABLE IF NOT EXISTS "order items" (
  id INTEGER PRIMARY KEY,
  name VARCHAR(40) NOT NULL DEFAULT 'none',
  price DECIMAL(10, 2) CHECK (price >= 0.5),
  flags BINARY DEFAULT 0x1F
);

INSERT INTO "order items" (id, name, price)
VALUES (1, 'it''s', 1.5e3), (2, 'plain', NULL);

select name, count(*) as total, round(avg(price), 2)
from "order items"
where name like 'a%' and price between 1 and 100  -- trailing
group by name
having sum(price) > 10
order by total desc
limit 5;
