insert into highlight_master(descr) values('KJV');
insert into highlight(volumeid, typ, vi, pos1, pos2, value) values(1, 2, 721424, 0, 5, 'red');
insert into highlight(volumeid, typ, vi, pos1, pos2) values(1, 9, -5, 2147483647, -1);
