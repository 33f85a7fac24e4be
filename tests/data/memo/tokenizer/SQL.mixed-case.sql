-- Keywords in every case, beside words of other scripts and look-alike letters.
SELECT Name, Größe FROM Straße WHERE id = 1;
select name from straße where ID = 2 AND Größe > 3;
SeLeCt "Ärger", 'ſelect' FROM ſelect WHERE ĸ = 'K' OR Key = 1;
Insert Into Tabelle (Spalte) Values (N'данные'); İNSERT ınsert INSERT
uPDATE t SET x = x + 1 -- Kommentar über SELECT
CREATE TABLE 文字 (列 INT, données VARCHAR(10), ÉLAN numeric, ｓｅｌｅｃｔ int);
DROP table IF EXISTS naïve; SELECTED select_ _select SELECT1 1SELECT select.from
	WHERE NOT·NULL IS NULL
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx select yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy from zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz where wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
BEGIN TRANSACTION; COMMIT; ROLLBACK; begin transaction;end
