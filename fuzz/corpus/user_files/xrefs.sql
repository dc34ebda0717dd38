insert into xrefs(vi1, vi2) values(721424, 721425);
insert into xrefs(vi1, vi2) values(-1, 2147483647);
