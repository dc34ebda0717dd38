insert into verselists_master(title, columns, colwidths) values('L', 70000, '1,2,x');
insert into verselists(vlid, fvi, tvi, vol) values(1, 5, 99999, -1);
