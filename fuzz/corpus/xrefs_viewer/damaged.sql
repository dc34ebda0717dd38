insert into xrefs(vi1, vi2) values(-1, 2147483647);
insert into xrefs(vi1, vi2) values(0, 0);
insert into xrefs(vi1, vi2) values(4294967295, 255);
insert into xrefs(vi1, vi2) values(1124073472, 1);
update config set value = 'xrefs_9' where name = 'table.xrefs';
